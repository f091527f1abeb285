#include "QuorvelClientUI/ClientModel.h"

#include "Platform/Discovery/ServiceDiscovery.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/DeckCache.h"

#include <QUuid>

namespace Quorvel {

namespace {

const QString notConnectedNotice = QStringLiteral("Not connected");

} // namespace

ClientModel::ClientModel(QString clientName, KeychainTokenStore tokens, bool persistent,
                         ClientTimings timings, QObject *parent)
    : ClientModel(systemServiceDiscovery(), std::move(clientName), std::move(tokens), persistent,
                  timings, parent)
{}

ClientModel::ClientModel(ServiceDiscovery &discovery, QString clientName, KeychainTokenStore tokens,
                         bool persistent, ClientTimings timings, QObject *parent)
    : QObject(parent), m_clientName(std::move(clientName)), m_persistent(persistent),
      m_timings(timings), m_finder(discovery, timings.searchTakingLong),
      m_requests(
          [this](const Message &message) { return m_connection && m_connection->send(message); }),
      m_codes(std::move(tokens)),
      m_pairingWatch(m_codes, timings.pairingWatchInterval, [this](const DiscoveredHost &host) {
          return m_status.kind() == ConnectionStatus::Kind::needsPairing && m_status.host() == host;
      })
{
    m_rememberedHostName = readSettingText(lastHostNameKey);
    m_preferredHostKey = readSettingText(preferredHostKeySetting);
    if (!m_persistent) {
        // A private model starts with no host in mind and never touches the shared settings.
        m_preferredHostKey.reset();
        m_rememberedHostName.reset();
    } else {
        m_deckCache = new DeckCache(DeckCache::defaultPath(), {}, this);
    }

    // Qt lets a timer of 2 s or more fire up to 5 % early to batch wake-ups; every wait here is a
    // promise to the user ("no answer after 90 s", "reconnects after 2 s") and must not be cut.
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);

    QObject::connect(&m_finder, &HostFinder::hostsReceived, this,
                     &ClientModel::applyAutomaticConnection);

    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(m_timings.reconnectDelay);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_autoReconnect && m_status.kind() == ConnectionStatus::Kind::failed)
            applyAutomaticConnection();
    });
    QObject::connect(&m_pairingWatch, &PairingWatch::codeAppeared, this, &ClientModel::connectTo);
}

ClientModel::~ClientModel()
{
    m_reconnectTimer.stop();
    m_pairingWatch.stop();
    m_requests.failAll();
    if (m_connection) {
        QObject::disconnect(m_connection, nullptr, this, nullptr);
        delete m_connection.data();
    }
}

// Finding hosts.

void ClientModel::start()
{
    m_finder.start();
}

void ClientModel::stop()
{
    m_finder.stop();
}

void ClientModel::applyAutomaticConnection()
{
    const ConnectionStatus::Kind kind = m_status.kind();
    if (kind != ConnectionStatus::Kind::failed && kind != ConnectionStatus::Kind::idle)
        return;
    if (m_preferredHostKey) {
        // Only the usual host: another one is never chosen in its place.
        for (const DiscoveredHost &host : m_finder.hosts()) {
            if (host.stableKey() == *m_preferredHostKey) {
                connectTo(host);
                return;
            }
        }
        return;
    }
    if (!m_finder.hosts().isEmpty())
        connectTo(m_finder.hosts().first());
}

// Connecting.

void ClientModel::connectTo(const DiscoveredHost &chosen)
{
    // A copy first: the caller may hand in a host from this model's own status or list, which
    // disconnecting replaces.
    const DiscoveredHost host = chosen;
    disconnectFromHost();
    setRefusedForVersion(false);
    // While no link is up the texts name the remembered host and the menu shows its last
    // actions: once another host is the one waited for, they must be that host's, also after a
    // restart.
    if (m_preferredHostKey != host.stableKey() && m_rememberedHostName != host.name) {
        setRememberedHostName(host.name);
        if (m_deckCache)
            m_deckCache->forget();
    }
    setPreferredHostKey(host.stableKey());
    const quint64 epoch = m_linkEpoch;
    m_codes.stored(host, [this, epoch, host](std::optional<PairingToken> code) {
        if (epoch != m_linkEpoch)
            return;
        if (!code) {
            requirePairing(host, std::nullopt, std::nullopt);
            return;
        }
        setAutoReconnect(true);
        setStatus(ConnectionStatus::connecting(host));
        openConnection(host, *code);
    });
}

void ClientModel::openConnection(const DiscoveredHost &host, const PairingToken &code)
{
    auto *connection =
        new HostConnection(m_finder.discovery(), host.endpoint, m_clientName, code, this);
    m_connection = connection;
    emit connectionChanged();
    const quint64 epoch = m_linkEpoch;
    QObject::connect(connection, &HostConnection::eventOccurred, this,
                     [this, epoch, host, code](const HostConnection::Event &event) {
                         if (epoch == m_linkEpoch)
                             handleEvent(event, host, code);
                     });
    connection->start();
}

void ClientModel::dropConnection()
{
    ++m_linkEpoch;
    m_reconnectTimer.stop();
    if (HostConnection *connection = m_connection.data()) {
        QObject::disconnect(connection, nullptr, this, nullptr);
        connection->disconnectFromHost();
        connection->deleteLater();
    }
    m_connection = nullptr;
    m_states.setArrived(false);
    emit connectionChanged();
}

void ClientModel::disconnectFromHost()
{
    setAutoReconnect(false);
    setHostInfo(std::nullopt);
    setCatalog(std::nullopt);
    m_requests.failAll();
    m_pairingWatch.stop();
    setTlsSummary(std::nullopt);
    dropConnection();
    setDeck(std::nullopt);
    m_states.clear();
    setPendingControls({});
    setStatus(ConnectionStatus::idle());
}

void ClientModel::handleEvent(const HostConnection::Event &event, const DiscoveredHost &host,
                              const PairingToken &code)
{
    if (const auto *message = std::get_if<Message>(&event))
        handleMessage(*message, host, code);
    else
        handleStatus(std::get<HostConnection::Status>(event), host, code);
}

void ClientModel::handleStatus(const HostConnection::Status &status, const DiscoveredHost &host,
                               const PairingToken &code)
{
    using Kind = HostConnection::Status::Kind;
    switch (status.kind) {
    case Kind::connecting:
        setStatus(ConnectionStatus::connecting(host));
        return;
    case Kind::connected:
        // The status turns connected only once the host's deck is in hand.
        setTlsSummary(status.text);
        return;
    case Kind::resolved:
        return;
    case Kind::waiting:
        qCDebug(lcClientModel, "waiting: %s", qUtf8Printable(status.text.value_or(QString())));
        return;
    case Kind::rejected:
        // The TLS handshake failed: the host holds a different code than the one used.
        dropConnection();
        retryWithNewerCode(host, code);
        return;
    case Kind::networkDown:
        dropConnection();
        setPendingControls({});
        setStatus(ConnectionStatus::failed(
            QStringLiteral("Can't reach the local network. Check that this computer is "
                           "connected to the network.")));
        return;
    case Kind::disconnected:
        dropConnection();
        handleDisconnected(status.text, host);
        return;
    }
}

void ClientModel::handleDisconnected(const std::optional<QString> &reason,
                                     const DiscoveredHost &host)
{
    setPendingControls({});
    m_requests.failAll();
    if (m_status.kind() == ConnectionStatus::Kind::needsPairing || m_refusedForVersion)
        return;
    setStatus(ConnectionStatus::failed(reason.value_or(QStringLiteral("disconnected"))));
    if (!m_autoReconnect || !m_finder.isListed(host))
        return;
    reconnectAfterDelay();
}

void ClientModel::reconnectAfterDelay()
{
    m_reconnectTimer.start();
}

// Sending without waiting.

bool ClientModel::send(const Message &message)
{
    if (m_connection && m_connection->send(message))
        return true;
    setLastNotice(notConnectedNotice);
    return false;
}

void ClientModel::requestState()
{
    send(Message(Message::RequestState{}));
}

void ClientModel::requestCatalog()
{
    send(Message(Message::RequestCatalog{}));
}

} // namespace Quorvel
