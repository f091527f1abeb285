/*
 * Paints a rounded rectangle in the tone's colour at the given alpha. Its own palette sets only
 * the window colour, to that tint as it shows over the outer window, so its children choose their
 * colours against the real background. The window colour is worked out again on each palette
 * change.
 */
#include "QuorvelEditorViews/Banner.h"

#include "QuorvelWidgets/ReadablePalette.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

Banner::Banner(StatusTone tone, qreal alpha, QWidget *parent)
    : QFrame(parent), m_tone(tone), m_alpha(alpha)
{
    takeFillAsWindow();
}

QPalette Banner::outerPalette() const
{
    // A banner without a parent takes the application's palette for its kind of widget.
    return parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
}

QColor Banner::tint() const
{
    QColor fill = statusFill(m_tone, outerPalette());
    // The alpha is applied as given: for the empty state's 0.08, the colour covers 8 % over what
    // lies behind it.
    fill.setAlphaF(float(m_alpha));
    return fill;
}

void Banner::takeFillAsWindow()
{
    const QPalette outer = outerPalette();
    const QColor fill = tint();
    // Only the window colour is the banner's own: every other colour still follows the window.
    QPalette own;
    // All three groups are set, so children of an inactive window or disabled children are also
    // matched to the fill.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Window,
                     ReadablePalette::shownOver(fill, outer.color(group, QPalette::Window)));
    // Setting the same colours again changes nothing and announces nothing.
    setPalette(own);
}

void Banner::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A new outer palette, such as a theme switch, would leave the window colour worked out
    // against the old window.
    if (event->type() == QEvent::PaletteChange)
        takeFillAsWindow();
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The fill painted is the tint itself; the palette's window colour serves only the children's
    // choice of colours.
    painter.fillPath(shape, tint());
}

} // namespace Quorvel
