/*
 * Sends one action or status check at a time to the host through DeckEditorClient and keeps the
 * busy flag and the last outcome for views that listen to changed. run checks mayTry, marks the
 * object busy, and hands the client a callback that clears busy, stores the outcome and emits
 * changed then finished. clearResult drops a stored outcome. The static target and isFilledIn
 * choose and vet what may be sent and need no instance.
 */
#include "QuorvelClientUI/Editor/ActionTry.h"

#include "QuorvelClientUI/Editor/ActionEditing.h"
#include "QuorvelClientUI/Editor/CheckEditing.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"

namespace Quorvel {

std::optional<ActionTry::Target> ActionTry::target(const Control &control, Part part)
{
    // Works on each optional-like part of the control, putting the present value into the variant
    // alternative that matches its type.
    const auto wrap = [](const auto &value) -> std::optional<Target> {
        if (!value)
            return std::nullopt;
        return Target(*value);
    };
    switch (part) {
    case Part::action:
        return wrap(control.action);
    case Part::onAction:
        return wrap(control.onAction);
    case Part::offAction:
        return wrap(control.offAction);
    case Part::statusCheck:
        return wrap(control.statusCheck);
    }
    // Reached only for a Part value outside the listed cases.
    return std::nullopt;
}

bool ActionTry::isFilledIn(const Target &target)
{
    if (const auto *action = std::get_if<Action>(&target))
        return ActionEditing::canTry(*action);
    // Anything that is not an Action is the StatusCheck alternative, so std::get cannot throw
    // here.
    return CheckEditing::canCheck(std::get<StatusCheck>(target));
}

ActionTry::ActionTry(DeckEditorClient &client, QObject *parent) : QObject(parent), m_client(client)
{}

bool ActionTry::mayTry(const std::optional<Target> &target) const
{
    // The local checks run before the client is asked whether this device may edit.
    return !m_busy && target && isFilledIn(*target) && m_client.canEditDeck();
}

void ActionTry::clearResult()
{
    if (!m_result)
        return;
    // Signals only when a result was held, so a second clear emits nothing.
    m_result.reset();
    emit changed();
}

bool ActionTry::run(const std::optional<Target> &target)
{
    if (!mayTry(target))
        return false;
    m_busy = true;
    // Emitted before the request so views show the try as under way while it waits.
    emit changed();
    // This object is the request's context: an answer after it is gone goes nowhere.
    const auto done = [this](const ClientTestOutcome &outcome) {
        // State is updated before either signal, so handlers of changed or finished see the new
        // result and may start another try at once.
        m_busy = false;
        m_result = outcome;
        emit changed();
        emit finished();
    };
    // mayTry has confirmed the target is present, so dereferencing it is valid.
    if (const auto *action = std::get_if<Action>(&*target))
        m_client.test(*action, this, done);
    else
        m_client.check(std::get<StatusCheck>(*target), this, done);
    return true;
}

} // namespace Quorvel
