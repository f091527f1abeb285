/*
 * Builds one row for a control: an icon, the title on one line, then a dot and a detail label.
 * setState shows at most one of the dot and the label, as HostViewRules::rowIndicator decides, and
 * only when the answer differs from the one kept in m_indicator.
 */
#include "QuorvelHostViews/HostControlRow.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/StatusDot.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QHBoxLayout>

namespace Quorvel {

namespace {

// The state dot's diameter.
constexpr int dotDiameter = 8;

} // namespace

HostControlRow::HostControlRow(const Control &control, QWidget *parent)
    : QWidget(parent), m_control(control),
      m_title(new PlainLabel(ShownText::oneLineShown(control.title), TextStyle::callout,
                             StatusTone::none, this)),
      m_dot(new StatusDot(dotDiameter, this)),
      m_detail(new PlainLabel({}, TextStyle::callout, StatusTone::secondary, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The icon's side is the title font's line height, so it grows with the font; a control
    // without an icon gets the circle symbol.
    const int side = m_title->fontMetrics().height();
    auto *icon = new SymbolPicture(control.icon.value_or(QStringLiteral("circle")), side, this);
    icon->setAccessibleName(control.icon.value_or(QStringLiteral("circle")));
    layout->addWidget(icon);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_dot);
    layout->addWidget(m_detail);
    // Seeds m_indicator with text kind, no tone and no text, which no answer equals. The first
    // setState therefore always applies; a button's answer is the default indicator, which would
    // otherwise match and leave both the dot and the detail visible.
    m_indicator.kind = HostViewRules::RowIndicator::Kind::text;
    setState(std::nullopt);
}

QString HostControlRow::title() const
{
    return m_title->text();
}

void HostControlRow::setState(const std::optional<ControlState> &state)
{
    const HostViewRules::RowIndicator indicator = HostViewRules::rowIndicator(m_control, state);
    if (indicator == m_indicator) {
        return;
    }
    m_indicator = indicator;
    m_dot->setVisible(indicator.kind == HostViewRules::RowIndicator::Kind::dot);
    m_dot->setTone(indicator.tone);
    m_detail->setVisible(indicator.kind == HostViewRules::RowIndicator::Kind::text);
    m_detail->setText(indicator.text);
}

} // namespace Quorvel
