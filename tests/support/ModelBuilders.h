#pragma once

#include "QuorvelCore/Model/Action.h"

#include <QString>

#include <optional>

// Model values for tests, made by naming what differs from the plain case: a field the model gains
// is then set in one place, here, not in every test that makes one.
namespace Quorvel::TestModel {

// What an action has beyond its kind and target; each left out is absent.
struct ActionParts {
    std::optional<double> timeout = std::nullopt;
    std::optional<QString> control = std::nullopt;
    std::optional<QString> value = std::nullopt;
};

// An action of kind on target, with the parts named: actionOf(kind, target, {.timeout = 5}).
inline Action actionOf(Action::Kind kind, const QString &target, const ActionParts &parts = {})
{
    Action action;
    action.type = kind;
    action.target = target;
    action.timeout = parts.timeout;
    action.control = parts.control;
    action.value = parts.value;
    return action;
}

// A shell command, the action most tests run.
inline Action shellAction(const QString &command, const ActionParts &parts = {})
{
    return actionOf(Action::Kind::shell, command, parts);
}

} // namespace Quorvel::TestModel
