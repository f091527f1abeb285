#include "QuorvelWidgets/StatusColors.h"

#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/ReadablePalette.h"

#include <QList>

namespace Quorvel {

namespace {

// A window lighter than this (HSL lightness, 0 to 255) counts as a light window.
constexpr int darkWindowLightness = 128;
// How far secondary and tertiary text fade into the window, as the desktop's own hints do, when
// the palette leaves room for it.
constexpr qreal secondaryAlpha = 0.7;
constexpr qreal tertiaryAlpha = 0.5;
// Faded text that would not read is made this much more opaque at a time.
constexpr qreal opacityStep = 0.05;

struct Pair {
    QRgb light;
    QRgb dark;
};

Pair pairFor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::green:
        return {0x2e9e44, 0x4cd964};
    case StatusTone::orange:
        return {0xd9730d, 0xffa23a};
    case StatusTone::red:
        return {0xd32f2f, 0xff6b61};
    case StatusTone::purple:
        return {0x8e44ad, 0xc589e8};
    case StatusTone::blue:
        return {0x1d6fd6, 0x5aa9ff};
    case StatusTone::yellow:
        return {0xffcc00, 0xffd60a};
    case StatusTone::gray:
        return {0x8a8a8e, 0x9a9aa0};
    case StatusTone::none:
    case StatusTone::secondary:
    case StatusTone::tertiary:
    case StatusTone::accent:
        break;
    }
    return {0, 0};
}

// What text of the palette is drawn on: the window and the fields.
QList<QColor> textBackgrounds(const QPalette &palette)
{
    return {palette.color(QPalette::Window), palette.color(QPalette::Base)};
}

// The palette's text at the opacity, or as much more opaque as it needs to read on the window
// and in the fields.
QColor fadedText(const QPalette &palette, qreal alpha)
{
    QColor text = palette.color(QPalette::WindowText);
    const auto reads = [&palette](const QColor &faded) {
        for (const QColor &background : textBackgrounds(palette)) {
            if (ColourContrast::ratio(ReadablePalette::shownOver(faded, background), background) <
                ReadablePalette::textContrast)
                return false;
        }
        return true;
    };
    for (; alpha < 1; alpha += opacityStep) {
        text.setAlphaF(float(alpha));
        if (reads(text))
            return text;
    }
    text.setAlphaF(1);
    return text;
}

} // namespace

bool isColourTone(StatusTone tone)
{
    return tone != StatusTone::none && tone != StatusTone::secondary &&
           tone != StatusTone::tertiary;
}

bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < darkWindowLightness;
}

QColor statusFill(StatusTone tone, const QPalette &palette)
{
    if (tone == StatusTone::accent)
        return palette.color(QPalette::Highlight);
    if (!isColourTone(tone))
        return statusColor(tone, palette);
    const Pair pair = pairFor(tone);
    return QColor::fromRgb(isDarkPalette(palette) ? pair.dark : pair.light);
}

QColor statusColor(StatusTone tone, const QPalette &palette)
{
    switch (tone) {
    case StatusTone::none:
        return palette.color(QPalette::WindowText);
    case StatusTone::secondary:
        return fadedText(palette, secondaryAlpha);
    case StatusTone::tertiary:
        return fadedText(palette, tertiaryAlpha);
    default:
        break;
    }
    return ReadablePalette::readableOn(statusFill(tone, palette), textBackgrounds(palette),
                                       ReadablePalette::textContrast);
}

} // namespace Quorvel
