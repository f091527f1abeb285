#include "QuorvelClientUI/ClientModel.h"

#include "Platform/Discovery/ServiceDescription.h"
#include "Platform/Discovery/ServiceDiscovery.h"
#include "Platform/Text/TextClip.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/ConnectionWait.h"
#include "QuorvelClientUI/DeckCache.h"

namespace Quorvel {

ClientModel::ClientModel(QString clientName, KeychainTokenStore tokens, bool persistent,
                         ClientTimings timings, QObject *parent)
    : ClientModel(systemServiceDiscovery(), std::move(clientName), std::move(tokens), persistent,
                  timings, parent)
{}

ClientModel::ClientModel(ServiceDiscovery &discovery, QString clientName, KeychainTokenStore tokens,
                         bool persistent, ClientTimings timings, QObject *parent)
    : RemoteFront(parent), m_persistent(persistent),
      m_nameWrite([this] { writeSettingText(lastHostNameKey, m_rememberedHostName); }),
      m_deckCache(persistent ? new DeckCache(DeckCache::defaultPath(), {},
                                             CoalescedWrite::defaultInterval, this)
                             : nullptr),
      m_finder(discovery, timings.searchTakingLong), m_codes(std::move(tokens)),
      m_pairingWatch(m_codes, timings.pairingWatchInterval,
                     [this](const DiscoveredHost &host) {
                         const ConnectionStatus &status = m_session.status();
                         return status.kind() == ConnectionStatus::Kind::needsPairing &&
                                status.host() == host;
                     }),
      m_session(m_finder, m_marks, m_deckCache, std::move(clientName), timings)
{
    // A private model starts with no host in mind and never touches the shared settings.
    if (m_persistent) {
        m_rememberedHostName = readSettingText(lastHostNameKey);
        m_preferredHostKey = readSettingText(preferredHostKeySetting);
        // An earlier version kept a host's name as the host sent it, up to a megabyte read back at
        // every start; no host's name is longer than its service's.
        if (m_rememberedHostName) {
            const QString clipped = clipToUtf8Bytes(*m_rememberedHostName, serviceNameMaxBytes);
            if (clipped != *m_rememberedHostName) {
                m_rememberedHostName = clipped;
                writeSettingText(lastHostNameKey, m_rememberedHostName);
            }
        }
    }

    QObject::connect(&m_finder, &HostFinder::hostsReceived, this,
                     &ClientModel::applyAutomaticConnection);
    QObject::connect(&m_session, &HostSession::reconnectDue, this,
                     &ClientModel::applyAutomaticConnection);
    QObject::connect(&m_session, &HostSession::hostNamed, this,
                     [this](const QString &name) { setRememberedHostName(name); });
    QObject::connect(
        &m_session, &HostSession::codeRefused, this,
        [this](const DiscoveredHost &host, const PairingToken &usedCode,
               const std::optional<QString> &reason) { requirePairing(host, reason, usedCode); });
    QObject::connect(&m_session, &HostSession::codeRejected, this,
                     &ClientModel::retryWithNewerCode);
    QObject::connect(&m_pairingWatch, &PairingWatch::codeAppeared, this, &ClientModel::connectTo);
}

ClientModel::~ClientModel()
{
    m_pairingWatch.stop();
    m_nameWrite.flush();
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
    const ConnectionStatus::Kind kind = m_session.status().kind();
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
    // A new host is chosen: its version is not known to be refused.
    m_session.facts().setRefusedForVersion(false);
    // While no link is up the texts name the remembered host and the menu shows its last
    // actions: once another host is the one waited for, they must be that host's, also after a
    // restart.
    if (m_preferredHostKey != host.stableKey() && m_rememberedHostName != host.name) {
        setRememberedHostName(host.name);
        if (m_deckCache)
            m_deckCache->forget();
    }
    setPreferredHostKey(host.stableKey());
    const quint64 epoch = m_session.linkEpoch();
    m_codes.stored(host, [this, epoch, host](std::optional<PairingToken> code) {
        if (epoch != m_session.linkEpoch())
            return;
        if (!code) {
            requirePairing(host, std::nullopt, std::nullopt);
            return;
        }
        m_session.open(host, *code);
    });
}

void ClientModel::disconnectFromHost()
{
    m_pairingWatch.stop();
    m_session.close();
}

// Waiting for the session.

void ClientModel::waitUntilConnected(std::chrono::milliseconds timeout, QObject *context,
                                     std::function<void(bool)> onDone)
{
    start();
    auto *wait = new ConnectionWait(
        [this] { return m_session.isConnected() && m_session.deck().has_value(); },
        [this] { return m_session.status().kind() == ConnectionStatus::Kind::needsPairing; },
        timeout, context, std::move(onDone), this);
    QObject::connect(&m_session, &HostSession::statusChanged, wait, &ConnectionWait::recheck);
    QObject::connect(&m_session, &HostSession::deckChanged, wait, &ConnectionWait::recheck);
    wait->begin();
}

void ClientModel::waitUntilReady(std::chrono::milliseconds timeout, QObject *context,
                                 std::function<void(bool)> onDone)
{
    start();
    auto *wait = new ConnectionWait(
        [this] {
            return m_session.isConnected() && m_session.deck().has_value() &&
                   m_session.hostStates().arrived();
        },
        [this] { return m_session.status().kind() == ConnectionStatus::Kind::needsPairing; },
        timeout, context, std::move(onDone), this);
    QObject::connect(&m_session, &HostSession::statusChanged, wait, &ConnectionWait::recheck);
    QObject::connect(&m_session, &HostSession::deckChanged, wait, &ConnectionWait::recheck);
    QObject::connect(&m_session.hostStates(), &HostStates::arrivedChanged, wait,
                     &ConnectionWait::recheck);
    wait->begin();
}

} // namespace Quorvel
