#pragma once

#include <QPalette>
#include <QProxyStyle>

namespace Quorvel {

// The box of a check box (the program's switches are check boxes) stands out from the window it
// lies on, checked or not. Styles draw its edge in a shade of the window: Fusion's is 1.9:1 on its
// light window and 1.2:1 on Breeze Dark's, where the box's own fill is darker than the window by
// as little, so an unchecked switch all but vanished. Installed once for the program, as a layer
// of the application's style: every box is drawn as the style draws it, then edged in
// edgeColour().
class ReadableIndicators : public QProxyStyle {
    Q_OBJECT

public:
    // The least the edge stands apart from the window round the box and from the box's fill: that
    // of any mark that is not text.
    static constexpr qreal edgeContrast = 3.0;

    // From now on, for every box of the application. Once, after the QApplication is made; again
    // does nothing.
    static void install();
    // The edge of a box in the group's colours: the window's own shade, darker on a light window
    // or lighter on a dark one until it stands edgeContrast apart from the window and the field
    // colour a box is filled with, as the control's group and its enabled surroundings show them.
    static QColor edgeColour(const QPalette &palette, QPalette::ColorGroup group);
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    explicit ReadableIndicators(QStyle *base);
};

} // namespace Quorvel
