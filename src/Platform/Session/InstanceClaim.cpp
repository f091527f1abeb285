/*
 * Decides whether this copy runs. It first asks its bus for the well-known name without queueing,
 * then takes the home lock in the data folder. A copy that loses the name returns secondary
 * without touching the lock. When the lock belongs to another copy or can't be taken, the name is
 * given back, so a bus never names a copy that does not run.
 */
#include "Platform/Session/InstanceClaim.h"

#include "Platform/Files/PrivateFile.h"
#include "Platform/Session/SessionLogging.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFileInfo>

namespace Quorvel {

InstanceClaim::InstanceClaim(QDBusConnection bus, QString busName, QString homeFolder,
                             QString busAddress)
    : m_bus(std::move(bus)), m_busName(std::move(busName)), m_busAddress(std::move(busAddress)),
      m_lock(std::move(homeFolder))
{}

InstanceClaim::~InstanceClaim() = default;

QString InstanceClaim::sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    // The socket is reported only when it exists, so a runtime folder without a bus gives an empty
    // address.
    if (!runtime.isEmpty() && QFileInfo::exists(socket))
        return QStringLiteral("unix:path=") + socket;
    return {};
}

InstanceClaim::Outcome InstanceClaim::claim()
{
    // Reset so that a repeated claim starts from nothing owned.
    m_ownsName = false;
    if (m_bus.isConnected()) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(m_busName,
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        // A request that fails is logged and counted as no name. The lock still decides, and with
        // a connected bus a held lock then ends in unavailable rather than secondary.
        if (!reply.isValid()) {
            qCWarning(lcInstance) << "Could not ask for" << m_busName << ":"
                                  << reply.error().message();
        } else if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            return Outcome::secondary;
        } else {
            m_ownsName = true;
        }
    }
    switch (m_lock.lock()) {
    case HomeLock::Outcome::held: {
        // A later copy on another bus finds this one through the note; on a bus where this copy
        // owns no name there is nothing to call.
        const HomeLock::Holder self{QCoreApplication::applicationPid(),
                                    m_ownsName ? m_busAddress : QString()};
        // A failed note is only logged: this copy still holds the lock and runs.
        if (const int failure = m_lock.writeHolder(self)) {
            qCWarning(lcInstance).noquote()
                << QStringLiteral("Couldn't leave word of this copy beside %1: %2; a copy started "
                                  "on another bus can't pass its request to this one")
                       .arg(m_lock.lockPath(), PrivateFile::errorText(failure));
        }
        // Without a bus the lock alone decides. With a bus but no name, the copy runs alone.
        return m_ownsName || !m_bus.isConnected() ? Outcome::primary : Outcome::unavailable;
    }
    case HomeLock::Outcome::heldElsewhere:
        if (m_ownsName) {
            // Given back so that copies on this bus hand their requests to no one rather than to a
            // copy that does not run.
            m_bus.interface()->unregisterService(m_busName);
            m_ownsName = false;
        }
        return Outcome::elsewhere;
    case HomeLock::Outcome::unavailable:
        if (m_ownsName) {
            m_bus.interface()->unregisterService(m_busName);
            m_ownsName = false;
        }
        return Outcome::lockUnavailable;
    }
    // Reached only for a value outside the enumerators handled above.
    return Outcome::unavailable;
}

void InstanceClaim::release()
{
    // The lock goes first: a copy that takes the name next must not find the lock still held.
    m_lock.unlock();
    if (m_ownsName)
        m_bus.interface()->unregisterService(m_busName);
    m_ownsName = false;
}

} // namespace Quorvel
