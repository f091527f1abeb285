#include "QuorvelCore/Link/LinkTransport.h"

#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/WireCodec.h"

#include "Platform/Memory/MallocArenas.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSslCipher>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <utility>
#include <variant>

namespace Quorvel {

namespace {

// TLS version codes as they travel in the handshake.
constexpr quint16 tls12 = 0x0303;
constexpr quint16 tls13 = 0x0304;

// Qt names versions and suites, it does not number them. The link allows TLS 1.2 with one suite
// only, so these are all a session of ours can report.
constexpr std::array<std::pair<const char *, quint16>, 1> suiteCodes{{
    {LinkParameters::cipherName, 0x00A8},
}};

std::optional<quint16> versionCode(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_3:
        return tls13;
    case QSsl::TlsV1_2:
        return tls12;
    default:
        return std::nullopt;
    }
}

std::optional<quint16> suiteCode(const QSslCipher &cipher)
{
    for (const auto &[name, code] : suiteCodes) {
        if (cipher.name() == QLatin1String(name))
            return code;
    }
    return std::nullopt;
}

// The time messages are handed on in one turn of the event loop before it turns again.
constexpr std::chrono::milliseconds turnBudget{8};

// QWebSocket gives up on a frame whose rest has not come within 5 s of the socket's last news:
// reading is held for less than that at a time, even while decoding takes longer (a thread pool
// held by other work), and maxWaitingText bounds what comes in meanwhile.
constexpr std::chrono::milliseconds longestHold{3500};

// A socket whose read buffer was full stops taking data off the network, and taking data out of
// its buffer does not start it again: a TLS socket decrypts more only when asked for more than it
// holds (QWebSocket asks for a frame only once all of it is there), and its TCP socket reads
// again only when its read buffer size is set while there is room. Both are asked here; the rest
// comes with the socket's next readyRead.
void resumeNetworkReading(QAbstractSocket &socket)
{
    // Asking for a byte more than the socket holds: only copied, and at most its read buffer.
    socket.peek(socket.bytesAvailable() + 1);
    const qint64 size = socket.readBufferSize();
    if (size == 0)
        return;
    socket.setReadBufferSize(size + 1);
    socket.setReadBufferSize(size);
}

// Text of a message, two bytes a character, from which what decoding it freed is given back to
// the system: a quarter of the largest message.
constexpr qint64 givesBackFrom = 2 * LinkParameters::maxMessageSize / 4;

// One WebSocket message as it came: a text one, or a binary one.
using Payload = std::variant<QString, QByteArray>;

QByteArray bytesOf(const Payload &payload)
{
    if (const auto *text = std::get_if<QString>(&payload)) {
        // Qt makes room for three bytes a unit, 3 MiB for a text of 1 MiB kept while the tree is
        // read from it: given back at once (in place).
        QByteArray bytes = text->toUtf8();
        bytes.squeeze();
        return bytes;
    }
    return std::get<QByteArray>(payload);
}

// The memory a waiting message takes.
qint64 sizeOf(const Payload &payload)
{
    if (const auto *text = std::get_if<QString>(&payload))
        return text->size() * qint64(sizeof(QChar));
    return std::get<QByteArray>(payload).size();
}

// The messages of one link waiting to be decoded aside, taken one at a time by one task of the
// thread pool.
struct DecodeQueue {
    QMutex mutex;
    std::deque<Payload> payloads;
    bool running = false;
};

// One receive loop: it delivers until the link ends, then lets go of the socket's signals.
struct ReceiveLoop : std::enable_shared_from_this<ReceiveLoop> {
    std::function<void(Message &&)> onMessage;
    std::function<void(const std::optional<QString> &)> onEnd;
    QList<QMetaObject::Connection> connections;
    bool ended = false;
    // Decoding aside: what waits, and the object on the reading thread that takes the results.
    std::shared_ptr<DecodeQueue> queue;
    std::shared_ptr<QObject> courier;
    qint64 waitingText = 0;
    int waiting = 0;
    // Messages decoded aside, handed on a few at a time.
    std::deque<std::pair<std::optional<Message>, qint64>> ready;
    bool handingOn = false;
    // The turn of the event loop in which messages were taken in place: past its budget, the
    // rest go aside, so that a host sending thousands of small messages a second never holds
    // the loop for longer than a budget.
    QElapsedTimer turn;
    bool inTurn = false;
    // The end came while messages still waited to be decoded: it follows them.
    std::optional<std::optional<QString>> endAfterWaiting;
    // What is kept back, as the link's owner sees it.
    std::shared_ptr<LinkReading> reading = std::make_shared<LinkReading>();
    // The link's TLS socket, which QWebSocket reads whenever it says data came, taking in all it
    // holds: while too much waits, its signals are held, so that it fills its read buffer (at
    // most LinkParameters::readAhead) and stops taking data off the network.
    QPointer<QAbstractSocket> tcp;
    // QWebSocket was told the socket ended (by the socket, or here for an end that came while
    // its signals were held).
    bool endTold = false;
    bool resumeQueued = false;

    // The owner let go of the link while its reading was held: the socket tells what happens
    // next, and what it told meanwhile (its end, which QWebSocket waits for to let go of it).
    ~ReceiveLoop()
    {
        if (!reading->held || !tcp)
            return;
        tcp->blockSignals(false);
        if (endTold)
            return;
        QMetaObject::invokeMethod(
            tcp.data(),
            [tcp = tcp] {
                if (tcp && tcp->state() == QAbstractSocket::UnconnectedState)
                    emit tcp->stateChanged(QAbstractSocket::UnconnectedState);
            },
            Qt::QueuedConnection);
    }

    void receive(const Payload &payload)
    {
        if (ended || endAfterWaiting)
            return;
        if (!queue || (waiting == 0 && sizeOf(payload) <= maxDecodedInPlace && withinTurn())) {
            deliver(WireCodec::decode(bytesOf(payload)));
            return;
        }
        waitingText += sizeOf(payload);
        reading->waitingText = waitingText;
        if (waitingText > maxWaitingText) {
            endNow(QStringLiteral("the host sent more than this computer could take in"));
            return;
        }
        ++waiting;
        if (waitingText > holdReadingAbove)
            holdReading();
        else
            resumeAfterThisTurn();
        QMutexLocker lock(&queue->mutex);
        queue->payloads.push_back(payload);
        if (queue->running)
            return;
        queue->running = true;
        QThreadPool::globalInstance()->start(
            [queue = queue, courier = courier, loop = weak_from_this()] {
                decodeWaiting(*queue, courier.get(), loop);
            });
    }

    // Whether the messages taken in place in this turn of the event loop are within its budget.
    bool withinTurn()
    {
        if (!inTurn) {
            inTurn = true;
            turn.start();
            QMetaObject::invokeMethod(
                courier.get(),
                [loop = weak_from_this()] {
                    if (const std::shared_ptr<ReceiveLoop> alive = loop.lock())
                        alive->inTurn = false;
                },
                Qt::QueuedConnection);
        }
        return turn.elapsed() < turnBudget.count();
    }

    // On the pool's thread: decodes what waits, in order, and hands each result to the courier's
    // thread.
    static void decodeWaiting(DecodeQueue &queue, QObject *courier,
                              const std::weak_ptr<ReceiveLoop> &loop)
    {
        for (;;) {
            Payload payload;
            {
                QMutexLocker lock(&queue.mutex);
                if (queue.payloads.empty()) {
                    queue.running = false;
                    return;
                }
                payload = std::move(queue.payloads.front());
                queue.payloads.pop_front();
            }
            const qint64 size = sizeOf(payload);
            const QByteArray bytes = bytesOf(payload);
            // A text came as UTF-16, twice its bytes: gone before the tree is read from them.
            payload = Payload();
            std::optional<Message> message = WireCodec::decode(bytes);
            QMetaObject::invokeMethod(
                courier,
                [loop, size, message = std::move(message)]() mutable {
                    if (const std::shared_ptr<ReceiveLoop> alive = loop.lock())
                        alive->decoded(std::move(message), size);
                },
                Qt::QueuedConnection);
            // The text it came in and the tree read from it are gone.
            if (size >= givesBackFrom)
                giveBackFreedMemory();
        }
    }

    // On the reading thread: a message decoded aside waits its turn to be handed on.
    void decoded(std::optional<Message> message, qint64 size)
    {
        ready.emplace_back(std::move(message), size);
        if (!handingOn) {
            handingOn = true;
            handOnLater();
        }
    }

    // Hands on what waits in a later turn of the courier's event loop, unless the loop is gone.
    void handOnLater()
    {
        QMetaObject::invokeMethod(
            courier.get(),
            [loop = weak_from_this()] {
                if (const std::shared_ptr<ReceiveLoop> alive = loop.lock())
                    alive->handOn();
            },
            Qt::QueuedConnection);
    }

    // Hands on what was decoded, in order, for at most a turn's budget (one message at least),
    // then lets the event loop turn before going on.
    void handOn()
    {
        QElapsedTimer spent;
        spent.start();
        while (!ready.empty() && !ended) {
            auto [message, size] = std::move(ready.front());
            ready.pop_front();
            --waiting;
            waitingText -= size;
            reading->waitingText = waitingText;
            if (reading->held && waitingText < readAgainBelow)
                readAgainAfterThisTurn();
            deliver(std::move(message));
            if (waiting == 0 && endAfterWaiting) {
                endNow(*endAfterWaiting);
                return;
            }
            if (spent.elapsed() >= turnBudget.count() && !ready.empty()) {
                handOnLater();
                return;
            }
        }
        handingOn = false;
    }

    // Handed on, not copied: a deck at the message limit takes milliseconds to copy.
    void deliver(std::optional<Message> message) const
    {
        if (!ended && message)
            onMessage(std::move(*message));
    }

    void end(const std::optional<QString> &error)
    {
        if (waiting > 0) {
            if (!endAfterWaiting)
                endAfterWaiting = error;
            return;
        }
        endNow(error);
    }

    // Once QWebSocket has taken what the socket holds, has the socket read on.
    void resumeAfterThisTurn()
    {
        if (!tcp || resumeQueued)
            return;
        resumeQueued = true;
        QMetaObject::invokeMethod(
            courier.get(),
            [loop = weak_from_this()] {
                const std::shared_ptr<ReceiveLoop> alive = loop.lock();
                if (!alive)
                    return;
                alive->resumeQueued = false;
                if (!alive->ended && !alive->reading->held && alive->tcp)
                    resumeNetworkReading(*alive->tcp);
            },
            Qt::QueuedConnection);
    }

    void holdReading()
    {
        if (reading->held || !tcp)
            return;
        reading->held = true;
        ++reading->holds;
        tcp->blockSignals(true);
        QTimer::singleShot(longestHold, courier.get(),
                           [loop = weak_from_this(), hold = reading->holds] {
                               const std::shared_ptr<ReceiveLoop> alive = loop.lock();
                               if (alive && alive->reading->held && alive->reading->holds == hold)
                                   alive->readAgain();
                           });
    }

    // From inside the hand-on, which a message taken in place now would pass.
    void readAgainAfterThisTurn()
    {
        QMetaObject::invokeMethod(
            courier.get(),
            [loop = weak_from_this()] {
                if (const std::shared_ptr<ReceiveLoop> alive = loop.lock())
                    alive->readAgain();
            },
            Qt::QueuedConnection);
    }

    // Lets the socket's signals through again and tells QWebSocket of what came meanwhile: the
    // data in the socket's buffer (taking it in may hold reading again), then, a turn later,
    // asks the socket for more and tells of the end of the link if it came, which no signal
    // told while held.
    void readAgain()
    {
        if (!reading->held || ended)
            return;
        reading->held = false;
        if (!tcp)
            return;
        tcp->blockSignals(false);
        if (tcp->bytesAvailable() > 0)
            emit tcp->readyRead();
        QMetaObject::invokeMethod(
            courier.get(),
            [loop = weak_from_this()] {
                const std::shared_ptr<ReceiveLoop> alive = loop.lock();
                if (!alive || alive->ended || alive->reading->held || !alive->tcp)
                    return;
                QAbstractSocket &socket = *alive->tcp;
                resumeNetworkReading(socket);
                if (!alive->endTold && socket.state() == QAbstractSocket::UnconnectedState) {
                    // As the socket tells an end: its error first, if any, then its state,
                    // from which QWebSocket tells it ended.
                    alive->endTold = true;
                    if (socket.error() != QAbstractSocket::UnknownSocketError)
                        emit socket.errorOccurred(socket.error());
                    emit socket.stateChanged(QAbstractSocket::UnconnectedState);
                }
            },
            Qt::QueuedConnection);
    }

    void endNow(const std::optional<QString> &error)
    {
        if (ended)
            return;
        ended = true;
        if (reading->held && tcp)
            tcp->blockSignals(false);
        reading->held = false;
        for (const QMetaObject::Connection &connection : std::as_const(connections))
            QObject::disconnect(connection);
        onEnd(error);
    }
};

// A close that either end asks for in the ordinary way is a clean end; any other close code
// means the link broke (for example a message over the limit).
std::optional<QString> closeError(const QWebSocket &socket)
{
    const QWebSocketProtocol::CloseCode code = socket.closeCode();
    if (code == QWebSocketProtocol::CloseCodeNormal ||
        code == QWebSocketProtocol::CloseCodeGoingAway)
        return std::nullopt;
    if (!socket.closeReason().isEmpty())
        return socket.closeReason();
    return QStringLiteral("closed with code %1").arg(int(code));
}

} // namespace

QString tlsSummary(quint16 version, quint16 cipherSuite)
{
    QString text;
    switch (version) {
    case tls13:
        text = QStringLiteral("TLS 1.3");
        break;
    case tls12:
        text = QStringLiteral("TLS 1.2");
        break;
    default:
        text = QStringLiteral("TLS (%1)").arg(version);
        break;
    }
    return text + QStringLiteral(" / 0x") + QString::number(cipherSuite, 16).toUpper();
}

std::optional<QString> tlsSummary(const QSslConfiguration &session)
{
    const std::optional<quint16> version = versionCode(session.sessionProtocol());
    const std::optional<quint16> suite = suiteCode(session.sessionCipher());
    if (!version || !suite)
        return std::nullopt;
    return tlsSummary(*version, *suite);
}

std::optional<QString> encodeForLink(const Message &message, QString *error)
{
    const std::optional<QByteArray> bytes = WireCodec::encode(message, error);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > LinkParameters::maxMessageSize) {
        if (error) {
            *error = QStringLiteral("the message is %1 bytes, more than the link's limit of %2")
                         .arg(bytes->size())
                         .arg(LinkParameters::maxMessageSize);
        }
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

std::shared_ptr<const LinkReading>
receiveMessages(QWebSocket *socket, QObject *context, std::function<void(Message &&)> onMessage,
                std::function<void(const std::optional<QString> &error)> onEnd, Decoding decoding)
{
    auto loop = std::make_shared<ReceiveLoop>();
    loop->onMessage = std::move(onMessage);
    loop->onEnd = std::move(onEnd);
    if (decoding == Decoding::aside) {
        loop->queue = std::make_shared<DecodeQueue>();
        // Deleted on its own thread once the loop and the last decoding task let go of it.
        loop->courier =
            std::shared_ptr<QObject>(new QObject, [](QObject *courier) { courier->deleteLater(); });
        // QWebSocket makes its socket as its own child and offers no other way to reach it.
        loop->tcp = socket->findChild<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly);
    }
    loop->connections = {
        QObject::connect(socket, &QWebSocket::textMessageReceived, context,
                         [loop](const QString &text) { loop->receive(text); }),
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, context,
                         [loop](const QByteArray &bytes) { loop->receive(bytes); }),
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         context,
                         [loop, socket](QAbstractSocket::SocketError error) {
                             // The peer closing its side is the end of its data, not a failure.
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 loop->end(std::nullopt);
                             else
                                 loop->end(socket->errorString());
                         }),
        // QWebSocket may tell of the end before the error that caused it; the error, if any,
        // comes within the same turn of the event loop and then wins.
        QObject::connect(socket, &QWebSocket::disconnected, context,
                         [loop, socket = QPointer<QWebSocket>(socket), context] {
                             loop->endTold = true;
                             QMetaObject::invokeMethod(
                                 context,
                                 [loop, socket] {
                                     loop->end(socket ? closeError(*socket) : std::nullopt);
                                 },
                                 Qt::QueuedConnection);
                         }),
    };
    return loop->reading;
}

} // namespace Quorvel
