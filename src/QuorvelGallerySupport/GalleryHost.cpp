#include "QuorvelGallerySupport/GalleryHost.h"

#include "Platform/Discovery/ServiceBrowser.h"
#include "Platform/Discovery/ServiceDiscovery.h"
#include "Platform/Files/PrivateFile.h"
#include "QuorvelCore/Model/ServiceType.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include <QFile>
#include <QSet>
#include <QTest>

namespace Quorvel {

namespace {

// The host's protocol, as its advertisement says.
constexpr int advertisedProtocol = 2;
// A switch's state is checked again this soon after it was turned, not the usual half second.
constexpr double quickRecheckDelay = 0.05;

// The longest wait for a withdrawn advertisement to go from this machine's mDNS service: about a
// second, more on a busy machine; the wait ends as soon as it has gone.
constexpr int withdrawalLimitMs = 60000;

// Waits until this machine's mDNS service shows no advertisement with hostID, or can show none.
// Every host of a gallery run has the same id (the data folder's), and the daemon still listed a
// withdrawn one for a moment: the next page's host took it for its own, saw it go a little later,
// and its window showed "Devices can't find this computer" while it was walked.
void waitUntilWithdrawn(const QString &hostID)
{
    QObject watcher;
    ServiceBrowser *browser = systemServiceDiscovery().makeBrowser(serviceType, nullptr);
    bool ready = false;
    bool blind = false;
    QSet<ServiceInstance> shown;
    QObject::connect(browser, &ServiceBrowser::ready, &watcher, [&ready] { ready = true; });
    for (const auto failure :
         {&ServiceBrowser::unreachable, &ServiceBrowser::clientFailed, &ServiceBrowser::failed})
        QObject::connect(browser, failure, &watcher, [&blind] { blind = true; });
    QObject::connect(browser, &ServiceBrowser::serviceFound, &watcher,
                     [&shown, &hostID](const BrowsedService &service) {
                         // The advertisement's TXT "id".
                         if (service.txt && service.txt->value(QStringLiteral("id")) == hostID)
                             shown.insert(service.instance);
                         else
                             shown.remove(service.instance);
                     });
    QObject::connect(browser, &ServiceBrowser::serviceRemoved, &watcher,
                     [&shown](const ServiceInstance &instance) { shown.remove(instance); });
    browser->start();
    if (!QTest::qWaitFor([&] { return blind || (ready && shown.isEmpty()); }, withdrawalLimitMs))
        qWarning("The host's advertisement was still listed %d ms after it stopped",
                 withdrawalLimitMs);
    ServiceBrowser::dispose(browser, &watcher);
}

} // namespace

GalleryHost::GalleryHost(const Deck &deck, const std::optional<QString> &environmentCode,
                         const QString &listedName)
    : m_deckPath(m_deckDir.filePath(QStringLiteral("deck.json"))), m_listedName(listedName)
{
    qputenv("QUORVEL_DECK", QFile::encodeName(m_deckPath));
    if (environmentCode) {
        qputenv(HostTokenStore::environmentKey, environmentCode->toUtf8());
        m_setEnvironment = true;
    }
    if (const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(deck))
        writeDeck(*bytes);
    HostCoordinator::Options options;
    options.recheckDelay = quickRecheckDelay;
    // A page draws a failed write as it was made; a retry in the folder it was aimed at would
    // store it before the page is drawn.
    options.fileRetry = {std::chrono::hours(1), std::chrono::hours(1)};
    m_coordinator = std::make_unique<HostCoordinator>(options);
    m_coordinator->start();
}

GalleryHost::~GalleryHost()
{
    const QString hostID = m_coordinator->hostID();
    m_coordinator->stop();
    m_coordinator.reset();
    waitUntilWithdrawn(hostID);
    qunsetenv("QUORVEL_DECK");
    if (m_setEnvironment)
        qunsetenv(HostTokenStore::environmentKey);
}

bool GalleryHost::waitUntilListening(int limitMs)
{
    return QTest::qWaitFor([this] { return m_coordinator->port().has_value(); }, limitMs);
}

DiscoveredHost GalleryHost::listing() const
{
    DiscoveredHost host;
    host.name = m_listedName.isEmpty() ? m_coordinator->hostName() : m_listedName;
    host.id = host.name + QStringLiteral("._quorvel._tcp.local.");
    host.endpoint =
        HostPortEndpoint{QStringLiteral("127.0.0.1"), m_coordinator->port().value_or(0)};
    host.protocolVersion = advertisedProtocol;
    host.hostID = m_coordinator->hostID();
    return host;
}

bool GalleryHost::writeDeck(const QByteArray &bytes)
{
    return PrivateFile::replace(m_deckPath, bytes) == 0;
}

} // namespace Quorvel
