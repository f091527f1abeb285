#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace Quorvel {

class HostBrowser;
class NetworkPathMonitor;
class ServiceDiscovery;

// The remote's search for hosts: browses the network for them, leaves this machine's own host
// out of the list, tells when the local network is blocked, when the machine is offline and when
// the search finds nothing for a while.
//
// Lives on the main thread. Every observable field is a property whose signal fires only when an
// assignment changes the value; the browser always notifies.
class HostFinder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Quorvel::DiscoveredHost> hosts READ hosts NOTIFY hostsChanged)
    Q_PROPERTY(QList<Quorvel::DiscoveredHost> foundHosts READ foundHosts NOTIFY foundHostsChanged)
    Q_PROPERTY(std::optional<QString> excludedHostID READ excludedHostID WRITE setExcludedHostID
                   NOTIFY excludedHostIDChanged)
    Q_PROPERTY(bool localNetworkBlocked READ localNetworkBlocked NOTIFY localNetworkBlockedChanged)
    Q_PROPERTY(bool searchIsTakingLong READ searchIsTakingLong NOTIFY searchIsTakingLongChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(bool isBrowsing READ isBrowsing NOTIFY browsingChanged)

public:
    // Finds hosts through `discovery`, which outlives the finder; a search that lists nothing
    // for `searchTakingLong` says so.
    HostFinder(ServiceDiscovery &discovery, std::chrono::milliseconds searchTakingLong,
               QObject *parent = nullptr);
    ~HostFinder() override;

    ServiceDiscovery &discovery() const { return m_discovery; }
    // The hosts found, less this machine's own.
    const QList<DiscoveredHost> &hosts() const { return m_hosts; }
    const QList<DiscoveredHost> &foundHosts() const { return m_foundHosts; }
    const std::optional<QString> &excludedHostID() const { return m_excludedHostID; }
    // The id of the host on this machine, which is left out of hosts.
    void setExcludedHostID(const std::optional<QString> &id);
    bool localNetworkBlocked() const { return m_localNetworkBlocked; }
    bool searchIsTakingLong() const { return m_searchIsTakingLong; }
    bool isOffline() const { return m_isOffline; }
    bool isBrowsing() const { return m_browser != nullptr; }
    // Whether the host, by its stable key, is in hosts.
    bool isListed(const DiscoveredHost &host) const;

    // Begins watching the network path and browsing; does nothing while browsing.
    void start();
    // Ends browsing and path watching.
    void stop();
    // The browser's complete current list, sorted by name: refreshes hosts, then tells
    // hostsReceived.
    void receiveHosts(const QList<DiscoveredHost> &hosts);

signals:
    void hostsChanged();
    void foundHostsChanged();
    void excludedHostIDChanged();
    void localNetworkBlockedChanged();
    void searchIsTakingLongChanged();
    void isOfflineChanged();
    void browsingChanged();
    // A complete list arrived and every field above says so.
    void hostsReceived();

private:
    void setHosts(const QList<DiscoveredHost> &hosts);
    void setFoundHosts(const QList<DiscoveredHost> &hosts);
    void setLocalNetworkBlocked(bool blocked);
    void setSearchIsTakingLong(bool taking);
    void setOffline(bool offline);
    void refilterHosts();
    void checkSearchTakingLong();

    ServiceDiscovery &m_discovery;
    QList<DiscoveredHost> m_hosts;
    QList<DiscoveredHost> m_foundHosts;
    std::optional<QString> m_excludedHostID;
    bool m_localNetworkBlocked = false;
    bool m_searchIsTakingLong = false;
    bool m_isOffline = false;
    HostBrowser *m_browser = nullptr;
    NetworkPathMonitor *m_pathMonitor = nullptr;
    QTimer m_searchTimer;
};

} // namespace Quorvel
