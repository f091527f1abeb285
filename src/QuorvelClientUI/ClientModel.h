#pragma once

#include "QuorvelClientUI/ClientConnectionStatus.h"
#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelClientUI/PairingCodes.h"
#include "QuorvelClientUI/PairingWatch.h"
#include "QuorvelClientUI/PendingRequests.h"
#include "QuorvelClientUI/RunNotice.h"
#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace Quorvel {

class DeckCache;
class ServiceDiscovery;

// The remote role's model, the front of its parts: chooses a host among those the finder lists,
// opens the link with the host's pairing code (PairingCodes), asks for the code when the host
// does not know this device (PairingWatch looks for one meanwhile), holds what the host sent
// (facts, deck, catalog; live states in HostStates), runs actions and sends requests
// (PendingRequests waits for their replies).
//
// Lives on the main thread. Every observable field is a property whose signal fires only when an
// assignment changes the value; the connection always notifies, and so does every single change
// inside pendingControls. Every asynchronous operation calls its handler exactly once on the
// event loop (reply, time-out or the end of the link), unless the handler's context object is
// gone by then.
class ClientModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> rememberedHostName READ rememberedHostName NOTIFY
                   rememberedHostNameChanged)
    Q_PROPERTY(Quorvel::ClientConnectionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<Quorvel::Deck> deck READ deck NOTIFY deckChanged)
    Q_PROPERTY(std::optional<QString> lastNotice READ lastNotice WRITE setLastNotice NOTIFY
                   lastNoticeChanged)
    Q_PROPERTY(QSet<QString> pendingControls READ pendingControls NOTIFY pendingControlsChanged)
    Q_PROPERTY(std::optional<QString> tlsSummary READ tlsSummary NOTIFY tlsSummaryChanged)
    Q_PROPERTY(std::optional<Quorvel::HostInfo> hostInfo READ hostInfo NOTIFY hostInfoChanged)
    Q_PROPERTY(std::optional<Quorvel::HostCatalog> catalog READ catalog NOTIFY catalogChanged)
    Q_PROPERTY(std::optional<Quorvel::PairingToken> editorKey READ editorKey WRITE setEditorKey
                   NOTIFY editorKeyChanged)
    Q_PROPERTY(bool refusedForVersion READ refusedForVersion NOTIFY refusedForVersionChanged)
    Q_PROPERTY(bool hasConnection READ hasConnection NOTIFY connectionChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(std::optional<QString> preferredHostKey READ preferredHostKey NOTIFY
                   preferredHostKeyChanged)

public:
    using ConnectionStatus = ClientConnectionStatus;
    using TestOutcome = ClientTestOutcome;

    // The outcome of a run that someone waits on.
    struct RunOutcome {
        bool ok = false;
        QString message;
        friend bool operator==(const RunOutcome &a, const RunOutcome &b) = default;
    };

    // Settings keys.
    static inline const QString lastHostNameKey = QStringLiteral("Quorvel.lastHostName");
    static inline const QString preferredHostKeySetting = QStringLiteral("Quorvel.preferredHost");

    // What a request ends with when the host did not answer in time or the link dropped first;
    // the host may still have acted on it.
    static inline const QString noAnswerFromTheHost = QStringLiteral("No answer from the host.");

    // A persistent model remembers its host across launches and keeps the cached deck; the local
    // deck editor's private model is not persistent.
    // Finds and resolves hosts through this machine's mDNS service.
    ClientModel(QString clientName, KeychainTokenStore tokens, bool persistent,
                ClientTimings timings = {}, QObject *parent = nullptr);
    // Finds and resolves hosts through `discovery`, which outlives the model.
    ClientModel(ServiceDiscovery &discovery, QString clientName, KeychainTokenStore tokens,
                bool persistent, ClientTimings timings = {}, QObject *parent = nullptr);
    // Answers every request still waiting, with no reply.
    ~ClientModel() override;

    const QString &clientName() const { return m_clientName; }
    // The name the next link introduces this device by.
    void setClientName(const QString &name) { m_clientName = name; }
    // The hosts' pairing codes.
    PairingCodes &codes() { return m_codes; }
    const PairingCodes &codes() const { return m_codes; }
    // The watch for a code that appears while one is asked for.
    const PairingWatch &pairingWatch() const { return m_pairingWatch; }
    bool persistent() const { return m_persistent; }
    const ClientTimings &timings() const { return m_timings; }

    // The search for hosts.
    HostFinder &finder() { return m_finder; }
    const HostFinder &finder() const { return m_finder; }

    const std::optional<QString> &rememberedHostName() const { return m_rememberedHostName; }
    const ConnectionStatus &status() const { return m_status; }
    const std::optional<Deck> &deck() const { return m_deck; }
    // The live states of the host's actions.
    HostStates &hostStates() { return m_states; }
    const HostStates &hostStates() const { return m_states; }
    const std::optional<QString> &lastNotice() const { return m_lastNotice; }
    void setLastNotice(const std::optional<QString> &notice);
    // The result the last notice tells of; none when it tells of something else.
    const std::optional<RunNotice> &lastRunNotice() const { return m_lastRunNotice; }
    const QSet<QString> &pendingControls() const { return m_pendingControls; }
    const std::optional<QString> &tlsSummary() const { return m_tlsSummary; }
    const std::optional<HostInfo> &hostInfo() const { return m_hostInfo; }
    const std::optional<HostCatalog> &catalog() const { return m_catalog; }
    // The requests that wait for the host's reply.
    const PendingRequests &requests() const { return m_requests; }
    const std::optional<PairingToken> &editorKey() const { return m_editorKey; }
    // A key whose proof the host accepts from its own local deck editor.
    void setEditorKey(const std::optional<PairingToken> &key);
    bool refusedForVersion() const { return m_refusedForVersion; }
    bool hasConnection() const { return m_connection != nullptr; }
    bool autoReconnect() const { return m_autoReconnect; }
    const std::optional<QString> &preferredHostKey() const { return m_preferredHostKey; }
    // The remembered host is not on the network now: the status line says it is waited for.
    bool isWaitingForRememberedHost() const { return preferredHostIsMissing(); }

    // The live deck, else (persistent only) the one received last, kept for the next start.
    const std::optional<Deck> &visibleDeck() const;
    bool isConnected() const { return m_status.kind() == ConnectionStatus::Kind::connected; }
    // A preferred host is remembered, not connected, and not listed.
    bool preferredHostIsMissing() const;
    // Connected to a host that lets this device edit its deck.
    bool canEditDeck() const;

    // Begins the search for hosts, which may connect; does nothing while searching.
    void start();
    // Ends the search; the connection is left alone.
    void stop();

    // Drops any link, remembers the host as the preferred one and connects with its stored code,
    // or asks for the code when none is stored.
    void connectTo(const DiscoveredHost &host);
    // Drops the link and everything learnt from the host; automatic reconnecting stops.
    void disconnectFromHost();
    // QObject::disconnect() with no arguments would cut every signal connection of this object
    // instead of ending the link; calling it by mistake is a compile error.
    void disconnect() = delete;

    // Checks the typed code: false when it is no pairing code (the status then says so).
    // Otherwise saves it for the host and connects; a failed save shows in the status instead,
    // and so does a keyring that is slow to answer (the save then goes on waiting).
    bool submitPairingCode(const QString &text, const DiscoveredHost &host);
    // A code for the host could not be saved (the keyring's question dismissed, a full disk):
    // drops any link and asks for pairing with reason, which says where the code was to go and
    // why it is not there.
    void codeNotSaved(const DiscoveredHost &host, const QString &reason);
    // A code for the host waits for the keyring (which may be asking the user a question): asks
    // for pairing, saying so, unless a link to the host is up or on its way.
    void codeWaitsForKeyring(const DiscoveredHost &host);
    // Deletes the host's stored code; drops the link when connected to that host.
    void forgetPairingCode(const DiscoveredHost &host);

    // Asks the host for the current states.
    void requestState();
    // Asks the host for its catalog.
    void requestCatalog();
    // Hands a message to the link; without a link the notice says "Not connected". Returns
    // whether the message went out.
    bool send(const Message &message);

    // Runs a button's action, or turns a switch's on or off (desiredState). The handler hears
    // how the run ended: the host's result, its refusal, or no answer within the run time-out.
    // A run nobody waits on (a view's press or flip: no handler) has no time-out; its result
    // shows as the notice, and without a link the notice says "Not connected".
    void runControl(const QString &controlID, std::optional<bool> desiredState,
                    QObject *context = nullptr, std::function<void(RunOutcome)> onDone = {});
    void runControl(const Control &control, std::optional<bool> desiredState,
                    QObject *context = nullptr, std::function<void(RunOutcome)> onDone = {})
    {
        runControl(control.id, desiredState, context, std::move(onDone));
    }
    // Tries an action on the host.
    void test(const Action &action, QObject *context, std::function<void(TestOutcome)> onDone);
    // Tries a status check on the host.
    void check(const StatusCheck &statusCheck, QObject *context,
               std::function<void(TestOutcome)> onDone);
    // Sends a whole deck; the handler gets the host's problems, empty when it took the deck. A
    // deck too large for one message is not sent: the handler hears so at once.
    void updateDeck(const Deck &deck, QObject *context, std::function<void(QStringList)> onDone);
    // Starts browsing when needed and answers whether the model is connected with a deck, as
    // soon as it is, or when the time is up.
    void waitUntilConnected(std::chrono::milliseconds timeout, QObject *context,
                            std::function<void(bool)> onDone);
    // As waitUntilConnected, and the link has also delivered its first state update, so that a
    // flip turns a switch from its real position.
    void waitUntilReady(std::chrono::milliseconds timeout, QObject *context,
                        std::function<void(bool)> onDone);

signals:
    void rememberedHostNameChanged();
    void statusChanged();
    void deckChanged();
    void lastNoticeChanged();
    void pendingControlsChanged();
    // Before pendingControlsChanged, when one control joined or left the set.
    void pendingControlChanged(const QString &controlID);
    void tlsSummaryChanged();
    void hostInfoChanged();
    void catalogChanged();
    void editorKeyChanged();
    void refusedForVersionChanged();
    void connectionChanged();
    void autoReconnectChanged();
    void preferredHostKeyChanged();

private:
    // Setters that notify only on a real change.
    void setRememberedHostName(const std::optional<QString> &name);
    void setStatus(const ConnectionStatus &status);
    void setDeck(const std::optional<Deck> &deck);
    // The notice, and the result it tells of when it tells of one.
    void showNotice(const std::optional<QString> &notice, const std::optional<RunNotice> &run);
    void setPendingControls(const QSet<QString> &controls);
    void insertPendingControl(const QString &id);
    void removePendingControl(const QString &id);
    void setTlsSummary(const std::optional<QString> &summary);
    void setHostInfo(const std::optional<HostInfo> &info);
    void setCatalog(const std::optional<HostCatalog> &catalog);
    void setRefusedForVersion(bool refused);
    void setAutoReconnect(bool on);
    void setPreferredHostKey(const std::optional<QString> &key);

    // The automatic choice of a host.
    void applyAutomaticConnection();

    // The link.
    void openConnection(const DiscoveredHost &host, const PairingToken &code);
    void dropConnection();
    void handleEvent(const HostConnection::Event &event, const DiscoveredHost &host,
                     const PairingToken &code);
    void handleStatus(const HostConnection::Status &status, const DiscoveredHost &host,
                      const PairingToken &code);
    void handleDisconnected(const std::optional<QString> &reason, const DiscoveredHost &host);
    void reconnectAfterDelay();
    void requirePairing(const DiscoveredHost &host, const std::optional<QString> &reason,
                        const std::optional<PairingToken> &rejectedCode);
    void retryWithNewerCode(const DiscoveredHost &host, const PairingToken &usedCode);

    // Messages from the host.
    void handleMessage(const Message &message, const DiscoveredHost &host,
                       const PairingToken &code);
    void answerChallenge(const QString &nonce, const PairingToken &code);
    void handleActionResult(const Message &message);
    void handleDeckUpdateResult(const Message &message);
    void handleError(const Message::Error &error, const DiscoveredHost &host,
                     const PairingToken &code);

    QString hostNameForNotices() const;

    QString m_clientName;
    const bool m_persistent;
    const ClientTimings m_timings;

    HostFinder m_finder;
    std::optional<QString> m_rememberedHostName;
    ConnectionStatus m_status = ConnectionStatus::idle();
    std::optional<Deck> m_deck;
    // The deck received last, for the next start; persistent models only.
    DeckCache *m_deckCache = nullptr;
    HostStates m_states;
    std::optional<QString> m_lastNotice;
    std::optional<RunNotice> m_lastRunNotice;
    QSet<QString> m_pendingControls;
    std::optional<QString> m_tlsSummary;
    std::optional<HostInfo> m_hostInfo;
    std::optional<HostCatalog> m_catalog;
    PendingRequests m_requests;
    std::optional<PairingToken> m_editorKey;
    bool m_refusedForVersion = false;
    bool m_autoReconnect = true;
    std::optional<QString> m_preferredHostKey;

    QPointer<HostConnection> m_connection;
    // Bumped whenever the link is dropped or replaced: work begun for an older link (its events,
    // a Keychain read for it, its reconnect) finds a different number and does nothing.
    quint64 m_linkEpoch = 0;
    QTimer m_reconnectTimer;
    PairingCodes m_codes;
    PairingWatch m_pairingWatch;
};

} // namespace Quorvel
