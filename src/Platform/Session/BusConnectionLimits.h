#pragma once

#include <QDBusConnection>
#include <QtGlobal>

namespace Quorvel {

// The connection library's own limits on a bus connection, which QtDBus does not pass on: this
// reaches them through the connection QtDBus wraps.
class BusConnectionLimits {
public:
    // Lets the connection read on, however much it has read that waits for the program's loop.
    // The library stops reading a connection while the messages read from it and still alive
    // hold more than its limit (63 MiB unless set), and reads on once some are let go. But
    // QtDBus lets each call and signal go on the thread of the object it was for, and the
    // library's word to read again, given on that thread, never reaches the socket QtDBus
    // watches on its own (Qt warns "Socket notifiers cannot be enabled or disabled from another
    // thread"): from then on the connection reads nothing, for good. Any program on the bus could
    // bring that about with a burst of large calls while the loop is behind. False without a
    // connection.
    static bool readWhateverWaits(const QDBusConnection &bus);
    // The bytes of messages sent on the connection that the daemon hasn't taken yet; 0 without
    // a connection.
    static qint64 unsentBytes(const QDBusConnection &bus);
};

} // namespace Quorvel
