/*
 * Owns a LocalNetworkMonitor for the host's service type and id between start and stop, and turns
 * its reports into status and recheck actions. Both monitor signals are posted again to this
 * object as queued calls, so the handling runs on a later turn of the event loop, not inside the
 * monitor's emit. A recheck either restarts the server with the current pairing token or
 * advertises again, chosen by recheckStep from the attempt number and the count of authenticated
 * clients.
 */
#include "QuorvelHostKit/Service/HostLocalNetwork.h"

#include "QuorvelCore/Link/HostServer.h"
#include "QuorvelCore/Model/ServiceType.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostDoor.h"
#include "QuorvelHostKit/Service/HostPairingCode.h"
#include "QuorvelHostKit/Service/RecheckStep.h"

namespace Quorvel {

HostLocalNetwork::HostLocalNetwork(Parts parts, QObject *parent) : QObject(parent), m_parts(parts)
{}

HostLocalNetwork::~HostLocalNetwork() = default;

void HostLocalNetwork::start()
{
    m_monitor = std::make_unique<LocalNetworkMonitor>(m_parts.discovery, serviceType,
                                                      m_parts.hostID, m_parts.timings);
    connect(m_monitor.get(), &LocalNetworkMonitor::statusChanged, this,
            [this](LocalNetworkMonitor::Status status) {
                QMetaObject::invokeMethod(
                    this, [this, status] { handleStatus(status); }, Qt::QueuedConnection);
            });
    connect(m_monitor.get(), &LocalNetworkMonitor::recheckDue, this, [this](qint64 attempt) {
        QMetaObject::invokeMethod(
            this, [this, attempt] { handleRecheck(attempt); }, Qt::QueuedConnection);
    });
    m_monitor->start();
    // Slots reading monitor() on this signal find the new monitor already started.
    emit monitorChanged();
}

void HostLocalNetwork::stop()
{
    if (m_monitor) {
        m_monitor->stop();
        m_monitor.reset();
        // Emitted only when a monitor existed, so a second stop emits nothing.
        emit monitorChanged();
    }
}

void HostLocalNetwork::handleStatus(LocalNetworkMonitor::Status status)
{
    assignObserved(this, m_status, status, &HostLocalNetwork::statusChanged);
    if (status == LocalNetworkMonitor::Status::blocked) {
        qCInfo(lcHostCoordinator,
               "Local Network access is blocked; clients can't discover this host");
    }
    emit reported();
}

void HostLocalNetwork::handleRecheck(qint64 attempt)
{
    // Used only for the log line: a restart due by this count that recheckStep did not choose is
    // logged before advertising again.
    const bool restartDue = attempt % listenerRestartEvery == 0;
    if (recheckStep(attempt, m_parts.door.authenticatedClients().size()) ==
        RecheckStep::restartListener) {
        qCInfo(lcHostCoordinator, "Still not discoverable; restarting listener (attempt %lld)",
               attempt);
        m_parts.server.restart(m_parts.pairingCode.token());
        return;
    }
    if (restartDue) {
        qCInfo(lcHostCoordinator,
               "Still not discoverable; advertising again instead of restarting the listener, "
               "since paired devices are connected (attempt %lld)",
               attempt);
    }
    m_parts.server.readvertise();
}

} // namespace Quorvel
