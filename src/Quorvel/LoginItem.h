#pragma once

#include <functional>

class QObject;

namespace Quorvel {

class LoginAgentUnit;

// Turns start at login on (registers and enables the agent's unit) or off, without waiting for
// systemd; `done` follows once it answered, never after `context` is gone. A failure is logged and
// goes no further: callers read the status again and show what systemd says.
void setStartsAtLogin(const LoginAgentUnit &unit, bool on, QObject *context,
                      std::function<void()> done);

} // namespace Quorvel
