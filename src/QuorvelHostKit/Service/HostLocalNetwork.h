#pragma once

#include "QuorvelCore/Discovery/LocalNetworkMonitor.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Quorvel {

class HostDoor;
class HostPairingCode;
class HostServer;
class ServiceDiscovery;

// Whether devices on the local network can see this host: the monitor that looks for the host's
// own advertisement while the host runs, the status it tells, and what a recheck of a host not
// seen does: advertise again, or restart the listener when no paired device would lose its link.
// Every report of the monitor reaches the part on the next turn of the event loop. Observed
// fields notify only when their value changes.
class HostLocalNetwork : public QObject {
    Q_OBJECT

public:
    // What the part looks through and acts on; all of it outlives the part.
    struct Parts {
        ServiceDiscovery &discovery;
        const QString &hostID;
        LocalNetworkMonitor::Timings timings;
        HostServer &server;
        const HostPairingCode &pairingCode;
        const HostDoor &door;
    };

    explicit HostLocalNetwork(Parts parts, QObject *parent = nullptr);
    ~HostLocalNetwork() override;

    LocalNetworkMonitor::Status status() const { return m_status; }
    // The monitor while the host runs, none otherwise.
    LocalNetworkMonitor *monitor() const { return m_monitor.get(); }

    // A new monitor starts looking; the status stays until it reports.
    void start();
    // The monitor is stopped and dropped; the status stays.
    void stop();

signals:
    void statusChanged();
    // After every status the monitor reports, also one that changes nothing here.
    void reported();
    void monitorChanged();

private:
    void handleStatus(LocalNetworkMonitor::Status status);
    void handleRecheck(qint64 attempt);

    Parts m_parts;
    LocalNetworkMonitor::Status m_status = LocalNetworkMonitor::Status::checking;
    std::unique_ptr<LocalNetworkMonitor> m_monitor;
};

} // namespace Quorvel
