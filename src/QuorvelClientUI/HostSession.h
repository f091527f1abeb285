#pragma once

#include "Platform/Files/CoalescedWrite.h"
#include "QuorvelClientUI/ClientConnectionStatus.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/HostFacts.h"
#include "QuorvelClientUI/HostRequests.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelCore/Model/SharedDeck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace Quorvel {

class DeckCache;
class HostFinder;
class RunMarks;

// One host's session on the remote: the link to it and the handling of what comes on it. What the
// host sent is kept here (deck), in HostStates (live states) and in HostFacts (its info, catalog,
// TLS summary, version refusal); the runs, tries and deck updates sent to it are HostRequests'.
// Which host, and with which code, is the front's choice (ClientModel): the session tells it when
// the host refuses the code or the link may be tried again.
//
// Lives on the main thread. Every observable field is a property whose signal fires only when an
// assignment changes the value; the connection always notifies.
class HostSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(Quorvel::ClientConnectionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<Quorvel::Deck> deck READ deck NOTIFY deckChanged)
    Q_PROPERTY(bool hasConnection READ hasConnection NOTIFY connectionChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect NOTIFY autoReconnectChanged)

public:
    using ConnectionStatus = ClientConnectionStatus;

    // Links through the finder's discovery and reconnects only to hosts it lists; a received
    // deck is kept in `cache` when there is one. The finder and the marks outlive the session.
    HostSession(const HostFinder &finder, RunMarks &marks, DeckCache *cache, QString clientName,
                ClientTimings timings, QObject *parent = nullptr);
    // Answers every request still waiting, with no reply.
    ~HostSession() override;

    const QString &clientName() const { return m_clientName; }
    // The name the next link introduces this device by.
    void setClientName(const QString &name) { m_clientName = name; }

    const ConnectionStatus &status() const { return m_status; }
    void setStatus(const ConnectionStatus &status);
    bool isConnected() const { return m_status.kind() == ConnectionStatus::Kind::connected; }
    const std::optional<Deck> &deck() const { return *m_deck; }
    // The same deck, for those that keep it: shared with the session rather than copied.
    const SharedDeck &sharedDeck() const { return m_deck; }
    // The live states of the host's actions.
    HostStates &hostStates() { return m_states; }
    const HostStates &hostStates() const { return m_states; }
    // What the host told of itself, how the link is secured, the editor's key.
    HostFacts &facts() { return m_facts; }
    const HostFacts &facts() const { return m_facts; }
    // The runs, tries, checks and deck updates sent to the host.
    HostRequests &requests() { return m_requests; }
    const HostRequests &requests() const { return m_requests; }
    bool hasConnection() const { return m_connection != nullptr; }
    bool autoReconnect() const { return m_autoReconnect; }
    // Connected to a host that lets this device edit its deck.
    bool canEditDeck() const;
    // Bumped whenever the link is dropped or replaced: work begun for an older link (its events,
    // a Keychain read for it, its reconnect) finds a different number and does nothing.
    quint64 linkEpoch() const { return m_linkEpoch; }

    // Opens the link to the host with its code; it reconnects when it drops.
    void open(const DiscoveredHost &host, const PairingToken &code);
    // Drops the link and everything learnt from the host; automatic reconnecting stops.
    void close();
    // Drops the link and what the host sent; the status asks for the host's code with reason.
    void requirePairing(const DiscoveredHost &host, const std::optional<QString> &reason);

    // Asks the host for the current states.
    void requestState();
    // Asks the host for its catalog.
    void requestCatalog();
    // Hands a message to the link; without a link the notice says "Not connected". Returns
    // whether the message went out.
    bool send(const Message &message);

signals:
    void statusChanged();
    void deckChanged();
    void connectionChanged();
    void autoReconnectChanged();
    // The host told its name (each time it tells it, changed or not).
    void hostNamed(const QString &name);
    // The host refused the code the link was opened with (usedCode): reason says how.
    void codeRefused(const DiscoveredHost &host, const PairingToken &usedCode,
                     const std::optional<QString> &reason);
    // The TLS handshake failed with usedCode: the host holds a different code.
    void codeRejected(const DiscoveredHost &host, const PairingToken &usedCode);
    // The link failed a while ago and may be tried again.
    void reconnectDue();

private:
    // Setters that notify only on a real change.
    void setDeck(SharedDeck deck);
    void setAutoReconnect(bool on);

    // The link.
    void dropConnection();
    void handleStatus(const HostConnection::Status &status, const DiscoveredHost &host,
                      const PairingToken &code);
    void handleDisconnected(const std::optional<QString> &reason, const DiscoveredHost &host);

    // Messages from the host.
    void handleMessage(const Message &message, const DiscoveredHost &host,
                       const PairingToken &code);
    void handleDeck(SharedDeck deck, const DiscoveredHost &host);
    void answerChallenge(const QString &nonce, const PairingToken &code);
    void handleError(const Message::Error &error, const DiscoveredHost &host,
                     const PairingToken &code);

    const HostFinder &m_finder;
    RunMarks &m_marks;
    // The deck received last, for the next start; persistent models only.
    DeckCache *const m_deckCache;
    // The deck handed to the cache at most once a second, and never in the turn that took it in:
    // a host may send a deck at the message limit many times a second.
    CoalescedWrite m_keepDeck;
    QString m_clientName;
    // How long a linked host may take to answer a ping.
    std::chrono::milliseconds m_answerLimit;

    ConnectionStatus m_status = ConnectionStatus::idle();
    // Never null; replaced, never changed.
    SharedDeck m_deck = noSharedDeck();
    HostStates m_states;
    HostFacts m_facts;
    HostRequests m_requests;
    bool m_autoReconnect = true;

    QPointer<HostConnection> m_connection;
    quint64 m_linkEpoch = 0;
    QTimer m_reconnectTimer;
};

} // namespace Quorvel
