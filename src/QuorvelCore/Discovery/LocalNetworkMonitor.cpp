/*
 * Watches whether this machine's own service is seen on the local network. It browses the service
 * type and looks for a result whose TXT "id" equals ownHostID. start schedules a browser on the
 * event loop, and the browser's signals move the status among discoverable, notVisible and
 * blocked. A blocked or notVisible outcome arms a single-shot recheck, which emits recheckDue with
 * a growing attempt count and then rebuilds the browser after rebuildDelay. Three single-shot
 * timers carry this: the visibility deadline, the recheck and the rebuild.
 */
#include "QuorvelCore/Discovery/LocalNetworkMonitor.h"

#include "Platform/Discovery/ServiceBrowser.h"
#include "Platform/Discovery/ServiceDiscovery.h"
#include "QuorvelCore/Logging.h"

namespace Quorvel {
namespace {

const QString txtHostIDKey = QStringLiteral("id");

} // namespace

LocalNetworkMonitor::LocalNetworkMonitor(const QString &serviceType, const QString &ownHostID,
                                         QObject *parent)
    : LocalNetworkMonitor(serviceType, ownHostID, Timings{}, parent)
{}

LocalNetworkMonitor::LocalNetworkMonitor(const QString &serviceType, const QString &ownHostID,
                                         Timings timings, QObject *parent)
    : LocalNetworkMonitor(systemServiceDiscovery(), serviceType, ownHostID, timings, parent)
{}

LocalNetworkMonitor::LocalNetworkMonitor(ServiceDiscovery &discovery, const QString &serviceType,
                                         const QString &ownHostID, Timings timings, QObject *parent)
    : QObject(parent), m_serviceType(serviceType), m_ownHostID(ownHostID), m_timings(timings),
      m_discovery(discovery)
{
    // Every timer fires once per start. Repetition comes only from setStatus arming the recheck
    // again.
    for (QTimer *timer : {&m_visibilityDeadline, &m_recheck, &m_rebuild}) {
        timer->setSingleShot(true);
    }
    // Once the browser is ready, the host has visibilityDeadline to appear. If it has not, the
    // status becomes notVisible.
    connect(&m_visibilityDeadline, &QTimer::timeout, this, [this] {
        if (m_status != Status::discoverable) {
            setStatus(Status::notVisible);
        }
    });
    connect(&m_recheck, &QTimer::timeout, this, &LocalNetworkMonitor::runRecheck);
    connect(&m_rebuild, &QTimer::timeout, this, &LocalNetworkMonitor::startBrowsing);
}

LocalNetworkMonitor::~LocalNetworkMonitor()
{
    stop();
}

void LocalNetworkMonitor::start()
{
    m_running = true;
    // The zero delay defers building the browser to the event loop, so start returns before any
    // browser signal arrives.
    m_rebuild.start(0);
}

void LocalNetworkMonitor::stop()
{
    // With m_running cleared, a rebuild that still fires does nothing. The destructor also goes
    // through here.
    m_running = false;
    dropBrowser();
    m_visibilityDeadline.stop();
    m_recheck.stop();
    m_rebuild.stop();
}

void LocalNetworkMonitor::startBrowsing()
{
    if (!m_running) {
        return;
    }
    // Each build replaces the previous browser and clears its results, so found services never
    // carry over from one browser to the next.
    dropBrowser();
    m_browser = m_discovery.makeBrowser(m_serviceType, this);
    connect(m_browser, &ServiceBrowser::ready, this, &LocalNetworkMonitor::handleReady);
    connect(m_browser, &ServiceBrowser::unreachable, this, &LocalNetworkMonitor::handleUnreachable);
    connect(m_browser, &ServiceBrowser::clientFailed, this,
            &LocalNetworkMonitor::handleClientFailed);
    connect(m_browser, &ServiceBrowser::failed, this, &LocalNetworkMonitor::handleFailed);
    connect(m_browser, &ServiceBrowser::serviceFound, this, &LocalNetworkMonitor::handleFound);
    connect(m_browser, &ServiceBrowser::serviceRemoved, this, &LocalNetworkMonitor::handleRemoved);
    m_browser->start();
}

void LocalNetworkMonitor::dropBrowser()
{
    m_results.clear();
    ServiceBrowser::dispose(m_browser, this);
}

void LocalNetworkMonitor::handleReady()
{
    // The deadline counts from the browser being ready, not from its creation.
    m_visibilityDeadline.start(m_timings.visibilityDeadline);
}

void LocalNetworkMonitor::handleUnreachable()
{
    // A blocked network drops every stored result. Stopping the deadline keeps it from later
    // turning blocked into notVisible.
    m_results.clear();
    m_visibilityDeadline.stop();
    setStatus(Status::blocked);
}

// The client is gone for good; the recheck that blocked arms rebuilds it.
void LocalNetworkMonitor::handleClientFailed()
{
    dropBrowser();
    handleUnreachable();
}

void LocalNetworkMonitor::handleFailed(const QString &reason)
{
    qCCritical(lcLocalNetwork, "browser: %s", qUtf8Printable(reason));
    // A browser that no longer works cannot see this host: not visible, so that the recheck
    // rebuilds it.
    dropBrowser();
    m_visibilityDeadline.stop();
    setStatus(Status::notVisible);
}

void LocalNetworkMonitor::handleFound(const BrowsedService &service)
{
    // Results are keyed by instance, so a service found again replaces its earlier entry, for
    // example one with changed TXT.
    m_results.insert(service.instance, service);
    checkResults();
}

void LocalNetworkMonitor::handleRemoved(const ServiceInstance &instance)
{
    // Only the removal of a known instance triggers a new check.
    if (m_results.remove(instance)) {
        checkResults();
    }
}

void LocalNetworkMonitor::checkResults()
{
    // The first result whose TXT "id" matches ownHostID makes the host discoverable. If none
    // matches, a discoverable host falls back to notVisible, and any other status is left for the
    // deadline to settle.
    for (const BrowsedService &result : std::as_const(m_results)) {
        if (result.txt && result.txt->contains(txtHostIDKey) &&
            result.txt->value(txtHostIDKey) == m_ownHostID) {
            m_visibilityDeadline.stop();
            setStatus(Status::discoverable);
            return;
        }
    }
    if (m_status == Status::discoverable) {
        setStatus(Status::notVisible);
    }
}

void LocalNetworkMonitor::setStatus(Status status)
{
    // These side effects run even when the status does not change. A repeated blocked or
    // notVisible still arms a recheck if none is pending, and discoverable always resets the
    // attempt count.
    switch (status) {
    case Status::discoverable:
        m_recheck.stop();
        m_recheckAttempt = 0;
        break;
    case Status::blocked:
    case Status::notVisible:
        armRecheck();
        break;
    case Status::checking:
        break;
    }
    // Only a real change is logged and emitted.
    if (status == m_status) {
        return;
    }
    m_status = status;
    qCInfo(lcLocalNetwork, "Local Network status: %s", qUtf8Printable(rawValue(status)));
    emit statusChanged(status);
}

void LocalNetworkMonitor::armRecheck()
{
    // A pending recheck keeps its time, so new failures do not push it back.
    if (m_recheck.isActive()) {
        return;
    }
    m_recheck.start(m_timings.recheckInterval);
}

void LocalNetworkMonitor::runRecheck()
{
    // If the host was found after the recheck was armed, there is nothing to redo.
    if (m_status == Status::discoverable) {
        return;
    }
    // Attempts count up from 1 after the host was last discoverable.
    ++m_recheckAttempt;
    emit recheckDue(m_recheckAttempt);
    // The owner may have stopped the monitor in its slot.
    if (m_running) {
        m_rebuild.start(m_timings.rebuildDelay);
    }
}

QJsonValue toJson(LocalNetworkMonitor::Status status)
{
    return rawValue(status);
}

std::optional<LocalNetworkMonitor::Status> localNetworkStatusFromJson(const QJsonValue &json)
{
    // A non-string gives nullopt; any unknown string is left to fromRawValue.
    if (!json.isString()) {
        return std::nullopt;
    }
    return fromRawValue<LocalNetworkMonitor::Status>(json.toString());
}

} // namespace Quorvel
