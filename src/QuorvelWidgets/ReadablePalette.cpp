#include "QuorvelWidgets/ReadablePalette.h"

#include "QuorvelMark/ColourContrast.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <limits>

namespace Quorvel {

namespace {

// A placeholder fades the text at most this far toward the base, as the text at half opacity
// (the usual placeholder) does.
constexpr qreal mostFade = 0.5;
// The fade is tried in steps of this share, from the faintest back toward the text.
constexpr qreal fadeStep = 0.05;
// A colour's lightness moves by this much per step until it reads on its backgrounds.
constexpr float lightnessStep = 0.02F;
// From white to black takes fewer steps than this.
constexpr int mostSteps = 50;
// The luminance that stands as far from black as from white: a background below it is dark.
constexpr qreal evenLuminance = 0.18;

QColor mixed(const QColor &one, const QColor &other, qreal otherShare)
{
    const auto channel = [otherShare](float a, float b) {
        return float(a * (1 - otherShare) + b * otherShare);
    };
    return QColor::fromRgbF(channel(one.redF(), other.redF()),
                            channel(one.greenF(), other.greenF()),
                            channel(one.blueF(), other.blueF()));
}

} // namespace

QColor ReadablePalette::withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor ReadablePalette::shownOver(const QColor &colour, const QColor &base)
{
    return mixed(colour, base, 1 - colour.alphaF());
}

QColor ReadablePalette::placeholderColour(const QColor &text, const QColor &base)
{
    const QColor solidText = shownOver(text, base);
    for (qreal fade = mostFade; fade > 0; fade -= fadeStep) {
        const QColor candidate = mixed(solidText, base, fade);
        if (ColourContrast::ratio(candidate, base) >= placeholderContrast)
            return candidate;
    }
    return solidText;
}

QPalette ReadablePalette::withReadablePlaceholders(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = palette.color(group, QPalette::Base);
        const QColor placeholder = palette.color(group, QPalette::PlaceholderText);
        if (ColourContrast::ratio(shownOver(placeholder, base), base) >= placeholderContrast)
            continue;
        palette.setColor(group, QPalette::PlaceholderText,
                         placeholderColour(palette.color(group, QPalette::Text), base));
    }
    return palette;
}

QColor ReadablePalette::readableOn(const QColor &colour, const QList<QColor> &backgrounds,
                                   qreal contrast)
{
    const auto least = [&backgrounds](const QColor &candidate) {
        qreal lowest = std::numeric_limits<qreal>::max();
        for (const QColor &background : backgrounds)
            lowest = std::min(lowest, ColourContrast::ratio(candidate, background));
        return lowest;
    };
    if (backgrounds.isEmpty() || least(colour) >= contrast)
        return colour;
    // Away from the backgrounds: lighter on a dark one, darker on a light one.
    const float step = ColourContrast::luminance(backgrounds.first()) < evenLuminance
                           ? lightnessStep
                           : -lightnessStep;
    QColor shaded = colour.toHsl();
    for (int i = 0; i < mostSteps && least(shaded) < contrast; ++i) {
        shaded = QColor::fromHslF(shaded.hslHueF(), shaded.hslSaturationF(),
                                  std::clamp(shaded.lightnessF() + step, 0.0F, 1.0F));
    }
    return shaded.toRgb();
}

QPalette ReadablePalette::withReadableLinks(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QList<QColor> backgrounds{palette.color(group, QPalette::Window),
                                        palette.color(group, QPalette::Base)};
        for (const QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited}) {
            const QColor link = palette.color(group, role);
            const QColor readable = readableOn(link, backgrounds, linkContrast);
            if (readable != link)
                palette.setColor(group, role, readable);
        }
    }
    return palette;
}

QPalette ReadablePalette::withReadableSelections(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor readable =
            readableOn(highlight, {palette.color(group, QPalette::HighlightedText)}, textContrast);
        if (readable != highlight)
            palette.setColor(group, QPalette::Highlight, readable);
    }
    return palette;
}

QPalette ReadablePalette::withReadableDisabledText(QPalette palette)
{
    // A disabled label lies on its window's enabled colour, a disabled button on its own fill,
    // which a style lightens (Fusion's face is up to half again as light as the button's colour).
    constexpr int lightestFace = 150;
    QList<QColor> backgrounds;
    for (const QPalette::ColorGroup group : {QPalette::Disabled, QPalette::Active}) {
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            backgrounds.append(palette.color(group, role));
        backgrounds.append(palette.color(group, QPalette::Button).lighter(lightestFace));
    }
    const QColor window = palette.color(QPalette::Disabled, QPalette::Window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        const QColor text = palette.color(QPalette::Disabled, role);
        const QColor readable = readableOn(shownOver(text, window), backgrounds, disabledContrast);
        if (readable != shownOver(text, window))
            palette.setColor(QPalette::Disabled, role, readable);
    }
    return palette;
}

ReadablePalette::ReadablePalette(QObject *parent) : QObject(parent) {}

void ReadablePalette::install()
{
    if (!qApp || qApp->findChild<ReadablePalette *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ReadablePalette(qApp));
    keepReadable();
}

void ReadablePalette::keepReadable()
{
    const QPalette current = QApplication::palette();
    const QPalette readable = withReadableDisabledText(
        withReadableSelections(withReadableLinks(withReadablePlaceholders(current))));
    // Setting the palette announces a change again, which then finds nothing to mend.
    if (readable != current)
        QApplication::setPalette(readable);
}

bool ReadablePalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        keepReadable();
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
