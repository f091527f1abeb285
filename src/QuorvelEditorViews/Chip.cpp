/*
 * Sizes and paints a sentence chip and opens its popover. Editable chips are padded, tinted accent
 * or orange and underlined with dashes; others are demi-bold text. The size hint is cached until
 * the label, warning or font changes. A click builds fresh content from the factory, and the
 * popover's closed signal clears the QPointer, so isShown follows the popover's life.
 */
#include "QuorvelEditorViews/Chip.h"

#include "QuorvelEditorViews/Popover.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/TextFit.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

namespace {

// Room around the words inside the tinted shape.
constexpr int chipHorizontalPadding = 4;
constexpr int chipVerticalPadding = 1;
// Below the shape, for the dashed underline.
constexpr int underlineRoom = 2;
constexpr qreal chipCornerRadius = 5;
constexpr qreal underlineWidth = 1.2;
// Dash pattern in points: drawn, skipped (Qt counts dashes in pen widths).
constexpr qreal dashOn = 3;
constexpr qreal dashOff = 2;
// Tints of the shape: the accent at 10%, orange at 12%.
constexpr qreal accentTint = 0.10;
constexpr qreal warningTint = 0.12;

// The tone's colour for the chip's words: readable on its tint, over the window or a field.
QColor inkOn(StatusTone tone, const QColor &fill, const QPalette &palette)
{
    return ReadablePalette::readableOn(
        statusColor(tone, palette),
        {ReadablePalette::shownOver(fill, palette.color(QPalette::Window)),
         ReadablePalette::shownOver(fill, palette.color(QPalette::Base))},
        ReadablePalette::textContrast);
}

} // namespace

Chip::Chip(const QString &label, bool editable, bool warning, QWidget *parent)
    : QAbstractButton(parent), m_editable(editable), m_warning(warning)
{
    setText(ShownText::withHiddenShown(label));
    setObjectName(QStringLiteral("chip"));
    setEnabled(true);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (editable)
        setToolTip(tr("Change this"));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &Chip::open);
}

void Chip::setLabel(const QString &label, bool warning)
{
    const QString shown = ShownText::withHiddenShown(label);
    // Skips the relayout when nothing changes, so rewriting an unchanged sentence costs nothing; a
    // change to the warning alone still repaints.
    if (shown == text() && warning == m_warning)
        return;
    m_warning = warning;
    setText(shown);
    // Drops the cached hint so the next sizeHint measures the new words; updateGeometry then has
    // the layout place them again.
    m_sizeHint = QSize();
    setAccessibleName(shown);
    updateGeometry();
    update();
}

QFont Chip::labelFont() const
{
    QFont font = this->font();
    if (!m_editable)
        font.setWeight(QFont::DemiBold);
    return font;
}

QSize Chip::sizeHint() const
{
    if (!m_sizeHint.isValid()) {
        const QFontMetrics metrics(labelFont());
        const int pad = m_editable ? chipHorizontalPadding : 0;
        // Words 60 px wide and 16 px high in an editable chip give 68 by 20: 60 + 2×4 across, 16 +
        // 2×1 + 2 of underline room down.
        m_sizeHint = QSize(metrics.horizontalAdvance(text()) + 2 * pad,
                           metrics.height() + 2 * chipVerticalPadding + underlineRoom);
    }
    return m_sizeHint;
}

QSize Chip::minimumSizeHint() const
{
    const int pad = m_editable ? chipHorizontalPadding : 0;
    // The floor is one ellipsis plus padding, capped at the full width so a label shorter than "…"
    // is never asked to grow.
    const int least = QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("…")) + 2 * pad;
    return {std::min(least, sizeHint().width()), sizeHint().height()};
}

void Chip::changeEvent(QEvent *event)
{
    // A new font changes every measure, so the cache is dropped here; label changes drop it in
    // setLabel.
    if (event->type() == QEvent::FontChange)
        m_sizeHint = QSize();
    QAbstractButton::changeEvent(event);
}

void Chip::open()
{
    // Refuses a second popover while one is open; a chip that is not editable or has no factory
    // never opens.
    if (!m_editable || !m_content || isShown())
        return;
    m_popover = new Popover(this, m_content(), m_popoverWidth);
    // The pointer is cleared before the signal, so listeners of shownChanged(false) already see
    // isShown false.
    connect(m_popover, &Popover::closed, this, [this] {
        m_popover = nullptr;
        update();
        emit shownChanged(false);
    });
    m_popover->showBy(Popover::Side::below);
    update();
    emit shownChanged(true);
}

void Chip::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    const QPalette &pal = palette();
    // Given less room than it asked for, the chip ends its words in "…".
    const int pad = m_editable ? chipHorizontalPadding : 0;
    // Non-editable chips draw only the words, centred above the underline room, with no shape and
    // no underline.
    if (!m_editable) {
        painter.setPen(pal.color(QPalette::WindowText));
        TextFit::drawLine(painter, this, rect().adjusted(0, 0, 0, -underlineRoom), Qt::AlignCenter,
                          text());
        return;
    }
    const StatusTone tone = m_warning ? StatusTone::orange : StatusTone::accent;
    const bool shown = isShown();
    const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, -underlineRoom);
    // While open, the chip takes the selection highlight; otherwise the tone's fill at low alpha.
    const QColor fill = shown ? pal.color(QPalette::Highlight)
                              : ReadablePalette::withAlpha(statusFill(tone, pal),
                                                           m_warning ? warningTint : accentTint);
    QPainterPath path;
    path.addRoundedRect(shape, chipCornerRadius, chipCornerRadius);
    painter.fillPath(path, fill);
    const QColor ink = shown ? pal.color(QPalette::HighlightedText) : inkOn(tone, fill, pal);
    painter.setPen(ink);
    TextFit::drawLine(painter, this, shape.toRect().adjusted(pad, 0, -pad, 0), Qt::AlignCenter,
                      text());
    if (!shown) {
        QPen pen(ink, underlineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dashes in pen widths, so dividing by 1.2 keeps dashes 3 points long and gaps 2
        // points.
        pen.setDashPattern({dashOn / underlineWidth, dashOff / underlineWidth});
        painter.setPen(pen);
        const qreal y = shape.bottom();
        // The underline runs inside the horizontal padding, along the shape's bottom edge, in the
        // room kept below it.
        painter.drawLine(QPointF(chipHorizontalPadding, y),
                         QPointF(width() - chipHorizontalPadding, y));
    }
}

} // namespace Quorvel
