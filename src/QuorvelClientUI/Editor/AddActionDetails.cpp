/*
 * Holds what the user has entered in the add-action sheet and turns it into a draft control.
 * Setters store one field and signal changed. canContinue says whether the chosen intent has
 * enough to build from, and draft builds the control with the ActionMakers functions, using ids
 * that none of the existing controls takes. The catalog is fetched from the client on each call,
 * so drafts follow the host's latest catalog.
 */
#include "QuorvelClientUI/Editor/AddActionDetails.h"

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AddActionRules.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelCore/ObservedField.h"

namespace Quorvel {

namespace {

// How often a readout of a typed command refreshes.
constexpr double customValueInterval = 30.0;

} // namespace

AddActionDetails::AddActionDetails(const DeckEditorClient &client,
                                   const std::vector<Control> &existing, QObject *parent)
    : QObject(parent), m_client(client), m_existing(existing)
{}

QSet<QString> AddActionDetails::usedIDs() const
{
    // Worked out from the existing controls on every call.
    return AddActionRules::usedIDs(m_existing);
}

void AddActionDetails::setApp(const QString &app)
{
    // Returning on an unchanged app keeps a quit shortcut the user picked from being replaced by a
    // fresh guess.
    if (app == m_app)
        return;
    m_app = app;
    const std::optional<HostCatalog> catalog = m_client.catalog();
    // With no catalog there are no shortcuts to search, so no quit shortcut is set and the switch
    // falls back to the quit script.
    m_quitShortcut = Quorvel::quitShortcut(app, catalog ? catalog->shortcuts : QStringList());
    emit changed();
}

void AddActionDetails::setQuitShortcut(const std::optional<QString> &shortcut)
{
    assignObserved(this, m_quitShortcut, shortcut, &AddActionDetails::changed);
}

void AddActionDetails::setShortcut(const QString &shortcut)
{
    assignObserved(this, m_shortcut, shortcut, &AddActionDetails::changed);
}

std::optional<QString> AddActionDetails::shortcutBadge(const QString &shortcut) const
{
    for (const Control &control : m_existing) {
        // Only the three action slots are searched, not the status check; the first control that
        // uses the shortcut names the badge.
        for (const HeapOptional<Action> *slot :
             {&control.action, &control.onAction, &control.offAction}) {
            if (*slot && (*slot)->type == Action::Kind::shortcut && (*slot)->target == shortcut)
                return tr("Used by %1").arg(control.title);
        }
    }
    return std::nullopt;
}

void AddActionDetails::setCommandKind(Action::Kind kind)
{
    assignObserved(this, m_commandKind, kind, &AddActionDetails::changed);
}

void AddActionDetails::setCommand(const QString &command)
{
    assignObserved(this, m_command, command, &AddActionDetails::changed);
}

void AddActionDetails::setValuePreset(const std::optional<ValuePreset> &preset)
{
    assignObserved(this, m_valuePreset, preset, &AddActionDetails::changed);
}

void AddActionDetails::setCustomValue(const QString &command)
{
    assignObserved(this, m_customValue, command, &AddActionDetails::changed);
}

void AddActionDetails::setControlApp(const QString &app)
{
    assignObserved(this, m_controlApp, app, &AddActionDetails::changed);
}

void AddActionDetails::setControlItem(const QString &item)
{
    assignObserved(this, m_controlItem, item, &AddActionDetails::changed);
}

std::optional<Control> AddActionDetails::appControlDraft() const
{
    const std::optional<HostCatalog> catalog = m_client.catalog();
    // With no catalog there are no offered controls to draft from.
    if (!catalog)
        return std::nullopt;
    for (const HostCatalog::AppControls &provider : catalog->appControls) {
        // The first provider for the app decides: if it lacks the item, the search stops rather
        // than trying a later provider with the same app.
        if (provider.app != m_controlApp)
            continue;
        const std::optional<HostCatalog::AppControls::Item> item = provider.item(m_controlItem);
        if (!item)
            return std::nullopt;
        // Gives none when the item's kind has no control type.
        return controlFromAppOffer(*item, provider.app, usedIDs());
    }
    return std::nullopt;
}

bool AddActionDetails::canContinue(Intent intent) const
{
    switch (intent) {
    case Intent::appSwitch:
        return !m_app.isEmpty();
    case Intent::appControl:
        return appControlDraft().has_value();
    case Intent::shortcut:
        return !m_shortcut.isEmpty();
    case Intent::command:
        // A command of only whitespace cannot continue.
        return !m_command.trimmed().isEmpty();
    case Intent::value:
        // A chosen preset is enough even when the custom text is empty.
        return m_valuePreset || !AddActionRules::trimSpacesAndTabs(m_customValue).isEmpty();
    }
    return false;
}

std::optional<Control> AddActionDetails::draft(Intent intent) const
{
    // Every builder below runs only after this check, so none is given an empty app, shortcut or
    // command.
    if (!canContinue(intent))
        return std::nullopt;
    const QSet<QString> used = usedIDs();
    switch (intent) {
    case Intent::appSwitch:
        return appSwitchControl(m_app, m_quitShortcut, used);
    case Intent::appControl:
        return appControlDraft();
    case Intent::shortcut:
        return shortcutButtonControl(m_shortcut, used);
    case Intent::command:
        return commandControl(m_commandKind, m_command, used);
    case Intent::value:
        // A typed command refreshes every 30 s; a preset brings its own interval.
        return presetReadoutControl(m_valuePreset, m_customValue, used, customValueInterval);
    }
    return std::nullopt;
}

} // namespace Quorvel
