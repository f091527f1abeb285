#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Quorvel {

// Tells when a program takes its well-known name on the desktop's message bus: how a copy that
// started the login agent learns that the agent is up. Nothing is waited for.
class BusNameWatch {
public:
    virtual ~BusNameWatch() = default;

    // Calls `owned` once the name has an owner: from the event loop, whether it had one when asked
    // or got one later. Never after `context` is gone, which also ends the watch; a name that
    // never gets an owner never answers, so the caller keeps its own deadline.
    virtual void whenOwned(const QString &name, QObject *context, std::function<void()> owned) = 0;
};

} // namespace Quorvel
