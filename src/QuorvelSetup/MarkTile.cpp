/*
 * Paints the product mark in the window's text colour, inside the padding of a rounded tile filled
 * with that colour at low opacity. The fixed size is 18 + 2 × 6 = 30 pixels each way, so the mark
 * lands exactly inside the padding.
 */
#include "QuorvelSetup/MarkTile.h"

#include "QuorvelMark/QuorvelMark.h"

#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

MarkTile::MarkTile(QWidget *parent) : QWidget(parent)
{
    setFixedSize(markSide + 2 * padding, markSide + 2 * padding);
    setAccessibleName(QStringLiteral("Quorvel"));
}

void MarkTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark and the tile both come from the window's text colour, so they change together with
    // the palette.
    const QColor text = palette().color(QPalette::WindowText);
    QColor fill = text;
    fill.setAlphaF(float(fillAlpha));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    const QImage mark = QuorvelMark::image(false, markSide, devicePixelRatioF(), text);
    painter.drawImage(QRect(padding, padding, markSide, markSide), mark);
}

} // namespace Quorvel
