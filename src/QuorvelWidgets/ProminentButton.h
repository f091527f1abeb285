#pragma once

#include "QuorvelWidgets/FittingButton.h"

namespace Quorvel {

// A button in the window's accent, for the one or two actions a window leads with: filled with
// the palette's highlight colour, shaded until its highlighted-text lettering reads on it (Breeze's
// light blue under white reads at only 2.4:1). Label and icon are drawn in that lettering.
// Disabled, it looks as the desktop draws any disabled button. The style's focus mark is a darker
// shade of the fill, which cannot be told from the fill, so with the keyboard's focus it draws the
// FocusRing inside its frame, in the colour that stands out from the fill. Its label often names
// something from outside ("Save to <host>"): as a FittingButton it gives way before its row does.
class ProminentButton : public FittingButton {
    Q_OBJECT
public:
    // The least contrast of the lettering on the fill: that of any text.
    static constexpr qreal letteringContrast = 4.5;

    struct Colours {
        QColor fill;
        QColor lettering;
    };

    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);
    ProminentButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    // The fill and lettering for a palette: its highlight, made darker (or lighter, under dark
    // lettering) as far as the lettering needs; pressed, a step further.
    static Colours colours(const QPalette &palette, bool pressed = false);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Quorvel
