/*
 * A row widget showing a switch's live state. It asks RemoteViewRules::badge for a Badge value and
 * shows either a spinner or a tinted dot beside the badge's text. The constructor starts from the
 * badge for no state and not busy. setState redraws only when the computed badge differs from the
 * one already shown.
 */
#include "QuorvelClientViews/StatusBadge.h"

#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/StatusDot.h"

#include <QHBoxLayout>

namespace Quorvel {

namespace {

constexpr int badgeDotSpacing = 4;
constexpr int badgeDotDiameter = 7;
// The spinner's side: the small control size.
constexpr int badgeSpinnerSide = 10;

} // namespace

StatusBadge::StatusBadge(QWidget *parent)
    : QWidget(parent), m_badge(RemoteViewRules::badge(std::nullopt, false)),
      m_spinner(new BusyIndicator(badgeSpinnerSide, this)),
      m_dot(new StatusDot(badgeDotDiameter, this)),
      m_text(new PlainLabel({}, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(badgeDotSpacing);
    layout->addWidget(m_spinner);
    layout->addWidget(m_dot);
    // The text takes the stretch, so the spinner and dot keep their own size at the left.
    layout->addWidget(m_text, 1);
    apply();
}

void StatusBadge::setState(const std::optional<ControlState> &state, bool busy)
{
    const RemoteViewRules::Badge badge = RemoteViewRules::badge(state, busy);
    if (badge != m_badge) {
        m_badge = badge;
        apply();
    }
}

QString StatusBadge::text() const
{
    return m_text->text();
}

// The spinner and dot take turns in one place. The dot's tone is set even while it is hidden, so
// it is already right when busy ends.
void StatusBadge::apply()
{
    const bool busy = m_badge.kind == RemoteViewRules::Badge::Kind::busy;
    m_spinner->setVisible(busy);
    m_dot->setVisible(!busy);
    m_dot->setTone(m_badge.tone);
    m_text->setText(m_badge.text);
}

} // namespace Quorvel
