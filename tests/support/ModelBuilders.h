#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"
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

// A host as the search lists it, named name, where nothing listens: for views and tests that only
// list it or ask for its code.
inline DiscoveredHost listedHost(const QString &name)
{
    DiscoveredHost host;
    host.name = name;
    host.id = name + QStringLiteral("._quorvel._tcp.local.");
    host.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), 1};
    host.protocolVersion = 2;
    return host;
}

// A host named "Studio" with its id, where nothing listens: for tests that only watch a model
// start connecting to it (asking for its code, the keyring's answers).
inline DiscoveredHost unreachableStudio()
{
    DiscoveredHost host;
    host.name = QStringLiteral("Studio");
    host.id = QStringLiteral("Studio._quorvel._tcp.local.");
    host.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), 9};
    host.protocolVersion = 2;
    host.hostID = QStringLiteral("5A0C4E1B-1D0E-4A55-9A51-7C1B0E4C2F11");
    return host;
}

} // namespace Quorvel::TestModel
