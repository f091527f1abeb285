#include "QuorvelWidgets/TextStyle.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPair>
#include <QPalette>
#include <QWidget>

namespace Quorvel {

namespace {

// Sizes against the system font: captions smaller, titles larger.
constexpr qreal captionScale = 0.85;
constexpr qreal caption2Scale = 0.77;
constexpr qreal calloutScale = 0.93;
constexpr qreal titleScale = 1.25;
constexpr qreal largeScale = 15.0 / 13.0;
// The size of the text the windows' widths were drawn for, in pixels.
constexpr int designFontPixels = 13;

qreal textScale(TextStyle style)
{
    switch (style) {
    case TextStyle::caption:
        return captionScale;
    case TextStyle::caption2:
        return caption2Scale;
    case TextStyle::callout:
        return calloutScale;
    case TextStyle::title:
        return titleScale;
    case TextStyle::large:
        return largeScale;
    case TextStyle::body:
    case TextStyle::headline:
        break;
    }
    return 1.0;
}

QFont makeFont(TextStyle style, bool monospaced)
{
    // The application's font is the desktop's (the platform theme's) unless the program set
    // another: a larger one (the walk over every page at 14 points) makes every style larger.
    const QFont base = QApplication::font();
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * textScale(style));
    } else if (base.pixelSize() > 0) {
        font.setPixelSize(qMax(1, qRound(base.pixelSize() * textScale(style))));
    }
    font.setBold(style == TextStyle::headline || style == TextStyle::title);
    return font;
}

} // namespace

void applyTextStyle(QWidget *widget, TextStyle style, bool monospaced)
{
    // Asking the platform for its fonts is slow next to making a row; a list of hundreds of
    // rows asks once per style. A font changed while running applies to views made after it.
    static QHash<QPair<int, bool>, QFont> made;
    static QFont madeFrom;
    if (const QFont base = QApplication::font(); base != madeFrom) {
        made.clear();
        madeFrom = base;
    }
    const QPair<int, bool> key{int(style), monospaced};
    auto found = made.constFind(key);
    if (found == made.cend())
        found = made.insert(key, makeFont(style, monospaced));
    widget->setFont(*found);
}

int widthForFont(int designWidth, const QFont &font)
{
    const int pixels = QFontInfo(font).pixelSize();
    return pixels > designFontPixels ? qRound(qreal(designWidth) * pixels / designFontPixels)
                                     : designWidth;
}

void applyTone(QWidget *widget, StatusTone tone)
{
    // The tone is worked out from the colours the widget inherits, never from a tone set on it
    // before: secondary text after a red failure is the window's text faded, not faded red.
    const QPalette inherited =
        widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
    const QColor colour = statusColor(tone, inherited);
    QPalette palette = widget->palette();
    // The disabled group keeps the desktop's greyed text, so disabled rows still look disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(palette);
}

} // namespace Quorvel
