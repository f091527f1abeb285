#include "QuorvelWidgets/DrawnSymbolEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr qreal designSide = 24;
constexpr qreal lineWidth = 1.6;
// However small the picture, an outline is at least this many pixels wide: thinner, a tinted
// symbol at a caption's size (the key of "Pair with …") showed mostly its paler edges, 2.2:1.
constexpr qreal leastLinePixels = 1.5;

} // namespace

DrawnSymbolEngine::DrawnSymbolEngine(QPainterPath outline, QPainterPath filled)
    : m_outline(std::move(outline)), m_filled(std::move(filled))
{}

void DrawnSymbolEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    const QPalette palette = QGuiApplication::palette();
    QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    if (mode == QIcon::Disabled)
        ink = palette.color(QPalette::Disabled, QPalette::WindowText);
    else if (mode == QIcon::Selected)
        ink = palette.color(QPalette::Active, QPalette::HighlightedText);
    const qreal side = qMin(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->scale(side / designSide, side / designSide);
    const qreal width =
        side > 0 ? std::max(lineWidth, leastLinePixels * designSide / side) : lineWidth;
    painter->setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_outline);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawPath(m_filled);
    painter->restore();
}

QPixmap DrawnSymbolEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // A widget laid out to nothing asks for a picture of no size; a painter can't begin on one.
    if (size.isEmpty())
        return {};
    QPixmap drawn(size);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return drawn;
}

QIconEngine *DrawnSymbolEngine::clone() const
{
    return new DrawnSymbolEngine(m_outline, m_filled);
}

QString DrawnSymbolEngine::key() const
{
    return QStringLiteral("QuorvelDrawnSymbol");
}

} // namespace Quorvel
