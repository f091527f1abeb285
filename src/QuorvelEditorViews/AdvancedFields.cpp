/*
 * Reads and writes an action's time-out and check interval. The time-out is spread over the
 * control's optional action, on action and off action, and the interval lives on its optional
 * status check. The getter returns the first time-out set, in that order, and the setter writes
 * one value to every action present.
 */
#include "QuorvelEditorViews/AdvancedFields.h"

namespace Quorvel {

std::optional<double> AdvancedFields::giveUpTime(const Control &control)
{
    for (const HeapOptional<Action> *action :
         {&control.action, &control.onAction, &control.offAction}) {
        if (*action && (*action)->timeout)
            return (*action)->timeout;
    }
    return std::nullopt;
}

void AdvancedFields::setGiveUpTime(Control &control, std::optional<double> seconds)
{
    // Example: 0 or -5 become none, so every action loses its time-out.
    const std::optional<double> stored = seconds && *seconds > 0 ? seconds : std::nullopt;
    for (HeapOptional<Action> *action : {&control.action, &control.onAction, &control.offAction}) {
        if (*action)
            (*action)->timeout = stored;
    }
}

std::optional<double> AdvancedFields::checkInterval(const Control &control)
{
    return control.statusCheck ? control.statusCheck->interval : std::nullopt;
}

void AdvancedFields::setCheckInterval(Control &control, std::optional<double> seconds)
{
    // Without a status check the value is dropped and checkInterval keeps returning none.
    if (control.statusCheck)
        control.statusCheck->interval = seconds;
}

} // namespace Quorvel
