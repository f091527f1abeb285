#include "QuorvelWidgets/ReadableIconEngine.h"

#include "Platform/Memory/BoundedCache.h"
#include "QuorvelMark/ColourContrast.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <array>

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
// background by the least contrast, drawn at the opacity: a dark pixel or two on a grey picture
// leave it faint. With strongest, its strongest pixel must too.
bool standsOut(const QImage &image, const QColor &background, qreal opacity = 1,
               bool strongest = false, qreal least = ReadableIconEngine::leastContrast)
{
    constexpr int halfOpaque = 128;
    qsizetype shape = 0;
    qsizetype standing = 0;
    double most = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            const bool inShape = pixel.alpha() >= halfOpaque;
            pixel.setAlphaF(float(pixel.alphaF() * opacity));
            const double contrast = ColourContrast::ratio(over(pixel, background), background);
            most = std::max(most, contrast);
            if (!inShape)
                continue;
            ++shape;
            if (contrast >= least)
                ++standing;
        }
    }
    return 2 * standing >= shape && (!strongest || most >= least);
}

// A picture of the theme as judged on a palette in a mode: the picture itself, and the colours
// the judgement depended on.
struct Judged {
    qint64 picture = 0;
    int mode = 0;
    QRgb ink = 0;
    std::array<QRgb, 3> backgrounds{};

    bool operator==(const Judged &other) const = default;
};

size_t qHash(const Judged &key, size_t seed = 0)
{
    return qHashMulti(seed, key.picture, key.mode, key.ink, key.backgrounds[0], key.backgrounds[1],
                      key.backgrounds[2]);
}

Judged keyOf(const QPixmap &drawn, const Ground &ground, QIcon::Mode mode)
{
    Judged key{drawn.cacheKey(), int(mode), ground.ink.rgba(), {}};
    for (qsizetype i = 0; i < ground.backgrounds.size() && i < qsizetype(key.backgrounds.size());
         ++i)
        key.backgrounds.at(size_t(i)) = ground.backgrounds.at(i).rgba();
    return key;
}

// Pictures already judged, with what they are drawn as, kept up to this many bytes: some
// thousands of small icons, every icon of every window in the modes and palettes of the moment.
constexpr qsizetype judgedKeptBytes = 8 * 1024 * 1024;

BoundedCache<Judged, QPixmap> &judgedPictures()
{
    static BoundedCache<Judged, QPixmap> kept(judgedKeptBytes);
    return kept;
}

qsizetype judgements = 0;

// Fades already worked out, by picture and background.
QHash<std::pair<qint64, QRgb>, qreal> &fades()
{
    static QHash<std::pair<qint64, QRgb>, qreal> kept;
    return kept;
}

} // namespace

ReadableIconEngine::ReadableIconEngine(QIcon themed) : m_themed(std::move(themed)) {}

QPixmap ReadableIconEngine::readable(const QPixmap &drawn, const QPalette &palette,
                                     QIcon::Mode mode)
{
    if (drawn.isNull())
        return drawn;
    const Ground ground = groundFor(palette, mode);
    // Judged once per picture and palette: reading every pixel on every paint made an icon cost
    // a hundred times a plain one, and a grid of them (the icon picker) a frame.
    const Judged key = keyOf(drawn, ground, mode);
    if (const QPixmap *kept = judgedPictures().find(key))
        return *kept;
    ++judgements;
    const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
    QPixmap shown = drawn;
    if (!std::all_of(ground.backgrounds.cbegin(), ground.backgrounds.cend(),
                     [&image](const QColor &background) { return standsOut(image, background); })) {
        QPainter painter(&shown);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shown.rect(), ground.ink);
    }
    constexpr qsizetype bytesPerPixel = 4;
    judgedPictures().insert(key, shown, qsizetype(shown.width()) * shown.height() * bytesPerPixel);
    return shown;
}

qreal ReadableIconEngine::fadedOpacity(const QPixmap &picture, const QColor &background)
{
    if (picture.isNull())
        return leastFade;
    const std::pair<qint64, QRgb> key{picture.cacheKey(), background.rgba()};
    if (const auto found = fades().constFind(key); found != fades().cend())
        return *found;
    // Kept small: a few symbols on the windows of the moment.
    constexpr qsizetype keptFades = 256;
    if (fades().size() >= keptFades)
        fades().clear();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // In steps fine enough that the fade is as faint as reads, not a step short of it. Drawn, a
    // faded pixel is rounded to whole levels of each colour and may come out a shade fainter
    // than worked out here (2.99:1 for 3.00:1): the fade aims a little above.
    constexpr int steps = 32;
    constexpr qreal roundingRoom = 0.1;
    qreal opacity = 1;
    for (int step = 0; step < steps; ++step) {
        const qreal tried = leastFade + (1 - leastFade) * step / steps;
        if (standsOut(image, background, tried, true, leastContrast + roundingRoom)) {
            opacity = tried;
            break;
        }
    }
    fades().insert(key, opacity);
    return opacity;
}

qsizetype ReadableIconEngine::judgementsMade()
{
    return judgements;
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
