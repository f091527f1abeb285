/*
 * Drives the search for hosts. start creates a HostBrowser and a NetworkPathMonitor as children
 * and wires their signals. receiveHosts stores the browser's full list in foundHosts and a
 * filtered copy, without the excluded host id, in hosts. A single-shot timer raises
 * searchIsTakingLong if hosts is still empty when the wait ends. stop tears the browser and
 * monitor down with deleteLater and nulls them, so start can run again afterwards. Every property
 * goes through assignObserved and signals only on change, while browsingChanged fires on each
 * start that begins browsing and on every stop.
 */
#include "QuorvelClientUI/HostFinder.h"

#include "QuorvelClientUI/NetworkPathMonitor.h"
#include "QuorvelCore/Discovery/HostBrowser.h"
#include "QuorvelCore/ObservedField.h"

#include <algorithm>

namespace Quorvel {

HostFinder::HostFinder(ServiceDiscovery &discovery, std::chrono::milliseconds searchTakingLong,
                       QObject *parent)
    : QObject(parent), m_discovery(discovery)
{
    // Qt lets a timer of 2 s or more fire up to 5 % early to batch wake-ups; the wait is a
    // promise to the user and must not be cut.
    m_searchTimer.setTimerType(Qt::PreciseTimer);
    // One firing per search; the call in start restarts the full wait each time.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(searchTakingLong);
    connect(&m_searchTimer, &QTimer::timeout, this, &HostFinder::checkSearchTakingLong);
}

HostFinder::~HostFinder() = default;

void HostFinder::start()
{
    if (m_browser)
        return;
    // The guard above keeps a single browser at a time. The browser runs with default-constructed
    // RetryDelays.
    m_browser = new HostBrowser(m_discovery, HostBrowser::RetryDelays{}, this);
    connect(m_browser, &HostBrowser::localNetworkBlocked, this,
            &HostFinder::setLocalNetworkBlocked);
    connect(m_browser, &HostBrowser::hostsChanged, this, &HostFinder::receiveHosts);
    emit browsingChanged();
    // A new search clears any earlier "taking long" flag before its timer starts.
    setSearchIsTakingLong(false);
    // Created only when none exists, so only one monitor watches the network path; stop nulls it
    // so the next start makes a fresh one.
    if (!m_pathMonitor) {
        m_pathMonitor =
            new NetworkPathMonitor(NetworkPathMonitor::Source::automatic, currentInterfaces,
                                   NetworkPathMonitor::defaultPollInterval, this);
        connect(m_pathMonitor, &NetworkPathMonitor::pathChanged, this, &HostFinder::setOffline);
        m_pathMonitor->start();
    }
    m_browser->start();
    m_searchTimer.start();
}

void HostFinder::stop()
{
    m_searchTimer.stop();
    if (m_browser) {
        m_browser->stop();
        // The browser lives on until the event loop deletes it. Disconnecting first keeps its late
        // signals from reaching receiveHosts or setLocalNetworkBlocked.
        QObject::disconnect(m_browser, nullptr, this, nullptr);
        m_browser->deleteLater();
        m_browser = nullptr;
    }
    // Like the connection, the browser tells its observers of every assignment, even of none.
    emit browsingChanged();
    if (m_pathMonitor) {
        m_pathMonitor->stop();
        m_pathMonitor->deleteLater();
        m_pathMonitor = nullptr;
    }
}

void HostFinder::checkSearchTakingLong()
{
    // m_hosts is the filtered list, so a search that found only this machine's own host also
    // counts as finding nothing.
    if (m_browser && m_hosts.isEmpty())
        setSearchIsTakingLong(true);
}

void HostFinder::receiveHosts(const QList<DiscoveredHost> &hosts)
{
    setFoundHosts(hosts);
    refilterHosts();
    // The flag clears once a listed host appears. An empty list leaves it as it is, so the timer's
    // verdict stands.
    if (!m_hosts.isEmpty())
        setSearchIsTakingLong(false);
    // Any host arriving, even this machine's own, shows the local network is reachable, so the
    // blocked flag drops.
    if (!hosts.isEmpty())
        setLocalNetworkBlocked(false);
    emit hostsReceived();
}

void HostFinder::refilterHosts()
{
    QList<DiscoveredHost> visible;
    for (const DiscoveredHost &host : std::as_const(m_foundHosts)) {
        // A host without an id, or any host while no id is excluded, is kept. For example,
        // excluding "A" drops only hosts whose id is "A".
        const bool isOwnHost = host.hostID && m_excludedHostID && *host.hostID == *m_excludedHostID;
        if (!isOwnHost)
            visible.append(host);
    }
    setHosts(visible);
}

bool HostFinder::isListed(const DiscoveredHost &host) const
{
    return std::any_of(m_hosts.cbegin(), m_hosts.cend(), [&host](const DiscoveredHost &listed) {
        // Matches by stable key, not by the whole record, so a listed host whose other fields have
        // since changed still counts.
        return listed.stableKey() == host.stableKey();
    });
}

void HostFinder::setHosts(const QList<DiscoveredHost> &hosts)
{
    assignObserved(this, m_hosts, hosts, &HostFinder::hostsChanged);
}

void HostFinder::setFoundHosts(const QList<DiscoveredHost> &hosts)
{
    assignObserved(this, m_foundHosts, hosts, &HostFinder::foundHostsChanged);
}

void HostFinder::setExcludedHostID(const std::optional<QString> &id)
{
    // Refilters only on a real change; setting the same id again neither signals nor rebuilds
    // hosts.
    if (!assignObserved(this, m_excludedHostID, id, &HostFinder::excludedHostIDChanged))
        return;
    refilterHosts();
}

void HostFinder::setLocalNetworkBlocked(bool blocked)
{
    assignObserved(this, m_localNetworkBlocked, blocked, &HostFinder::localNetworkBlockedChanged);
}

void HostFinder::setSearchIsTakingLong(bool taking)
{
    assignObserved(this, m_searchIsTakingLong, taking, &HostFinder::searchIsTakingLongChanged);
}

void HostFinder::setOffline(bool offline)
{
    assignObserved(this, m_isOffline, offline, &HostFinder::isOfflineChanged);
}

} // namespace Quorvel
