/*
 * Keeps one link to a host at a time and turns the HostConnection's events into the session's
 * status, deck, facts and notices. open tags the new connection's signal handlers with the current
 * link epoch. dropConnection bumps the epoch, so events still queued from a discarded connection
 * are ignored. close and requirePairing both tear the link down and clear the deck and states.
 * close also clears host info and catalog, fails waiting requests and ends idle, while
 * requirePairing ends in needsPairing. After a disconnect, with auto-reconnect on and the host
 * still listed, a single-shot timer emits reconnectDue.
 */
#include "QuorvelClientUI/HostSession.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/RunMarks.h"
#include "QuorvelCore/ObservedField.h"

namespace Quorvel {

namespace {

const QString notConnectedNotice = QStringLiteral("Not connected");

} // namespace

HostSession::HostSession(const HostFinder &finder, RunMarks &marks, DeckCache *cache,
                         QString clientName, ClientTimings timings, QObject *parent)
    : QObject(parent), m_finder(finder), m_marks(marks), m_deckCache(cache),
      m_keepDeck([this] {
          // Stores only when there is a cache and the shared deck holds a value, so clearing the
          // deck never writes an empty one.
          if (m_deckCache && *m_deck)
              m_deckCache->store(m_deck);
      }),
      m_clientName(std::move(clientName)), m_answerLimit(timings.answerLimit),
      m_requests(*this, marks, timings, [this](const Message &message) {
          // Waited requests go straight to the connection, without the "Not connected" notice that
          // send sets. With no connection the sender returns false.
          return m_connection && m_connection->send(message);
      })
{
    // Qt lets a timer of 2 s or more fire up to 5 % early to batch wake-ups; every wait here is a
    // promise to the user ("no answer after 90 s", "reconnects after 2 s") and must not be cut.
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(timings.reconnectDelay);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, so a close, a pairing demand or a change of status
        // after the timer started cancels the reconnect.
        if (m_autoReconnect && m_status.kind() == ConnectionStatus::Kind::failed)
            emit reconnectDue();
    });
}

HostSession::~HostSession()
{
    // The deck is flushed and waiting requests are failed before the connection goes, so their
    // handlers hear no answer instead of never being called.
    m_keepDeck.flush();
    m_reconnectTimer.stop();
    m_requests.pending().failAll();
    if (m_connection) {
        // Disconnected first, so the connection's teardown signals nothing into a session
        // mid-destruction. It is deleted at once rather than with deleteLater.
        QObject::disconnect(m_connection, nullptr, this, nullptr);
        delete m_connection.data();
    }
}

// Observable fields.

void HostSession::setStatus(const ConnectionStatus &status)
{
    assignObserved(this, m_status, status, &HostSession::statusChanged);
}

void HostSession::setDeck(SharedDeck deck)
{
    // The same shared object does nothing. Equal content in a different object keeps the current
    // deck and releases the new one without signalling.
    if (deck == m_deck)
        return;
    if (*deck != *m_deck) {
        std::swap(m_deck, deck);
        emit deckChanged();
        m_states.keepTheDeck(*m_deck);
    }
    // The deck replaced, or the one that changed nothing.
    releaseAside(std::move(deck));
}

void HostSession::setAutoReconnect(bool on)
{
    assignObserved(this, m_autoReconnect, on, &HostSession::autoReconnectChanged);
}

bool HostSession::canEditDeck() const
{
    const std::optional<HostInfo> &info = m_facts.hostInfo();
    // Editing needs both a live link and the host's own permission in its info.
    return isConnected() && info && info->deckEditingAllowed;
}

// The link.

void HostSession::open(const DiscoveredHost &host, const PairingToken &code)
{
    // Every open turns auto-reconnect back on, after close or requirePairing had turned it off.
    setAutoReconnect(true);
    setStatus(ConnectionStatus::connecting(host));
    auto *connection =
        new HostConnection(m_finder.discovery(), host.endpoint, m_clientName, code, this);
    connection->answerLimit = m_answerLimit;
    connection->sharesDecks = true;
    m_connection = connection;
    emit connectionChanged();
    // dropConnection increments m_linkEpoch, so once this connection is dropped its handlers go
    // quiet, even for signals already queued.
    const quint64 epoch = m_linkEpoch;
    QObject::connect(connection, &HostConnection::eventOccurred, this,
                     [this, epoch, host, code](const HostConnection::Event &event) {
                         if (epoch != m_linkEpoch)
                             return;
                         if (const auto *message = std::get_if<Message>(&event))
                             handleMessage(*message, host, code);
                         else
                             handleStatus(std::get<HostConnection::Status>(event), host, code);
                     });
    QObject::connect(connection, &HostConnection::deckArrived, this,
                     [this, epoch, host](const SharedDeck &deck) {
                         if (epoch == m_linkEpoch)
                             handleDeck(deck, host);
                     });
    connection->start();
}

void HostSession::dropConnection()
{
    ++m_linkEpoch;
    m_reconnectTimer.stop();
    if (HostConnection *connection = m_connection.data()) {
        QObject::disconnect(connection, nullptr, this, nullptr);
        connection->disconnectFromHost();
        connection->deleteLater();
    }
    // Cleared and signalled even when there was no connection.
    m_connection = nullptr;
    m_states.setArrived(false);
    emit connectionChanged();
}

void HostSession::close()
{
    setAutoReconnect(false);
    // Unlike requirePairing, close clears host info and catalog and fails waiting requests.
    m_facts.setHostInfo(std::nullopt);
    m_facts.setCatalog(std::nullopt);
    m_requests.pending().failAll();
    m_facts.setTlsSummary(std::nullopt);
    dropConnection();
    // Flushed before the deck is cleared, so the last deck reaches the cache.
    m_keepDeck.flush();
    setDeck(noSharedDeck());
    m_states.clear();
    m_marks.clearPending();
    setStatus(ConnectionStatus::idle());
}

void HostSession::requirePairing(const DiscoveredHost &host, const std::optional<QString> &reason)
{
    setAutoReconnect(false);
    dropConnection();
    m_keepDeck.flush();
    setDeck(noSharedDeck());
    m_states.clear();
    m_facts.setTlsSummary(std::nullopt);
    setStatus(ConnectionStatus::needsPairing(host, reason));
}

void HostSession::handleStatus(const HostConnection::Status &status, const DiscoveredHost &host,
                               const PairingToken &code)
{
    using Kind = HostConnection::Status::Kind;
    switch (status.kind) {
    case Kind::connecting:
        setStatus(ConnectionStatus::connecting(host));
        return;
    case Kind::connected:
        // The status turns connected only once the host's deck is in hand.
        m_facts.setTlsSummary(status.text);
        return;
    // Resolution and waiting change nothing the session shows; waiting is only logged.
    case Kind::resolved:
        return;
    case Kind::waiting:
        qCDebug(lcClientModel, "waiting: %s", qUtf8Printable(status.text.value_or(QString())));
        return;
    case Kind::rejected:
        // The TLS handshake failed: the host holds a different code than the one used.
        dropConnection();
        emit codeRejected(host, code);
        return;
    case Kind::networkDown:
        dropConnection();
        // Unlike a disconnect, this sets its own failure text, does not fail waiting requests here
        // and never starts the reconnect timer.
        m_marks.clearPending();
        setStatus(ConnectionStatus::failed(
            QStringLiteral("Can't reach the local network. Check that this computer is "
                           "connected to the network.")));
        return;
    case Kind::disconnected:
        // The epoch is bumped first, so no later event from this connection interferes with the
        // handling below.
        dropConnection();
        handleDisconnected(status.text, host);
        return;
    }
}

void HostSession::handleDisconnected(const std::optional<QString> &reason,
                                     const DiscoveredHost &host)
{
    qCInfo(lcClientModel, "The link to %s ended: %s", qUtf8Printable(OutsideText::forLog(host.name)),
           qUtf8Printable(reason.value_or(QStringLiteral("closed"))));
    m_marks.clearPending();
    m_requests.pending().failAll();
    // A host that demanded pairing, or refused this version, keeps that status: no failure is
    // shown and no reconnect follows.
    if (m_status.kind() == ConnectionStatus::Kind::needsPairing || m_facts.refusedForVersion())
        return;
    setStatus(ConnectionStatus::failed(reason.value_or(QStringLiteral("disconnected"))));
    // Reconnects only while auto-reconnect is on and the finder still lists the host by its stable
    // key; the timer emits reconnectDue after reconnectDelay.
    if (!m_autoReconnect || !m_finder.isListed(host))
        return;
    m_reconnectTimer.start();
}

// Sending without waiting.

bool HostSession::send(const Message &message)
{
    if (m_connection && m_connection->send(message))
        return true;
    // Any failed send leaves "Not connected" as the notice, whether there was no connection or the
    // connection refused the message.
    m_marks.setLastNotice(notConnectedNotice);
    return false;
}

void HostSession::requestState()
{
    // No reply is awaited here; whatever the host sends back arrives as an ordinary message event.
    send(Message(Message::RequestState{}));
}

void HostSession::requestCatalog()
{
    send(Message(Message::RequestCatalog{}));
}

} // namespace Quorvel
