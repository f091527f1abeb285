/*
 * Passes a start-at-login change to the agent's unit and only logs a failure; `done` runs after
 * the unit has answered, whether or not the change succeeded.
 */
#include "Quorvel/LoginItem.h"

#include "Platform/Session/LoginAgentUnit.h"
#include "Quorvel/AppLogging.h"

namespace Quorvel {

void setStartsAtLogin(const LoginAgentUnit &unit, bool on, QObject *context,
                      std::function<void()> done)
{
    unit.setRegistered(on, context, [on, done = std::move(done)](const QString &error) {
        if (!error.isEmpty()) {
            qCCritical(lcAppLoginItem).noquote()
                << QStringLiteral("Couldn't %1 start at login: %2")
                       .arg(on ? QStringLiteral("turn on") : QStringLiteral("turn off"), error);
        }
        // This runs on failure too, so callers can always read the status again.
        done();
    });
}

} // namespace Quorvel
