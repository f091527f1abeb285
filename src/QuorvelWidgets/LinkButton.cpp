#include "QuorvelWidgets/LinkButton.h"

#include "QuorvelWidgets/ReadablePalette.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace Quorvel {

LinkButton::LinkButton(const QString &text, QWidget *parent) : FittingButton(text, parent)
{
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Disabled, it keeps the desktop's greyed text, so that it looks as unavailable as any button.
    if (isEnabled()) {
        // Read against the window under it, which a tinted box may have made its own.
        const QColor link = ReadablePalette::readableOn(palette().color(QPalette::Link),
                                                        {palette().color(QPalette::Window)},
                                                        ReadablePalette::linkContrast);
        option.palette.setColor(QPalette::ButtonText, link);
        option.palette.setColor(QPalette::WindowText, link);
    }
    // The label alone: the style's frame and fill, and its own focus mark, stay undrawn.
    option.state &= ~QStyle::State_HasFocus;
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

} // namespace Quorvel
