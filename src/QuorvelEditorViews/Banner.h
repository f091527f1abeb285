#pragma once

#include "QuorvelWidgets/StatusColors.h"

#include <QFrame>

namespace Quorvel {

// A rounded, tinted box for the editor's notices; its content is laid out by the caller. What it
// holds sees the tinted fill as its window colour, so that colours chosen to read on the window
// (a link's, the focus ring's) are chosen against what they are drawn on.
class Banner : public QFrame {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 12;
    // The tint of a quiet notice: the secondary colour at 10%.
    static constexpr qreal quietTint = 0.10;

    // The tone's colour (secondary or yellow) at alpha fills it.
    Banner(StatusTone tone, qreal alpha, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The palette of what the banner sits on.
    QPalette outerPalette() const;
    // The tone's colour at alpha.
    QColor tint() const;
    void takeFillAsWindow();

    StatusTone m_tone;
    qreal m_alpha;
};

} // namespace Quorvel
