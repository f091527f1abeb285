/*
 * Reaches the connection library's DBusConnection beneath a QDBusConnection through its internal
 * pointer, and sets or reads the library's own limits on it; without a live connection nothing is
 * touched.
 */
#include "Platform/Session/BusConnectionLimits.h"

#include <dbus/dbus.h>

#include <limits>

namespace Quorvel {

namespace {

// The library's connection under QtDBus's, while QtDBus holds it.
DBusConnection *connectionOf(const QDBusConnection &bus)
{
    // Only while connected does the internal pointer stand for a live DBusConnection; otherwise
    // null.
    return bus.isConnected() ? static_cast<DBusConnection *>(bus.internalPointer()) : nullptr;
}

} // namespace

bool BusConnectionLimits::readWhateverWaits(const QDBusConnection &bus)
{
    DBusConnection *connection = connectionOf(bus);
    if (!connection)
        return false;
    // The largest long for both limits: bytes and file descriptors read can never reach a limit
    // that would stop the reading.
    dbus_connection_set_max_received_size(connection, std::numeric_limits<long>::max());
    dbus_connection_set_max_received_unix_fds(connection, std::numeric_limits<long>::max());
    return true;
}

qint64 BusConnectionLimits::unsentBytes(const QDBusConnection &bus)
{
    DBusConnection *connection = connectionOf(bus);
    return connection ? qint64(dbus_connection_get_outgoing_size(connection)) : 0;
}

} // namespace Quorvel
