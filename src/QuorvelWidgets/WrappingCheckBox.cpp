/*
 * A check box that lays out its own label so it can wrap. labelLeft gives the indent past the
 * indicator and its spacing, and labelRect measures the wrapped text at a width. sizeHint,
 * heightForWidth and paintEvent all use that measure, so the height a layout gives matches what is
 * drawn. hitButton widens the pressable area to the whole widget.
 */
#include "QuorvelWidgets/WrappingCheckBox.h"

#include "QuorvelWidgets/TextFit.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // The policy reports height-for-width too, in agreement with hasHeightForWidth() below.
    setSizePolicy(policy);
    // Narrower than its one line the label wraps: nothing is cut to point at.
    TextFit::leaveOut(this);
}

int WrappingCheckBox::labelLeft() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

QRect WrappingCheckBox::labelRect(int width) const
{
    const int left = labelLeft();
    // The text is measured at least 1 pixel wide even when the widget is narrower than the indent;
    // the returned rect's width still floors at 0.
    const QRect bounds = fontMetrics().boundingRect(
        QRect(0, 0, std::max(width - left, 1), QWIDGETSIZE_MAX), textFlags, text());
    return {left, 0, std::max(width - left, 0), bounds.height()};
}

QSize WrappingCheckBox::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The preferred line is the text's one-line width, capped at 80 average characters. For
    // example, a 700-pixel label with a 7-pixel average character gives 560, so it wraps.
    const int line = std::min(metrics.horizontalAdvance(text()),
                              metrics.averageCharWidth() * TextFit::idealLineCharacters);
    const int width = labelLeft() + line + 1;
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // As narrow as a few words; as short as one line, which the label takes where it has the
    // width (layouts ask heightForWidth() for the height at the width they give).
    return {labelLeft() + fontMetrics().averageCharWidth() * TextFit::narrowestCharacters,
            heightForWidth(sizeHint().width())};
}

bool WrappingCheckBox::hasHeightForWidth() const
{
    return true;
}

int WrappingCheckBox::heightForWidth(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // At least the indicator's height, so a short label still leaves room for the whole box.
    return std::max(box, labelRect(width).height());
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The box beside the first line.
    const int firstLine = std::max(fontMetrics().height(),
                                   style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
    QStyleOptionButton box = option;
    box.rect = QRect(0, 0, width(), firstLine);
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    // Drawn through the style, so TextFit's drawItemText handles it; leaveOut in the constructor
    // stops it offering a tip.
    painter.drawItemText(labelRect(width()), textFlags, palette(), isEnabled(), text(),
                         QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    // The whole rect, so a press on any wrapped line toggles the box.
    return rect().contains(pos);
}

} // namespace Quorvel
