#pragma once

#include "Platform/Files/CoalescedWrite.h"
#include "QuorvelClientUI/ClientConnectionStatus.h"
#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/PairingCodes.h"
#include "QuorvelClientUI/PairingWatch.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientUI/RemoteParts.h"
#include "QuorvelClientUI/RunMarks.h"
#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

class DeckCache;
class ServiceDiscovery;

// The remote role's model, the front of its parts: chooses a host among those the finder lists,
// opens the session with the host's pairing code (PairingCodes), asks for the code when the host
// does not know this device (PairingWatch looks for one meanwhile). The session (HostSession)
// holds the link and what the host sent, and runs actions; RunMarks shows what the runs did. The
// views take its parts (parts()) and see the model itself only as the RemoteFront.
//
// Lives on the main thread. Every observable field is a property whose signal fires only when an
// assignment changes the value.
class ClientModel : public RemoteFront {
    Q_OBJECT

public:
    using ConnectionStatus = ClientConnectionStatus;
    using TestOutcome = ClientTestOutcome;
    using RunOutcome = HostRequests::RunOutcome;

    // Settings keys.
    static inline const QString lastHostNameKey = QStringLiteral("Quorvel.lastHostName");
    static inline const QString preferredHostKeySetting = QStringLiteral("Quorvel.preferredHost");

    // A persistent model remembers its host across launches and keeps the cached deck; the local
    // deck editor's private model is not persistent.
    // Finds and resolves hosts through this machine's mDNS service.
    ClientModel(QString clientName, KeychainTokenStore tokens, bool persistent,
                ClientTimings timings = {}, QObject *parent = nullptr);
    // Finds and resolves hosts through `discovery`, which outlives the model.
    ClientModel(ServiceDiscovery &discovery, QString clientName, KeychainTokenStore tokens,
                bool persistent, ClientTimings timings = {}, QObject *parent = nullptr);
    ~ClientModel() override;

    // The search for hosts.
    HostFinder &finder() { return m_finder; }
    const HostFinder &finder() const { return m_finder; }
    // The session with the chosen host.
    HostSession &session() { return m_session; }
    const HostSession &session() const { return m_session; }
    // What the runs did: the actions waiting for their result, the last notice.
    RunMarks &marks() { return m_marks; }
    const RunMarks &marks() const { return m_marks; }
    // The hosts' pairing codes.
    PairingCodes &codes() { return m_codes; }
    const PairingCodes &codes() const { return m_codes; }
    // The watch for a code that appears while one is asked for.
    const PairingWatch &pairingWatch() const { return m_pairingWatch; }
    bool persistent() const { return m_persistent; }
    // The parts, as the views take them.
    RemoteParts parts();

    const std::optional<QString> &rememberedHostName() const override
    {
        return m_rememberedHostName;
    }
    const std::optional<QString> &preferredHostKey() const override { return m_preferredHostKey; }
    // The remembered host is not on the network now: the status line says it is waited for.
    bool isWaitingForRememberedHost() const override { return preferredHostIsMissing(); }
    // A preferred host is remembered, not connected, and not listed.
    bool preferredHostIsMissing() const;
    // The live deck, else (persistent only) the one received last, kept for the next start.
    const std::optional<Deck> &visibleDeck() const override;
    const SharedDeck &sharedVisibleDeck() const override;

    // Begins the search for hosts, which may connect; does nothing while searching.
    void start() override;
    // Ends the search; the connection is left alone.
    void stop();

    // Drops any link, remembers the host as the preferred one and connects with its stored code,
    // or asks for the code when none is stored.
    void connectTo(const DiscoveredHost &host) override;
    // Drops the link and everything learnt from the host; automatic reconnecting stops.
    void disconnectFromHost();
    // QObject::disconnect() with no arguments would cut every signal connection of this object
    // instead of ending the link; calling it by mistake is a compile error.
    void disconnect() = delete;

    // Checks the typed code: false when it is no pairing code (the status then says so).
    // Otherwise saves it for the host and connects; a failed save shows in the status instead,
    // and so does a keyring that is slow to answer (the save then goes on waiting).
    bool submitPairingCode(const QString &text, const DiscoveredHost &host) override;
    // A code for the host could not be saved (the keyring's question dismissed, a full disk):
    // drops any link and asks for pairing with reason, which says where the code was to go and
    // why it is not there.
    void codeNotSaved(const DiscoveredHost &host, const QString &reason);
    // A code for the host waits for the keyring (which may be asking the user a question): asks
    // for pairing, saying so, unless a link to the host is up or on its way.
    void codeWaitsForKeyring(const DiscoveredHost &host);
    // Deletes the host's stored code; drops the link when connected to that host.
    void forgetPairingCode(const DiscoveredHost &host) override;

    // Starts browsing when needed and answers whether the model is connected with a deck, as
    // soon as it is, or when the time is up.
    void waitUntilConnected(std::chrono::milliseconds timeout, QObject *context,
                            std::function<void(bool)> onDone);
    // As waitUntilConnected, and the link has also delivered its first state update, so that a
    // flip turns a switch from its real position.
    void waitUntilReady(std::chrono::milliseconds timeout, QObject *context,
                        std::function<void(bool)> onDone) override;

private:
    // Setters that notify only on a real change and remember the value when persistent.
    void setRememberedHostName(const std::optional<QString> &name);
    void setPreferredHostKey(const std::optional<QString> &key);

    // The automatic choice of a host.
    void applyAutomaticConnection();
    // Drops the link and asks for the host's code; watches for one meanwhile.
    void requirePairing(const DiscoveredHost &host, const std::optional<QString> &reason,
                        const std::optional<PairingToken> &rejectedCode);
    void retryWithNewerCode(const DiscoveredHost &host, const PairingToken &usedCode);

    const bool m_persistent;
    std::optional<QString> m_rememberedHostName;
    // The remembered name in the settings: a host may tell a new name in every message.
    CoalescedWrite m_nameWrite;
    std::optional<QString> m_preferredHostKey;
    // The deck received last, for the next start; persistent models only.
    DeckCache *const m_deckCache;

    HostFinder m_finder;
    PairingCodes m_codes;
    PairingWatch m_pairingWatch;
    RunMarks m_marks;
    // Last, so that it ends first: the requests it answers as it goes may still reach the rest.
    HostSession m_session;
};

} // namespace Quorvel
