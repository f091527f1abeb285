#include "Widgets/ReadableIconEngine.h"

#include "QuorvelCore/Mark/ColourContrast.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace Quorvel {

namespace {

// The colours an icon in the mode is drawn on, and the text colour it then takes.
struct Ground {
    QList<QColor> backgrounds;
    QColor ink;
};

Ground groundFor(const QPalette &palette, QIcon::Mode mode)
{
    if (mode == QIcon::Selected)
        return {{palette.color(QPalette::Active, QPalette::Highlight)},
                palette.color(QPalette::Active, QPalette::HighlightedText)};
    const QPalette::ColorGroup group =
        mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    // A window, a list or a field, a button.
    return {{palette.color(group, QPalette::Window), palette.color(group, QPalette::Base),
             palette.color(group, QPalette::Button)},
            palette.color(group, QPalette::WindowText)};
}

QColor over(const QColor &colour, const QColor &under)
{
    const float share = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * share + under.redF() * (1 - share),
                            colour.greenF() * share + under.greenF() * (1 - share),
                            colour.blueF() * share + under.blueF() * (1 - share));
}

// Whether most of the picture's shape (its pixels at least half opaque) stands out from the
// background by the least contrast: a dark pixel or two on a grey picture leave it faint.
bool standsOut(const QImage &image, const QColor &background)
{
    constexpr int halfOpaque = 128;
    qsizetype shape = 0;
    qsizetype standing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < halfOpaque)
                continue;
            ++shape;
            if (ColourContrast::ratio(over(pixel, background), background) >=
                ReadableIconEngine::leastContrast)
                ++standing;
        }
    }
    return 2 * standing >= shape;
}

} // namespace

ReadableIconEngine::ReadableIconEngine(QIcon themed) : m_themed(std::move(themed)) {}

QPixmap ReadableIconEngine::readable(const QPixmap &drawn, const QPalette &palette,
                                     QIcon::Mode mode)
{
    if (drawn.isNull())
        return drawn;
    const Ground ground = groundFor(palette, mode);
    const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
    if (std::all_of(ground.backgrounds.cbegin(), ground.backgrounds.cend(),
                    [&image](const QColor &background) { return standsOut(image, background); }))
        return drawn;
    QPixmap shape = drawn;
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), ground.ink);
    painter.end();
    return shape;
}

void ReadableIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                               QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap ReadableIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1);
}

QPixmap ReadableIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                         qreal scale)
{
    // The palette of the moment, as the theme of the moment: both change with the desktop's
    // scheme, and the icon is drawn anew each time it is asked for.
    QPixmap drawn = m_themed.pixmap(size / scale, scale, mode, state);
    drawn = readable(drawn, QGuiApplication::palette(), mode);
    drawn.setDevicePixelRatio(1);
    return drawn;
}

QSize ReadableIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_themed.actualSize(size, mode, state);
}

QList<QSize> ReadableIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return m_themed.availableSizes(mode, state);
}

QString ReadableIconEngine::iconName()
{
    return m_themed.name();
}

bool ReadableIconEngine::isNull()
{
    return m_themed.isNull();
}

QIconEngine *ReadableIconEngine::clone() const
{
    return new ReadableIconEngine(m_themed);
}

QString ReadableIconEngine::key() const
{
    return QStringLiteral("QuorvelReadableIcon");
}

} // namespace Quorvel
