#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>

namespace Quorvel {

// Colours the desktop's palette may get wrong, kept readable in every window of the program. A
// dark scheme that names no placeholder colour leaves the light palette's there, dark on dark; a
// scheme's link colour is often a light blue that reads at under 4:1 on its own window; Breeze
// letters its selections white on a light blue, at under 2.5:1; disabled text is a pale grey on
// the window (Fusion's #bebebe on #efefef reads at 1.6:1).
class ReadablePalette : public QObject {
    Q_OBJECT

public:
    // The least a field's placeholder stands apart from the field (a contrast ratio): enough to
    // be read as a hint, as a mark that is not text must.
    static constexpr qreal placeholderContrast = 3.0;
    // The least any text stands apart from what it is drawn on.
    static constexpr qreal textContrast = 4.5;
    // The least a link stands apart from what it is drawn on: that of any text.
    static constexpr qreal linkContrast = textContrast;
    // The least disabled text stands apart from what it is drawn on: fainter than text that can
    // be acted on, and still read, as a placeholder is.
    static constexpr qreal disabledContrast = placeholderContrast;

    // Keeps the application's palette readable from now on, through every change of it (the
    // desktop switching schemes, a palette the program sets). Once, after the QApplication is
    // made; again does nothing.
    static void install();
    // The placeholder for a field's text and base colours: the text faded toward the base as far
    // as it keeps placeholderContrast.
    static QColor placeholderColour(const QColor &text, const QColor &base);
    // The palette with its active and inactive placeholders readable on their base: each kept
    // where it already is, otherwise placeholderColour.
    static QPalette withReadablePlaceholders(QPalette palette);
    // The colour made darker (on a light background) or lighter (on a dark one), keeping its hue,
    // until it stands apart from each background by contrast; as it is when it already does.
    static QColor readableOn(const QColor &colour, const QList<QColor> &backgrounds,
                             qreal contrast);
    // The colour as it shows painted over an opaque base.
    static QColor shownOver(const QColor &colour, const QColor &base);
    // The colour with its alpha set to alpha (0 to 1).
    static QColor withAlpha(QColor colour, qreal alpha);
    // The palette with its active and inactive links (visited ones too) readable as text on its
    // window and its fields' base (readableOn).
    static QPalette withReadableLinks(QPalette palette);
    // The palette with its active and inactive selections readable: the highlight darkened or
    // lightened, keeping its hue, until the highlighted text reads on it (readableOn).
    static QPalette withReadableSelections(QPalette palette);
    // The palette with its disabled text (a label's, a field's, a button's, a placeholder)
    // readable at disabledContrast on every background a disabled control is drawn on: the
    // window, a field's base and a button, as the control's own disabled colours and as its
    // enabled surroundings show them (readableOn).
    static QPalette withReadableDisabledText(QPalette palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ReadablePalette(QObject *parent);
    static void keepReadable();
};

} // namespace Quorvel
