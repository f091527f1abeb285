#include "QuorvelClientViews/ControlRow.h"

#include "QuorvelClientViews/ControlRowLabel.h"
#include "QuorvelClientViews/RemoteViewRules.h"
#include "QuorvelWidgets/ElidedLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <utility>

namespace Quorvel {

namespace {

// Room around a button row's label inside the button. The other rows keep the same room at
// their sides, so that every row's icon and title start at one place.
constexpr int buttonPaddingX = 4;
constexpr int buttonPaddingY = 2;

QString symbolOf(const Control &control)
{
    return control.icon.value_or(QStringLiteral("circle"));
}

} // namespace

ControlRow::ControlRow(const Control &control, ActionParts parts, QWidget *parent)
    : QWidget(parent), m_control(control), m_parts(std::move(parts))
{
    auto *layout = new QHBoxLayout(this);
    if (control.type == ControlType::button)
        layout->setContentsMargins(0, 0, 0, 0);
    else
        layout->setContentsMargins(buttonPaddingX, 0, buttonPaddingX, 0);
    switch (control.type) {
    case ControlType::button: {
        // The whole row is the button; its label is drawn by child widgets so the title stays
        // plain text (a button's own text would read "&" as a shortcut marker).
        m_button = new QPushButton(this);
        m_button->setFlat(true);
        auto *inside = new QHBoxLayout(m_button);
        inside->setContentsMargins(buttonPaddingX, buttonPaddingY, buttonPaddingX, buttonPaddingY);
        inside->addWidget(makeLabel(m_button));
        m_button->setAccessibleName(control.title);
        layout->addWidget(m_button);
        connect(m_button, &QPushButton::clicked, this, [this] {
            if (m_parts.requests)
                m_parts.requests->runControl(m_control, std::nullopt);
        });
        break;
    }
    case ControlType::toggle:
        layout->addWidget(makeLabel(this), 1);
        m_switch = new QCheckBox(this);
        m_switch->setAccessibleName(control.title);
        layout->addWidget(m_switch);
        connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
            if (m_parts.requests)
                m_parts.requests->runControl(m_control, on);
            // The host decides the position: show its report again until it sends a new one.
            refresh();
        });
        break;
    case ControlType::metric:
        layout->addWidget(makeLabel(this), 1);
        m_readout =
            new ElidedLabel({}, TextStyle::callout, StatusTone::secondary, Qt::ElideRight, this);
        m_readout->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(m_readout);
        break;
    }
    refresh();
}

void ControlRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_readout)
        return;
    // A long value gives way before the title does: it has the room the whole title leaves, and
    // half the row when the title is long too, and ends in "…" where that is short.
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right() - layout()->spacing();
    m_readout->setMaximumWidth(qMax(room - m_label->sizeHint().width(), room / 2));
}

ControlRowLabel *ControlRow::makeLabel(QWidget *parent)
{
    m_label = new ControlRowLabel(symbolOf(m_control), m_control.title,
                                  m_control.type == ControlType::toggle, parent);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return m_label;
}

void ControlRow::refresh()
{
    if (!m_parts.states) {
        return;
    }
    const std::optional<ControlState> state = m_parts.states->state(m_control.id);
    const bool busy = RemoteViewRules::isBusy(
        state, m_parts.marks && m_parts.marks->pendingControls().contains(m_control.id));
    if (m_button) {
        m_button->setEnabled(!busy);
    }
    if (m_switch) {
        m_switch->setChecked(state && state->isOn.value_or(false));
        m_switch->setEnabled(!busy);
        m_label->setBadge(RemoteViewRules::badge(state, busy));
    }
    if (m_readout) {
        m_readout->setText(RemoteViewRules::readoutText(state));
    }
}

QString ControlRow::readout() const
{
    return m_readout ? m_readout->text() : QString();
}

QString ControlRow::title() const
{
    return m_label->title();
}

QString ControlRow::badgeText() const
{
    return m_control.type == ControlType::toggle ? m_label->badge().text : QString();
}

QString ControlRow::iconSymbol() const
{
    return symbolOf(m_control);
}

} // namespace Quorvel
