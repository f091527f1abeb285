#include "QuorvelEditorViews/PickerRow.h"

#include "QuorvelWidgets/FocusRing.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/TextFit.h"

#include <QPainter>

namespace Quorvel {

namespace {

constexpr int pickerRowHorizontalPadding = 8;
constexpr int pickerRowVerticalPadding = 5;
constexpr int pickerRowPartSpacing = 8;
// The leading column, so labels line up whether a row has a mark or not.
constexpr int markWidth = 14;
constexpr qreal badgeScale = 0.77;

// The palette as a picked row shows it: the selection's text on the selection, so that its
// quieter text fades the selection's text only as far as it still reads there.
QPalette onSelection(QPalette palette)
{
    const QColor selection = palette.color(QPalette::Highlight);
    palette.setColor(QPalette::Window, selection);
    palette.setColor(QPalette::Base, selection);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    return palette;
}

} // namespace

PickerRow::PickerRow(const QString &value, const QString &label, QWidget *leading,
                     const QString &badge, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_leading(leading), m_badge(badge),
      m_selected(selected)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(false);
    // The list decides which of its rows Tab reaches; the row marks its focus inside itself, where
    // neighbours and the list's edges cannot cover the ring.
    setFocusPolicy(Qt::NoFocus);
    FocusRing::setDrawsOwnRing(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_leading) {
        m_leading->setParent(this);
        // Clicks on the picture pick the row.
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leading->resize(m_leading->sizeHint());
    }
}

int PickerRow::leadingWidth() const
{
    return m_leading ? m_leading->width() : markWidth;
}

QFont PickerRow::badgeFont() const
{
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * badgeScale);
    return small;
}

int PickerRow::badgeWidth() const
{
    return m_badge.isEmpty() ? 0 : QFontMetrics(badgeFont()).horizontalAdvance(m_badge);
}

QSize PickerRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int leadingHeight = m_leading ? m_leading->height() : markWidth;
    // The badge sits at the end, after the label and a gap.
    const int badge = m_badge.isEmpty() ? 0 : badgeWidth() + pickerRowPartSpacing;
    return QSize(metrics.horizontalAdvance(text()) + leadingWidth() +
                     2 * pickerRowHorizontalPadding + pickerRowPartSpacing + badge,
                 qMax(metrics.height(), leadingHeight) + 2 * pickerRowVerticalPadding);
}

void PickerRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_leading)
        m_leading->move(pickerRowHorizontalPadding, (height() - m_leading->height()) / 2);
}

void PickerRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    if (m_selected)
        painter.fillRect(rect(), pal.color(QPalette::Highlight));
    const QColor ink =
        m_selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    if (FocusRing::isShownOn(this))
        FocusRing::paint(
            painter, rect(),
            FocusRing::colour(pal, pal.color(m_selected ? QPalette::Highlight : QPalette::Base)));
    int x = pickerRowHorizontalPadding;
    if (!m_leading && m_selected) {
        painter.setPen(ink);
        painter.drawText(QRect(x, (height() - markWidth) / 2, markWidth, markWidth),
                         Qt::AlignCenter, QStringLiteral("\u2713"));
    }
    x += leadingWidth() + pickerRowPartSpacing;
    int right = width() - pickerRowHorizontalPadding;
    if (!m_badge.isEmpty()) {
        painter.setFont(badgeFont());
        painter.setPen(statusColor(StatusTone::secondary, m_selected ? onSelection(pal) : pal));
        const int badge = badgeWidth();
        TextFit::drawLine(painter, this, QRect(right - badge, 0, badge, height()), Qt::AlignVCenter,
                          m_badge);
        right -= badge + pickerRowPartSpacing;
        painter.setFont(font());
    }
    painter.setPen(ink);
    TextFit::drawLine(painter, this, QRect(x, 0, qMax(0, right - x), height()), Qt::AlignVCenter,
                      text());
}

} // namespace Quorvel
