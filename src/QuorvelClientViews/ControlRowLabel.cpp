/*
 * Paints one action row's label in a single widget: the symbol icon centred in a fixed frame, the
 * one-line title, and for a switch a badge line under the title. setBadge stores the badge, makes
 * the only child widget, a spinner, the first time the badge turns busy, and repaints. sizeHint
 * measures the title once per font and caches it, and changeEvent clears that cache. The spinner's
 * place and the badge's text both come from badgeRect, so the two stay aligned.
 */
#include "QuorvelClientViews/ControlRowLabel.h"

#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/ReadableIconEngine.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/TextFit.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QEvent>
#include <QPainter>

namespace Quorvel {

namespace {

// The icon sits in a frame this wide, centred, so titles line up; then this much space.
constexpr int iconFrame = 22;
// Icon side, the badge's inner gap, the dot's diameter and the spinner's side, in pixels.
constexpr int rowIconSide = 16;
constexpr int iconSpacing = 10;
// Between the title and the badge, and between the badge's parts.
constexpr int titleSpacing = 2;
constexpr int rowBadgeSpacing = 4;
constexpr int rowDotDiameter = 7;
constexpr int rowSpinnerSide = 10;

} // namespace

ControlRowLabel::ControlRowLabel(const QString &symbol, const QString &title, bool hasBadge,
                                 QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_title(title),
      m_shownTitle(ShownText::oneLineShown(title)), m_hasBadge(hasBadge),
      m_badge(RemoteViewRules::badge(std::nullopt, false))
{
    // The caption style is applied first only to capture its font for the badge; the body style
    // applied after it is the widget's own font for the title and the metrics.
    applyTextStyle(this, TextStyle::caption);
    m_badgeFont = font();
    applyTextStyle(this, TextStyle::body);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ControlRowLabel::setBadge(const RemoteViewRules::Badge &badge)
{
    // An unchanged badge skips the repaint and the spinner work.
    if (badge == m_badge)
        return;
    m_badge = badge;
    // Only a row with a badge ever gets a spinner. It is made on the first busy badge and
    // afterwards only hidden or shown.
    const bool busy = m_hasBadge && badge.kind == RemoteViewRules::Badge::Kind::busy;
    if (busy && !m_spinner) {
        m_spinner = new BusyIndicator(rowSpinnerSide, this);
        placeSpinner();
    }
    if (m_spinner)
        m_spinner->setVisible(busy);
    update();
}

QSize ControlRowLabel::sizeHint() const
{
    // Measured again only after changeEvent resets the cache to -1.
    if (m_titleWidth < 0)
        m_titleWidth = fontMetrics().horizontalAdvance(m_shownTitle);
    const int titleWidth = m_titleWidth;
    int height = qMax(fontMetrics().height(), rowIconSide);
    // With a badge the height is the title line plus the gap plus the badge line, e.g. 17 + 2 + 14
    // = 33; otherwise the taller of the title line and the 16-pixel icon.
    if (m_hasBadge)
        height = fontMetrics().height() + titleSpacing + QFontMetrics(m_badgeFont).height();
    return {iconFrame + iconSpacing + titleWidth, height};
}

QSize ControlRowLabel::minimumSizeHint() const
{
    // The title may shrink to no width at all, but the height never shrinks.
    return {iconFrame + iconSpacing, sizeHint().height()};
}

QRect ControlRowLabel::badgeRect() const
{
    // The badge line starts under the title line, at the title's left edge, and runs to the
    // widget's right edge.
    const int top = fontMetrics().height() + titleSpacing;
    return {iconFrame + iconSpacing, top, width() - iconFrame - iconSpacing,
            QFontMetrics(m_badgeFont).height()};
}

void ControlRowLabel::placeSpinner()
{
    if (m_spinner) {
        const QRect badge = badgeRect();
        // Centred on the badge line: the centre's y minus half of the 10-pixel side.
        m_spinner->move(badge.left(), badge.center().y() - rowSpinnerSide / 2);
    }
}

void ControlRowLabel::resizeEvent(QResizeEvent *)
{
    // Keeps the spinner on the badge line after a resize.
    placeSpinner();
}

void ControlRowLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The next sizeHint measures the title again in the new font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_titleWidth = -1;
}

void ControlRowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A disabled row draws its title in the palette's disabled colours.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const int titleHeight = fontMetrics().height();
    // With a badge the icon is centred on the title line, e.g. (17 - 16) / 2 = 0; without one it
    // is centred in the whole height.
    const int iconTop = m_hasBadge ? (titleHeight - rowIconSide) / 2 : (height() - rowIconSide) / 2;
    // Fetched as drawn, so that it follows the icon theme and ink of the palette of the moment.
    const QPixmap icon = SymbolIcons::pixmap(m_symbol, rowIconSide);
    // A busy or unavailable (disabled) row's icon is faded as far as it still reads: at half
    // opacity a dark icon read at 2.98:1 on a light window.
    if (!isEnabled())
        painter.setOpacity(
            ReadableIconEngine::fadedOpacity(icon, palette().color(QPalette::Window)));
    // Horizontally centred in the frame: (22 - 16) / 2 = 3. qMax keeps the top at 0 when the title
    // line is shorter than the icon.
    painter.drawPixmap((iconFrame - rowIconSide) / 2, qMax(0, iconTop), icon);
    // Only the icon is faded; the text that follows draws at full opacity.
    painter.setOpacity(1.0);

    const int textLeft = iconFrame + iconSpacing;
    const int textWidth = width() - textLeft;
    painter.setPen(palette().color(group, QPalette::WindowText));
    const QRect titleRect(textLeft, m_hasBadge ? 0 : (height() - titleHeight) / 2, textWidth,
                          titleHeight);
    TextFit::drawLine(painter, this, titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_shownTitle);
    if (!m_hasBadge)
        return;

    const QRect badge = badgeRect();
    // By default the badge text leaves the spinner's width plus the gap, 10 + 4, whether or not a
    // spinner shows.
    int textStart = badge.left() + rowSpinnerSide + rowBadgeSpacing;
    if (m_badge.kind == RemoteViewRules::Badge::Kind::dot) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(statusColor(m_badge.tone, palette()));
        painter.drawEllipse(QRectF(badge.left(), badge.center().y() - rowDotDiameter / 2.0,
                                   rowDotDiameter, rowDotDiameter));
        // A dot badge starts its text after the dot instead, 7 + 4 pixels in.
        textStart = badge.left() + rowDotDiameter + rowBadgeSpacing;
    }
    // Only the dot takes the badge's tone; the badge's text is always in the secondary tone and
    // the caption font.
    painter.setFont(m_badgeFont);
    painter.setPen(statusColor(StatusTone::secondary, palette()));
    const QRect textRect(textStart, badge.top(), badge.right() - textStart, badge.height());
    TextFit::drawLine(painter, this, textRect, Qt::AlignLeft | Qt::AlignVCenter, m_badge.text);
}

} // namespace Quorvel
