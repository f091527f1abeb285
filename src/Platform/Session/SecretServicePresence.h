#pragma once

#include <QDBusConnection>
#include <QString>

namespace Quorvel {

// Whether the desktop offers a Secret Service (a keyring) on a session bus: one runs there, or
// the bus can start one. A minimal window-manager session may have none at all, and then every
// keyring request fails however often it is tried.
class SecretServicePresence {
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.secrets");

    // Asks the bus itself, which answers at once; false without a bus.
    static bool offeredOn(const QDBusConnection &bus);
};

} // namespace Quorvel
