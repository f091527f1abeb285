#include "Platform/Session/SecretServicePresence.h"

#include <QDBusConnectionInterface>

namespace Quorvel {

bool SecretServicePresence::offeredOn(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(serviceName).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(serviceName);
}

} // namespace Quorvel
