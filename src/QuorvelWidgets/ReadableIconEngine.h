#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPalette>

namespace Quorvel {

// A theme's icon drawn so that it reads on the palette of the moment. A theme draws its icons in
// colours of its own, chosen for one kind of background: a grey picture that fades on a dark
// window, a yellow sun on a light one. Where most of the icon's shape stands out from every
// colour the palette puts behind icons by at least leastContrast, the theme's colours are kept;
// otherwise the shape is filled with the palette's text colour for its mode, as the symbol a deck
// names is a shape meant to be drawn in the text's colour.
class ReadableIconEngine : public QIconEngine {
public:
    // As any mark that is not text.
    static constexpr qreal leastContrast = 3.0;

    explicit ReadableIconEngine(QIcon themed);

    // The picture as drawn on the palette in the mode: as it is where it reads, else its shape in
    // the mode's text colour. Each picture is judged once for the colours it is drawn on.
    static QPixmap readable(const QPixmap &drawn, const QPalette &palette, QIcon::Mode mode);
    // How faint a picture may be drawn on background (a busy or unavailable row's icon) and still
    // read: the least opacity, from leastFade up, at which its strongest pixel and most of its
    // shape stand leastContrast from the background; fully opaque where it reads no better.
    // Worked out once per picture and background.
    static qreal fadedOpacity(const QPixmap &picture, const QColor &background);
    // The faintest a faded picture is drawn: its shape still shows, unmistakably dimmed.
    static constexpr qreal leastFade = 0.5;
    // How many times a picture has been judged (its pixels read) since the program started.
    static qsizetype judgementsMade();

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QIcon m_themed;
};

} // namespace Quorvel
