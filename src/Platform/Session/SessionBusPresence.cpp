/*
 * Presents this copy on one D-Bus connection. The constructor builds the claim and the name watch
 * on the options' bus, and turns the exported service's calls into this object's own signals.
 * passOn forwards calls on that same bus. passOnElsewhere opens a named connection of its own to
 * the lock holder's bus, asks the daemon there which process owns the name, and forwards the calls
 * only when that process is the holder's. It closes that connection on every way out.
 */
#include "Platform/Session/SessionBusPresence.h"

#include "Platform/Session/ApplicationForwarder.h"
#include "Platform/Session/BusConnectionLimits.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Quorvel {

// m_claim and m_names read m_options, which works because m_options is declared before them and so
// is built first. An empty busAddress falls back to the session bus's address.
SessionBusPresence::SessionBusPresence(Options options, QObject *parent)
    : SessionPresence(parent), m_options(std::move(options)),
      m_claim(m_options.bus, m_options.busName, m_options.homeFolder,
              m_options.busAddress.isEmpty() ? InstanceClaim::sessionBusAddress()
                                             : m_options.busAddress),
      m_names(m_options.bus)
{
    // These connections are made before exportApplication can put the service on the bus, so every
    // call the service gets comes out as a signal.
    connect(&m_service, &ApplicationService::activated, this, &SessionPresence::activated);
    connect(&m_service, &ApplicationService::opened, this, &SessionPresence::opened);
    connect(&m_service, &ApplicationService::actionActivated, this,
            &SessionPresence::actionActivated);
    // With no connected bus, nothing is hooked up here, so busEnded can never be emitted for such
    // a copy.
    if (m_options.bus.isConnected()) {
        // A burst of calls while the loop is behind must not end what the connection reads.
        BusConnectionLimits::readWhateverWaits(m_options.bus);
        // libdbus tells of a connection's end with this signal of its own, which never crosses
        // the bus; QtDBus hands it on like any other.
        m_options.bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                              QStringLiteral("org.freedesktop.DBus.Local"),
                              QStringLiteral("Disconnected"), this, SLOT(disconnected()));
    }
}

// Reached only through the Disconnected signal connected in the constructor.
void SessionBusPresence::disconnected()
{
    emit busEnded();
}

SessionBusPresence::~SessionBusPresence() = default;

void SessionBusPresence::exportApplication()
{
    if (m_options.bus.isConnected()) {
        m_options.bus.registerObject(ApplicationService::objectPath(m_options.busName), &m_service,
                                     QDBusConnection::ExportAllSlots);
    }
}

bool SessionBusPresence::exportObject(const QString &path, QObject *object)
{
    // Signals are exported here as well as slots, while the application service gets its slots
    // only.
    return m_options.bus.registerObject(
        path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

void SessionBusPresence::passOn(const ApplicationCalls &calls, QObject *context,
                                std::function<void(bool)> done)
{
    // A new forwarder is made for each request, on this copy's own bus and name.
    ApplicationForwarder(m_options.bus, m_options.busName).send(calls, context, std::move(done));
}

void SessionBusPresence::passOnElsewhere(const HomeLock::Holder &holder,
                                         const ApplicationCalls &calls, QObject *context,
                                         std::function<void(PassedElsewhere)> done)
{
    // Its own connection, gone once the calls were answered: the running copy is reached on its
    // bus, whatever bus (if any) this copy has.
    const QString connectionName = QStringLiteral("quorvel-running-copy");
    // Every way out disconnects this name: right here when the connection fails, otherwise in
    // finish, so the next call finds the name free.
    QDBusConnection bus = QDBusConnection::connectToBus(holder.busAddress, connectionName);
    if (!bus.isConnected()) {
        // The message is taken before disconnectFromBus drops the connection it belongs to.
        const QString error = bus.lastError().message();
        QDBusConnection::disconnectFromBus(connectionName);
        done({Passed::busUnreachable, error});
        return;
    }
    // finish holds its own copy of done, so the reply handler and the forwarder both end the same
    // request. true maps to Passed::yes, false to Passed::notTaken.
    const auto finish = [connectionName, done](bool passed) {
        QDBusConnection::disconnectFromBus(connectionName);
        done({passed ? Passed::yes : Passed::notTaken, {}});
    };
    // Only the copy that holds the lock is handed anything.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    // The argument is the well-known name, so the daemon answers with the process of whichever
    // connection owns it on that bus.
    ask << m_options.busName;
    // The watcher and the handler both hang on context, so once context is gone no answer reaches
    // done.
    auto *owner = new QDBusPendingCallWatcher(bus.asyncCall(ask), context);
    QObject::connect(owner, &QDBusPendingCallWatcher::finished, context,
                     [bus, busName = m_options.busName, calls, context, finish,
                      pid = holder.pid](QDBusPendingCallWatcher *answer) {
                         answer->deleteLater();
                         // An error reply, such as one for a name without an owner, leaves the
                         // reply invalid.
                         const QDBusPendingReply<uint> ownerPid = *answer;
                         // Example: the holder's note says 4312 but the name's owner is 5120, so
                         // finish(false) runs, done gets notTaken, and nothing is sent.
                         if (!ownerPid.isValid() || qint64(ownerPid.value()) != pid) {
                             finish(false);
                             return;
                         }
                         // The captured bus keeps the connection usable for the forwarder, and
                         // finish disconnects it only after the forwarder reports.
                         ApplicationForwarder(bus, busName).send(calls, context, finish);
                     });
}

} // namespace Quorvel
