/*
 * Draws the mark from its fixed corner list. path() scales and centres that polygon into any
 * rectangle, and every drawing function fills the path it returns. draw() and image() fill it
 * inset and, when dimmed, fainter by lowering alpha. trayImage() instead surrounds the mark with a
 * black or white outline chosen by haloColour(), or fills it with the even grey when dimmed.
 * icon() collects one trayImage per tray size.
 */
#include "QuorvelMark/QuorvelMark.h"

#include "QuorvelMark/ColourContrast.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace Quorvel::QuorvelMark {

const QList<QPointF> &points()
{
    static const QList<QPointF> corners{
        {60.0, 21.5}, {86.4, 78.7}, {73.2, 78.7}, {66.6, 61.1}, {55.6, 61.1},
        {64.4, 52.3}, {60.0, 41.3}, {42.4, 78.7}, {33.6, 78.7},
    };
    return corners;
}

QRectF bounds()
{
    return QRectF(33.6, 21.5, 52.8, 57.2);
}

QPainterPath path(const QRectF &rect)
{
    const QRectF box = bounds();
    // The smaller of the two factors keeps the proportions and leaves slack on one axis: a 100 by
    // 100 rect gives min(1.894, 1.748) = 1.748, so the mark fills the height and is about 92.3
    // wide.
    const qreal scale = std::min(rect.width() / box.width(), rect.height() / box.height());
    // Moves the bounds' centre, (60, 50.1) in design units, onto rect's centre, so the slack from
    // the scale is shared equally on both sides.
    const qreal tx = rect.center().x() - scale * box.center().x();
    const qreal ty = rect.center().y() - scale * box.center().y();
    QPainterPath outline;
    const QList<QPointF> &corners = points();
    outline.moveTo(tx + scale * corners.first().x(), ty + scale * corners.first().y());
    for (qsizetype i = 1; i < corners.size(); ++i) {
        outline.lineTo(tx + scale * corners[i].x(), ty + scale * corners[i].y());
    }
    outline.closeSubpath();
    // Winding fill also fills any region the outline encircles more than once, which odd-even fill
    // would leave as a hole.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

bool draw(QPainter *painter, const QRectF &rect, bool dimmed, const QColor &colour)
{
    if (!painter || !painter->isActive()) {
        return false;
    }
    QColor fill = colour;
    // Multiplies rather than replaces, so a colour that is already translucent stays
    // proportionally fainter: opaque black dimmed gets alpha 0.45.
    fill.setAlphaF(colour.alphaF() * (dimmed ? dimmedAlpha : 1.0));
    // Saving and restoring keeps the antialiasing hint from staying on the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path(rect.adjusted(insetX, insetY, -insetX, -insetY)), fill);
    painter->restore();
    return true;
}

QImage image(bool dimmed, int side, qreal devicePixelRatio, const QColor &colour)
{
    // The buffer is sized in device pixels, while drawing uses logical units through the ratio set
    // below: side 16 at ratio 1.5 gives a 24 pixel image.
    const int pixels = qRound(side * devicePixelRatio);
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(devicePixelRatio);
    // A new QImage's memory is uninitialised, so it must be cleared before the mark is drawn over
    // it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(&painter, QRectF(0, 0, side, side), dimmed, colour);
    painter.end();
    result.setText(QStringLiteral("Description"), QStringLiteral("Quorvel"));
    return result;
}

QColor haloColour(const QColor &ink)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // A tie goes to white, because the test is >=.
    return ColourContrast::ratio(ink, white) >= ColourContrast::ratio(ink, black) ? white : black;
}

QImage trayImage(bool dimmed, int side, const QColor &ink)
{
    // The outline is the mark's room: it reaches the icon's edges and no further.
    const qreal halo = side * haloShare;
    // The pen below is 2 * halo wide and centred on the edge, so insetting by halo puts the
    // outline's outer rim exactly at the icon's edge. At side 16, halo is about 1.14 px.
    const QPainterPath mark = path(QRectF(0, 0, side, side).adjusted(halo, halo, -halo, -halo));
    const QColor outline = haloColour(ink);
    // This image has no device pixel ratio: each side in iconSizes becomes a pixmap of that many
    // pixels.
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dimmed mark goes without the outline: on a panel of the ink's own colour the active
    // mark shows as its outline alone, and a dimmed mark outlined as well would outshine it there.
    if (!dimmed) {
        painter.setPen(QPen(outline, 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(outline);
        painter.drawPath(mark);
    }
    painter.fillPath(mark, dimmed ? ColourContrast::evenGrey() : ink);
    painter.end();
    return result;
}

QIcon icon(bool dimmed, const QColor &ink)
{
    QIcon result;
    for (const int side : iconSizes) {
        // Each size is added as its own pixmap, so QIcon can pick the exact size a tray asks for
        // instead of scaling one.
        result.addPixmap(QPixmap::fromImage(trayImage(dimmed, side, ink)));
    }
    return result;
}

} // namespace Quorvel::QuorvelMark
