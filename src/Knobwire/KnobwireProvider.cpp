/*
 * Runs the provider side of the protocol. start() makes a fresh key, watches for queries, and
 * opens a loopback listener on a port the system chooses. Once the listener has a port, the
 * provider records it, arms the goodbye through m_listenerHandle, and announces itself; later
 * queries are answered through announceSoon, spaced by announceInterval. Each incoming connection
 * is checked for the same user and against the session limits, then becomes a Session that must
 * send a hello carrying the announced key before anything else. After that hello the session gets
 * this provider's hello and its controls. A failed listener is dropped and tried again after
 * listenerRetry, and stop() posts the goodbye and cancels every session.
 */
#include "Knobwire/KnobwireProvider.h"

#include "Knobwire/KnobwireLogging.h"
#include "Knobwire/KnobwireProviderSession.h"
#include "Knobwire/Limits.h"
#include "Knobwire/LineConnection.h"
#include "Knobwire/MakeKey.h"
#include "Knobwire/PeerWiring.h"
#include "Knobwire/ProtocolVersion.h"
#include "Knobwire/ProviderRules.h"
#include "Knobwire/Sanitize.h"
#include "Platform/Session/LoopbackPeerUser.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Knobwire {

namespace {

const QString keyNeededText = u"hello needs the \"key\" from the announcement"_s;
const QString listenFailurePrefix = u"Couldn't listen: "_s;

bool listenOnLoopback(QTcpServer &listener)
{
    // Port 0 lets the system pick a free port; listenerReady reads the real one back.
    return listener.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

} // namespace

// The listen and peer-user functions fall back to loopback listening and LoopbackPeerUser::of when
// they are empty.
KnobwireProvider::KnobwireProvider(const QString &app, const QString &name,
                                   const std::optional<QString> &version,
                                   const QList<Control> &controls, Discovery discovery,
                                   Timings timings, Listen listen, PeerUser peerUser,
                                   QObject *parent)
    : QObject(parent), m_identity(Hello::own(app, name, version)), m_controls(sanitize(controls)),
      m_key(makeKey()), m_discovery(std::move(discovery)), m_timings(timings),
      m_listen(listen ? std::move(listen) : Listen(listenOnLoopback)),
      m_peerUser(peerUser ? std::move(peerUser) : PeerUser(Quorvel::LoopbackPeerUser::of)),
      m_observers(m_discovery.center)
{
    m_restartTask.setSingleShot(true);
    m_restartTask.setTimerType(Qt::PreciseTimer);
    connect(&m_restartTask, &QTimer::timeout, this, [this] {
        // A retry that fires after stop() opens nothing.
        if (m_running) {
            startListening();
        }
    });
    m_announceTask.setSingleShot(true);
    m_announceTask.setTimerType(Qt::PreciseTimer);
    // announceNow itself returns early when the provider is stopped or has no port.
    connect(&m_announceTask, &QTimer::timeout, this, &KnobwireProvider::announceNow);
}

KnobwireProvider::~KnobwireProvider() = default;

void KnobwireProvider::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    // A fresh key on every start, so a key taken from an earlier run no longer matches in
    // handleHello.
    m_key = makeKey();
    const QPointer<KnobwireProvider> self(this);
    m_observers.observe(m_discovery.queryName(), [self](const auto &, const auto &) {
        if (self) {
            self->announceSoon();
        }
    });
    startListening();
}

void KnobwireProvider::startListening()
{
    // Each attempt gets its own listener. On failure it is deleted here, and the retry builds a
    // new one.
    auto *listener = new QTcpServer;
    if (!m_listen(*listener)) {
        const QString error = listener->errorString();
        delete listener;
        listenerFailed(listenFailurePrefix + error);
        return;
    }
    // The listener is held with no goodbye until listenerReady knows its port.
    m_listenerHandle.set(listener, std::nullopt);
    connect(listener, &QTcpServer::newConnection, this, [this, listener] { accept(listener); });
    // A listener that can no longer accept is as good as failed: start over with a new one.
    connect(listener, &QTcpServer::acceptError, this, [this, listener] {
        // Errors from a listener that has since been replaced are ignored.
        if (m_listenerHandle.current() == listener) {
            listenerFailed(listenFailurePrefix + listener->errorString());
        }
    });
    listenerReady(listener);
}

void KnobwireProvider::listenerReady(QTcpServer *listener)
{
    if (m_listenerHandle.current() != listener || listener->serverPort() == 0) {
        return;
    }
    m_port = listener->serverPort();
    m_problem.reset();
    // The goodbye is built now, with the port and the key as they stand, and is held with the
    // listener.
    m_listenerHandle.set(listener, ListenerHandle::Goodbye{m_discovery, announcement().json()});
    announceNow();
}

void KnobwireProvider::listenerFailed(const QString &text)
{
    qCCritical(lcKnobwireProvider, "%s", qUtf8Printable(text));
    m_problem = text;
    // With the port reset, announceNow stays silent until a new listener is ready.
    m_listenerHandle.clear();
    m_port.reset();
    m_restartTask.start(m_timings.listenerRetry);
}

void KnobwireProvider::announceSoon()
{
    // At most one delayed announcement waits at a time.
    if (!m_running || m_announceTask.isActive()) {
        return;
    }
    const auto sinceLast = std::chrono::milliseconds(
        m_lastAnnounce.isValid() ? m_lastAnnounce.elapsed() : m_timings.announceInterval.count());
    // With an interval of 1000 ms and the last announcement 300 ms ago, the wait is 700 ms; at
    // 1200 ms ago it is negative, so the announcement goes out now.
    const auto wait = m_timings.announceInterval - sinceLast;
    if (wait.count() > 0) {
        m_announceTask.start(wait);
    } else {
        announceNow();
    }
}

void KnobwireProvider::announceNow()
{
    if (!m_running || !m_port) {
        return;
    }
    m_lastAnnounce.start();
    m_discovery.center.post(m_discovery.announceName(), announcement().json());
}

Announcement KnobwireProvider::announcement() const
{
    // Without a port the announcement carries 0. The pid is this process's, and consumers pass it
    // to their sender check.
    return Announcement{.app = m_identity.app,
                        .name = m_identity.name,
                        .port = m_port.value_or(0),
                        .protocol = protocolVersion,
                        .key = m_key,
                        .pid = static_cast<qint32>(QCoreApplication::applicationPid())};
}

void KnobwireProvider::accept(QTcpServer *listener)
{
    // Drains every pending connection in one go.
    while (listener->hasPendingConnections()) {
        QTcpSocket *socket = listener->nextPendingConnection();
        if (!fromThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Recounted for every socket, since each addSession appends a session that is not ready
        // yet.
        const auto pending = std::count_if(m_sessions.cbegin(), m_sessions.cend(),
                                           [](const Session *session) { return !session->ready; });
        // The total session limit and the limit on sessions still in handshake are both enforced;
        // a socket over either is aborted.
        if (m_sessions.size() >= Limits::maxPeers || pending >= Limits::maxPendingSessions) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        addSession(socket);
    }
}

bool KnobwireProvider::fromThisUser(const QAbstractSocket &connection)
{
    const std::optional<uid_t> user = m_peerUser(connection);
    // A user that cannot be found is none and never equals the effective uid.
    if (user == ::geteuid())
        return true;
    // Each refused user is logged only once; an unknown user is recorded as -1.
    if (!m_refusedUsers.contains(user ? qint64(*user) : -1)) {
        m_refusedUsers.insert(user ? qint64(*user) : -1);
        if (user)
            qCWarning(lcKnobwireProvider, "Refusing connections of another user (uid %lld)",
                      static_cast<long long>(*user));
        else
            qCWarning(lcKnobwireProvider,
                      "Refusing a connection whose user can't be told (its other end is gone)");
    }
    return false;
}

void KnobwireProvider::addSession(QTcpSocket *socket)
{
    auto *session = new Session(socket, this);
    m_sessions.append(session);
    LineConnection &connection = *session->connection;
    // Before the hello only lines up to maxHelloLine are taken; handleHello raises the limit to
    // maxLine afterwards.
    connection.maxLine = Limits::maxHelloLine;
    wirePeer(this, session, &KnobwireProvider::handle, &KnobwireProvider::sessionClosed,
             m_timings.helloLimit, Hello::firstText());
    connection.start();
}

void KnobwireProvider::handle(const Message &message, Session *session)
{
    // Any message but a hello from a session not yet ready fails it.
    if (!session->ready) {
        if (const auto *hello = message.as<Hello>()) {
            handleHello(*hello, session);
        } else {
            session->connection->fail(Hello::firstText());
        }
        return;
    }
    if (const auto *turn = message.as<Message::Turn>()) {
        handleTurn(*turn, session);
    } else if (const auto *press = message.as<Message::Press>()) {
        handlePress(*press, session);
    } else if (const auto *request = message.as<Message::MeterSubscribe>()) {
        handleMeterSubscribe(*request, session);
    } else if (const auto *error = message.as<Message::Error>()) {
        // An error line from the consumer is only logged.
        qCInfo(lcKnobwireProvider, "%s says: %s", qUtf8Printable(session->peer->name),
               qUtf8Printable(error->message));
    }
}

void KnobwireProvider::handleHello(const Hello &hello, Session *session)
{
    // A hello without a key, or with a key that does not match, fails the session and leaves it
    // not ready.
    if (!hello.key || !keysMatch(*hello.key, m_key)) {
        session->connection->fail(keyNeededText);
        return;
    }
    Hello peer = hello;
    // The key is removed before the hello is stored, so consumers() never hands it out.
    peer.key.reset();
    session->peer = peer;
    session->ready = true;
    session->handshakeTimeout.stop();
    session->connection->maxLine = Limits::maxLine;
    // The hello goes before the controls, in that order, because the consumer fails controls that
    // arrive before a hello.
    session->connection->send(Message::hello(m_identity));
    session->connection->send(controlsMessage());
    // A consumer that cannot even take the first two lines is gone already, and its close has
    // told the owner.
    if (!session->connection->closed() && onConsumersChange) {
        onConsumersChange(consumers());
    }
}

void KnobwireProvider::sessionClosed(Session *session)
{
    session->handshakeTimeout.stop();
    // A session that is no longer in the list, for example after stop() emptied it, is left alone.
    if (!m_sessions.removeOne(session)) {
        return;
    }
    session->deleteLater();
    // Only sessions that had finished their handshake were counted as consumers, so only their
    // loss is reported.
    if (session->ready && onConsumersChange) {
        onConsumersChange(consumers());
    }
    refreshWatchedMeters();
}

void KnobwireProvider::stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    if (m_port) {
        // A goodbye is posted only when a port was announced.
        m_discovery.center.post(m_discovery.goodbyeName(), announcement().json());
    }
    m_observers.removeAll();
    m_restartTask.stop();
    m_announceTask.stop();
    m_listenerHandle.clear();
    m_port.reset();
    // A snapshot of QPointers, since a cancel may close a session and change m_sessions while the
    // loop runs.
    const QList<QPointer<Session>> sessions(m_sessions.cbegin(), m_sessions.cend());
    for (const QPointer<Session> &session : sessions) {
        if (session && !session->connection->closed()) {
            session->connection->cancel();
        }
    }
    m_sessions.clear();
    refreshWatchedMeters();
}

QList<Hello> KnobwireProvider::consumers() const
{
    QList<Hello> result;
    for (const Session *session : m_sessions) {
        // Only sessions that have finished their hello are listed, with their keys already
        // removed.
        if (session->ready && session->peer) {
            result.append(*session->peer);
        }
    }
    return result;
}

} // namespace Knobwire
