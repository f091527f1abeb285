#include "QuorvelWidgets/ProminentButton.h"

#include "QuorvelMark/ColourContrast.h"
#include "QuorvelWidgets/FocusRing.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace Quorvel {

namespace {

// The ring sits inside the button's own frame, clear of it by a pixel, and leaves the label room.
constexpr int ringInset = 3;
// The fill inside the button's rectangle, as the style leaves room for its frame.
constexpr qreal fillInset = 1;
constexpr qreal cornerRadius = 3;
// The fill's lightness moves by this much per step until the lettering reads on it.
constexpr float fillLightnessStep = 0.02F;
// How much further a pressed button's fill goes.
constexpr int pressedSteps = 4;
// From white to black and back takes fewer steps than this.
constexpr int mostFillSteps = 50;

QColor shaded(const QColor &colour, float by)
{
    const QColor hsl = colour.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(),
                            std::clamp(hsl.lightnessF() + by, 0.0F, 1.0F));
}

// The icon redrawn in the lettering's colour, so that it reads on the fill as the label does.
QIcon inked(const QIcon &icon, const QSize &size, const QColor &ink, qreal ratio)
{
    QPixmap shape = icon.pixmap(size, ratio);
    // An icon with no picture at this size (a theme that lacks it) stays as it is: a painter
    // can't begin on an empty pixmap.
    if (shape.isNull())
        return icon;
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), ink);
    painter.end();
    return QIcon(shape);
}

} // namespace

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : FittingButton(text, parent)
{
    FocusRing::setDrawsOwnRing(this);
}

ProminentButton::ProminentButton(const QIcon &icon, const QString &text, QWidget *parent)
    : FittingButton(icon, text, parent)
{
    FocusRing::setDrawsOwnRing(this);
}

ProminentButton::Colours ProminentButton::colours(const QPalette &palette, bool pressed)
{
    const QColor lettering = palette.color(QPalette::HighlightedText);
    // Away from the lettering: darker under light lettering, lighter under dark.
    const float step =
        ColourContrast::luminance(lettering) > 0.5 ? -fillLightnessStep : fillLightnessStep;
    QColor fill = palette.color(QPalette::Highlight);
    for (int i = 0; i < mostFillSteps && ColourContrast::ratio(fill, lettering) < letteringContrast;
         ++i)
        fill = shaded(fill, step);
    if (pressed)
        fill = shaded(fill, step * pressedSteps);
    return {fill, lettering};
}

void ProminentButton::paintEvent(QPaintEvent *event)
{
    if (!isEnabled()) {
        QPushButton::paintEvent(event);
        return;
    }
    const Colours accent = colours(palette(), isDown() || isChecked());
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(fillInset, fillInset, -fillInset, -fillInset),
                            cornerRadius, cornerRadius);

    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    option.palette.setColor(QPalette::ButtonText, accent.lettering);
    option.palette.setColor(QPalette::WindowText, accent.lettering);
    if (!option.icon.isNull())
        option.icon = inked(option.icon, option.iconSize, accent.lettering, devicePixelRatio());
    painter.drawControl(QStyle::CE_PushButtonLabel, option);

    if (FocusRing::isShownOn(this)) {
        FocusRing::paint(painter,
                         QRectF(rect()).adjusted(ringInset, ringInset, -ringInset, -ringInset),
                         FocusRing::colour(palette(), accent.fill));
    }
}

} // namespace Quorvel
