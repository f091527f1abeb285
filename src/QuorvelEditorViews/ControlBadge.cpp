#include "QuorvelEditorViews/ControlBadge.h"

#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

namespace {

// Proportions of the badge: the symbol's size, the corner radius, the tint's opacity.
constexpr qreal symbolScale = 0.45;
constexpr qreal cornerScale = 0.25;
constexpr qreal tintAlpha = 0.13;
// The least the symbol stands out from the tint, as any mark that is not text.
constexpr qreal symbolContrast = 3.0;
// The contrast asked of the ink grows by this much until the symbol's strongest pixel reads.
constexpr qreal contrastStep = 0.25;
constexpr qreal mostContrast = 21.0;

StatusTone toneFor(ControlType type)
{
    switch (type) {
    case ControlType::button:
        return StatusTone::purple;
    case ControlType::toggle:
        return StatusTone::blue;
    case ControlType::metric:
        break;
    }
    return StatusTone::orange;
}

// How opaque the picture's most opaque pixel is: a thin outline drawn smaller than its design is
// never quite opaque.
qreal strongestAlpha(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, qAlpha(image.pixel(x, y)));
    }
    return most / 255.0;
}

// The kind's colour, shaded as little as lets the symbol's strongest pixel, at its opacity,
// stand out from the fill by symbolContrast.
QColor inkFor(const QColor &colour, const QColor &fill, qreal alpha)
{
    QColor ink = colour;
    for (qreal wanted = symbolContrast; wanted <= mostContrast; wanted += contrastStep) {
        ink = ReadablePalette::readableOn(colour, {fill}, wanted);
        QColor shown = ink;
        shown.setAlphaF(float(alpha));
        if (ColourContrast::ratio(ReadablePalette::shownOver(shown, fill), fill) >= symbolContrast)
            break;
    }
    return ink;
}

} // namespace

ControlBadge::ControlBadge(const std::optional<QString> &icon, ControlType type, int size,
                           QWidget *parent)
    : QWidget(parent), m_icon(icon), m_type(type), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ControlBadge::set(const std::optional<QString> &icon, ControlType type)
{
    if (icon == m_icon && type == m_type)
        return;
    m_icon = icon;
    m_type = type;
    update();
}

QString ControlBadge::symbolFor(const std::optional<QString> &icon)
{
    return icon && !icon->isEmpty() ? *icon : QStringLiteral("circle.dashed");
}

void ControlBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = statusColor(toneFor(m_type), palette());
    QColor tint = colour;
    tint.setAlphaF(float(tintAlpha));
    // The tint over the window, opaque: the same badge on a card, a focused card or a row, and
    // one known colour for the symbol to stand out from. The symbol takes its kind's colour,
    // shaded where that colour is too near its own tint.
    const QColor fill = ReadablePalette::shownOver(tint, palette().color(QPalette::Window));
    QPainterPath shape;
    const qreal radius = m_size * cornerScale;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, fill);
    const int side = qMax(1, qRound(m_size * symbolScale));
    const int drawnSide = side * devicePixelRatio();
    const QPixmap plain = SymbolIcons::tinted(symbol(), drawnSide, colour);
    const QPixmap pixmap =
        SymbolIcons::tinted(symbol(), drawnSide, inkFor(colour, fill, strongestAlpha(plain)));
    const QRect target((m_size - side) / 2, (m_size - side) / 2, side, side);
    painter.drawPixmap(target, pixmap);
}

} // namespace Quorvel
