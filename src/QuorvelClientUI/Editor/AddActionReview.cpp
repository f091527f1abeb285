/*
 * Holds the review step: a draft control plus the user's name, icon and switch choices, from which
 * finishedControl builds the control anew on each call. The description, the try buttons, the try
 * targets and canAdd are all derived from that build, so they follow each setter at once. Tries
 * run through one ActionTry, a child of the review, whose changes are forwarded as the review's
 * changed. Until enter gives it a draft, the review's queries return none, empty or false.
 */
#include "QuorvelClientUI/Editor/AddActionReview.h"

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/ActionWording.h"
#include "QuorvelClientUI/Editor/AddActionRules.h"
#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/ControlDescription.h"
#include "QuorvelClientUI/Editor/ControlID.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "QuorvelCore/ObservedField.h"

#include <algorithm>

namespace Quorvel {

// The try is parented to the review, so it is deleted with it.
AddActionReview::AddActionReview(DeckEditorClient &client, const std::vector<Control> &existing,
                                 QObject *parent)
    : QObject(parent), m_client(client), m_existing(existing), m_try(new ActionTry(client, this))
{
    connect(m_try, &ActionTry::changed, this, &AddActionReview::changed);
}

// Resets every choice, so a new draft inherits neither the last one's switch nor its try. The off
// shortcut defaults to the catalog's first shortcut, or stays empty with no catalog or no
// shortcuts.
void AddActionReview::enter(const Control &control)
{
    m_draft = control;
    m_name = control.title;
    m_icon = control.icon.value_or(QString());
    m_makeSwitch = false;
    const std::optional<HostCatalog> catalog = m_client.catalog();
    m_offShortcut =
        catalog && !catalog->shortcuts.isEmpty() ? catalog->shortcuts.first() : QString();
    m_switchStatusApp.clear();
    m_try->clearResult();
    emit changed();
}

void AddActionReview::setName(const QString &name)
{
    assignObserved(this, m_name, name, &AddActionReview::changed);
}

void AddActionReview::setIcon(const QString &icon)
{
    assignObserved(this, m_icon, icon, &AddActionReview::changed);
}

void AddActionReview::setMakeSwitch(bool on)
{
    assignObserved(this, m_makeSwitch, on, &AddActionReview::changed);
}

void AddActionReview::setOffShortcut(const QString &shortcut)
{
    assignObserved(this, m_offShortcut, shortcut, &AddActionReview::changed);
}

void AddActionReview::setSwitchStatusApp(const QString &app)
{
    assignObserved(this, m_switchStatusApp, app, &AddActionReview::changed);
}

// A name made only of spaces and tabs counts as empty. Switch settings block adding only while the
// draft offers a switch: an off shortcut and a status app are then both required. A makeSwitch
// left on for any other draft does not block.
bool AddActionReview::canAdd() const
{
    if (!m_draft || AddActionRules::trimSpacesAndTabs(m_name).isEmpty())
        return false;
    return !(m_makeSwitch && offersSwitch() &&
             (m_offShortcut.isEmpty() || m_switchStatusApp.isEmpty()));
}

bool AddActionReview::offersSwitch() const
{
    return m_draft && m_draft->type == ControlType::button && m_draft->action &&
           m_draft->action->type == Action::Kind::shortcut;
}

// Made a switch, the button's action becomes the on action, the off action runs the off shortcut,
// and the state shows whether the status app's process is running.
std::optional<Control> AddActionReview::finishedControl() const
{
    if (!m_draft)
        return std::nullopt;
    Control control = *m_draft;
    if (m_makeSwitch && m_draft->type == ControlType::button && m_draft->action) {
        control.type = ControlType::toggle;
        control.onAction = m_draft->action;
        control.offAction = plainAction(Action::Kind::shortcut, m_offShortcut);
        control.action.reset();
        control.statusCheck = StatusCheck{StatusCheck::Kind::processRunning, m_switchStatusApp,
                                          std::nullopt, std::nullopt};
    }
    control.title = m_name;
    control.icon = m_icon.isEmpty() ? std::nullopt : std::optional<QString>(m_icon);
    // The draft's id is kept only when it is non-empty, unused, and starts with neither "command"
    // nor "value". Otherwise a new id is made from the name, else from the old id, else from
    // "control", and kept clear of the used ids. Example: a draft id already held by an existing
    // action is replaced by one made from the name.
    const QSet<QString> used = AddActionRules::usedIDs(m_existing);
    const QString &id = m_draft->id;
    const bool keepsID = !id.isEmpty() && !used.contains(id) &&
                         !id.startsWith(QLatin1String("command")) &&
                         !id.startsWith(QLatin1String("value"));
    if (!keepsID) {
        const QString base = !m_name.isEmpty() ? m_name
                             : !id.isEmpty()   ? id
                                               : QStringLiteral("control");
        control.id = makeControlID(base, used);
    }
    return control;
}

// Empty while there is no draft.
QString AddActionReview::description() const
{
    const std::optional<Control> control = finishedControl();
    return control ? describe(*control, m_client.catalog(), m_client.hostInfo()) : QString();
}

// The buttons follow the finished type, so turning on the switch changes one "Try It" into two
// buttons: one turns it on, the other turns it off.
QList<AddActionReview::TryButton> AddActionReview::tryButtons() const
{
    const std::optional<Control> control = finishedControl();
    if (!control)
        return {};
    switch (control->type) {
    case ControlType::button:
        return {{tr("Try It on %1").arg(m_client.hostName()), ActionTry::Part::action}};
    case ControlType::toggle:
        return {{tr("Try Turning On"), ActionTry::Part::onAction},
                {tr("Try Turning Off"), ActionTry::Part::offAction}};
    case ControlType::metric:
        return {{tr("Check the Value"), ActionTry::Part::statusCheck}};
    }
    return {};
}

std::optional<ActionTry::Target> AddActionReview::tryTarget(ActionTry::Part part) const
{
    const std::optional<Control> control = finishedControl();
    return control ? ActionTry::target(*control, part) : std::nullopt;
}

// A part the finished control lacks gives a null target, which is handed to mayTry as it is.
bool AddActionReview::canTry() const
{
    const QList<TryButton> buttons = tryButtons();
    return std::any_of(buttons.cbegin(), buttons.cend(), [this](const TryButton &button) {
        return m_try->mayTry(tryTarget(button.part));
    });
}

void AddActionReview::tryPart(ActionTry::Part part)
{
    m_try->run(tryTarget(part));
}

// The hint shows for a failed outcome and for an action outcome that reports not ok; any other
// result, or none, gives an empty string.
QString AddActionReview::failureHint() const
{
    const std::optional<ClientTestOutcome> &outcome = result();
    if (!outcome)
        return {};
    const bool failed = outcome->kind() == ClientTestOutcome::Kind::failed ||
                        (outcome->kind() == ClientTestOutcome::Kind::action && !outcome->ok());
    return failed ? tr("You can still add it and fix it on %1 later.").arg(m_client.hostName())
                  : QString();
}

// First match wins: the app control's phrase, then the target of the on action (for a switch) or
// of the action, then the title of a preset the status command matches; otherwise none.
std::optional<QString> AddActionReview::pickedSummary() const
{
    if (!m_draft)
        return std::nullopt;
    if (const auto binding = appControlBinding(*m_draft))
        return appControlPhrase(binding->app, binding->control, m_client.catalog());
    const std::optional<Action> &action = m_draft->onAction ? m_draft->onAction : m_draft->action;
    if (action && !action->target.isEmpty())
        return action->target;
    if (m_draft->statusCheck) {
        if (const auto preset = ValuePreset::fromCommand(m_draft->statusCheck->target))
            return preset->title();
    }
    return std::nullopt;
}

} // namespace Quorvel
