/*
 * Tests LineConnection, which exchanges Message values as JSON lines over TCP. The tests cover how
 * lines are framed, blank lines, the line limit (maxLine) that can be changed while reading, and
 * the error line sent on refusal followed by closing. They also cover the grace period after
 * closing that is counted by gracefulCloses(), the caps on sends in flight, and cancelling or
 * destroying the connection from inside its own callbacks. Most tests wrap an accepted loopback
 * socket and drive a raw QTcpSocket as its peer. The last few build outbound connections with
 * LineConnection::connect. Qt Test runs the slots in declaration order, which the final slot
 * relies on.
 */
#include "Knobwire/LineConnection.h"
#include "Knobwire/GracefulClose.h"
#include "Knobwire/Limits.h"
#include "KnobwireTestSupport.h"
#include "TestEntry.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Knobwire;
using namespace KnobwireTest;
using namespace Qt::StringLiterals;

namespace {

// A line connection accepted by a listener on loopback, and a raw socket as its peer, so that
// the test controls every byte that crosses.
struct AcceptedPair {
    // The listener keeps the accepted socket reachable, and the raw peer lets the test see and
    // write every byte directly.
    QTcpServer server;
    QTcpSocket peer;
    // The socket handed to the connection. It is kept here only so tests can watch its signals.
    QTcpSocket *accepted = nullptr;
    std::unique_ptr<LineConnection> connection;
    QList<Message> messages;
    // Counts onClose calls, so that a second close would show up as 2.
    int closes = 0;
    // Every byte the peer has read, used to check error lines exactly.
    QByteArray received;
    // Set when the peer's socket disconnects, which shows the connection ended the stream.
    bool peerEnded = false;

    // Callbacks are set before start() so that nothing delivered during start is lost. Returns
    // false on any failure so that the caller's QVERIFY stops the test.
    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost)) {
            return false;
        }
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, waitMs)) {
            return false;
        }
        accepted = server.nextPendingConnection();
        connection = std::make_unique<LineConnection>(accepted);
        connection->onMessage = [this](const Message &message) { messages.append(message); };
        connection->onClose = [this] { ++closes; };
        QObject::connect(&peer, &QTcpSocket::readyRead, &peer,
                         [this] { received += peer.readAll(); });
        QObject::connect(&peer, &QTcpSocket::disconnected, &peer, [this] { peerEnded = true; });
        connection->start();
        return peer.waitForConnected(waitMs);
    }

    void write(const QByteArray &bytes)
    {
        // Flushing pushes the bytes into the socket at once, instead of leaving them until the
        // event loop runs.
        peer.write(bytes);
        peer.flush();
    }
};

QByteArray errorLine(const QString &text)
{
    // The exact bytes a connection sends when it fails with this text.
    return Message::error(text).encodeLine();
}

// An error line of exactly `size` bytes, line feed included.
Message errorOfLineSize(qsizetype size)
{
    // The frame is the encoded size of an error with empty text, line feed included. Filling with
    // size minus frame one-byte 'x' characters, which need no escaping, gives a line of exactly
    // size bytes. For example, asking for a 100-byte line when the frame is 30 bytes adds 70 x's.
    const qsizetype frame = Message::error(QString()).encodeLine().size();
    return Message::error(QString(size - frame, u'x'));
}

} // namespace

class LineConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void deliversMessagesInOrder();
    void deliversLineSplitAcrossReads();
    void skipsBlankLines();
    void acceptsLineUpToLimit_data();
    void acceptsLineUpToLimit();
    void refusesLongerLine_data();
    void refusesLongerLine();
    void newLimitAppliesToRestOfChunk();
    void answersUnreadableLineAndStops();
    void failSendsOneErrorLineAndClosesOnce();
    void graceEndsAfterHalfSecond();
    void limitsConnectionsInGrace();
    void errorLineReachesPeerThatKeepsSending();
    void errorLineOutlivesCancelWhilePeerSends();
    void cancelInsideCallbackStopsDelivery();
    void destroyInsideCallbackIsSafe();
    void destroyInsideCloseCallbackIsSafe();
    void capsWritesInFlight();
    void capsBytesInFlight_data();
    void capsBytesInFlight();
    void completedWritesLeaveFlight();
    void connectsAndExchangesLines();
    void refusedConnectionClosesWithoutReady();
    void endOfStreamCloses();
    void deliversLinesOfPeerGoneBeforeStart();
    // Last: it leaves one connection in a grace that outlasts the other tests.
    void peerSeesEndOfStreamBeforeGraceEnds();
};

void LineConnectionTest::deliversMessagesInOrder()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.write(Message::press(u"a"_s, true).encodeLine() +
               Message::press(u"b"_s, false).encodeLine());
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 2, waitMs);
    QCOMPARE(pair.messages.at(0), Message::press(u"a"_s, true));
    QCOMPARE(pair.messages.at(1), Message::press(u"b"_s, false));
    QCOMPARE(pair.closes, 0);
}

void LineConnectionTest::deliversLineSplitAcrossReads()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Each piece waits until the accepted socket has signalled a new read, so the three pieces
    // really arrive as separate chunks. No message may appear before the last piece completes the
    // line.
    QSignalSpy reads(pair.accepted, &QTcpSocket::readyRead);
    const QByteArray line = Message::turn(u"level"_s, 0.25, 3).encodeLine();
    const QList<QByteArray> pieces{line.left(5), line.mid(5, 10), line.mid(15)};
    for (const QByteArray &piece : pieces) {
        const int before = reads.count();
        pair.write(piece);
        QTRY_VERIFY_WITH_TIMEOUT(reads.count() > before, waitMs);
        if (&piece != &pieces.last()) {
            QCOMPARE(pair.messages.size(), 0);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 1, waitMs);
    QCOMPARE(pair.messages.first(), Message::turn(u"level"_s, 0.25, 3));

    // A chunk that ends inside a line keeps it for the next one.
    pair.write(Message::press(u"x"_s, true).encodeLine() + "{\"type\":\"pr");
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 2, waitMs);
    pair.write("ess\",\"id\":\"y\"}\n");
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 3, waitMs);
    QCOMPARE(pair.messages.last(), Message::press(u"y"_s, true));
}

void LineConnectionTest::skipsBlankLines()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Empty lines, lines of only spaces and tabs, and CRLF endings are all accepted without any
    // reply.
    pair.write("\n  \t\r\n\r\n{\"type\":\"press\",\"id\":\"a\"}\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 1, waitMs);
    QCOMPARE(pair.messages.first(), Message::press(u"a"_s, true));
    pair.write(Message::press(u"b"_s, true).encodeLine());
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 2, waitMs);
    // A blank line is skipped quietly, not answered with an error line.
    QVERIFY(pair.received.isEmpty());
    QCOMPARE(pair.closes, 0);
}

void LineConnectionTest::acceptsLineUpToLimit_data()
{
    QTest::addColumn<qsizetype>("maxLine");
    QTest::newRow("1 MiB") << Limits::maxLine;
    QTest::newRow("before hello") << Limits::maxHelloLine;
}

// Both rows must come out the same way: a line exactly at the current limit is delivered.
void LineConnectionTest::acceptsLineUpToLimit()
{
    QFETCH(qsizetype, maxLine);
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->maxLine = maxLine;
    // maxLine bytes of line, then its line feed.
    pair.write(errorOfLineSize(maxLine + 1).encodeLine());
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 1, waitMs);
    // The decoded text must be Limits::maxText long, whatever the size of the line that carried
    // it.
    QCOMPARE(pair.messages.first().as<Message::Error>()->message.size(), Limits::maxText);
    QCOMPARE(pair.closes, 0);
}

void LineConnectionTest::refusesLongerLine_data()
{
    QTest::addColumn<qsizetype>("maxLine");
    QTest::addColumn<bool>("lineFeed");
    QTest::addColumn<QString>("answer");

    QTest::newRow("1 MiB and one byte") << Limits::maxLine << true << u"A line longer than 1 MB"_s;
    QTest::newRow("1 MiB and one byte without line feed")
        << Limits::maxLine << false << u"A line longer than 1 MB"_s;
    QTest::newRow("before hello") << Limits::maxHelloLine << true << u"Send hello first"_s;
    QTest::newRow("before hello without line feed")
        << Limits::maxHelloLine << false << u"Send hello first"_s;
}

// Each limit is refused with its own answer, and a partial line that is already too long is
// refused before any line feed arrives.
void LineConnectionTest::refusesLongerLine()
{
    QFETCH(qsizetype, maxLine);
    QFETCH(bool, lineFeed);
    QFETCH(QString, answer);
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->maxLine = maxLine;
    // One byte over the limit: maxLine + 1 bytes before the line feed. Dropping the line feed
    // leaves exactly those bytes in the buffer with no end of line.
    QByteArray line = errorOfLineSize(maxLine + 2).encodeLine();
    if (!lineFeed) {
        line.chop(1);
    }
    pair.write(line);
    QTRY_COMPARE_WITH_TIMEOUT(pair.closes, 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    // The peer gets exactly one error line and then the end of stream; nothing from the over-long
    // line is delivered.
    QCOMPARE(pair.received, errorLine(answer));
    QVERIFY(pair.messages.isEmpty());
    QVERIFY(pair.connection->closed());
}

void LineConnectionTest::newLimitAppliesToRestOfChunk()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->maxLine = Limits::maxHelloLine;
    // The limit is raised from inside the callback, as a reader would after the hello. The
    // 5000-byte line in the same chunk must be judged by the new limit.
    pair.connection->onMessage = [&](const Message &message) {
        pair.messages.append(message);
        pair.connection->maxLine = Limits::maxLine;
    };
    pair.write(Message::hello(Hello{u"a"_s, u"A"_s}).encodeLine() +
               errorOfLineSize(5000).encodeLine());
    QTRY_COMPARE_WITH_TIMEOUT(pair.messages.size(), 2, waitMs);
    QCOMPARE(pair.closes, 0);
}

void LineConnectionTest::answersUnreadableLineAndStops()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // The middle line is valid JSON but not an object. The line before it is delivered, and the
    // one after it is never read.
    pair.write(Message::press(u"a"_s, true).encodeLine() + "[1,2]\n" +
               Message::press(u"b"_s, true).encodeLine());
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.received, errorLine(u"Each line must be a JSON object with a \"type\""_s));
    QCOMPARE(pair.messages, QList<Message>{Message::press(u"a"_s, true)});
    QCOMPARE(pair.closes, 1);
}

// The line sent before fail() leaves ahead of the error line. fail() closes synchronously, and any
// later fail() or send() is ignored.
void LineConnectionTest::failSendsOneErrorLineAndClosesOnce()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->send(Message::press(u"before"_s, true));
    pair.connection->fail(u"No controls"_s);
    QCOMPARE(pair.closes, 1);
    QVERIFY(pair.connection->closed());
    pair.connection->fail(u"Again"_s);
    pair.connection->send(Message::press(u"after"_s, true));
    QCOMPARE(pair.closes, 1);
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.received,
             Message::press(u"before"_s, true).encodeLine() + errorLine(u"No controls"_s));
}

// gracefulCloses() counts closed connections whose sockets are still in their grace period.
void LineConnectionTest::graceEndsAfterHalfSecond()
{
    // Graces of earlier cases may still be ending; one ending between the two reads below would
    // hide the grace this case starts.
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
    const int before = LineConnection::gracefulCloses();
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->fail(u"Send hello first"_s);
    // fail() starts the grace synchronously.
    QCOMPARE(LineConnection::gracefulCloses(), before + 1);
    // The line connection may go at once; the grace keeps the socket until it ends.
    pair.connection.reset();
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.received, errorLine(u"Send hello first"_s));
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
}

// Run last: its hour-long grace is still counted when it returns, and would upset the grace counts
// of later tests.
void LineConnectionTest::peerSeesEndOfStreamBeforeGraceEnds()
{
    // The scope guard puts the 500 ms period back even when a check fails and the function returns
    // early.
    const auto restore =
        qScopeGuard([] { GracefulClose::setGracePeriod(std::chrono::milliseconds(500)); });
    // Far longer than the test waits: only the half-close can end the peer's stream.
    GracefulClose::setGracePeriod(std::chrono::hours(1));
    const int before = LineConnection::gracefulCloses();
    AcceptedPair pair;
    QVERIFY(pair.open());
    // An unreadable line followed by far more data than the connection will read. The peer still
    // gets the error line and then its end of stream while the grace is still running.
    pair.write("oops\n" + QByteArray(100000, 'z'));
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.received, errorLine(u"Each line must be a JSON object with a \"type\""_s));
    QCOMPARE(LineConnection::gracefulCloses(), before + 1);
}

// When 40 connections fail at once, only 32 of them can be in grace. Each of them still closes and
// its peer still sees the end of stream.
void LineConnectionTest::limitsConnectionsInGrace()
{
    constexpr int maxInGrace = 32;
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
    const int connections = maxInGrace + 8;
    std::vector<std::unique_ptr<AcceptedPair>> pairs;
    for (int i = 0; i < connections; ++i) {
        pairs.push_back(std::make_unique<AcceptedPair>());
        QVERIFY(pairs.back()->open());
    }
    for (const auto &pair : pairs) {
        pair->connection->fail(u"Send hello first"_s);
        QCOMPARE(pair->closes, 1);
    }
    QCOMPARE(LineConnection::gracefulCloses(), maxInGrace);
    for (const auto &pair : pairs) {
        QTRY_VERIFY_WITH_TIMEOUT(pair->peerEnded, waitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
}

void LineConnectionTest::errorLineReachesPeerThatKeepsSending()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    pair.connection->maxLine = Limits::maxHelloLine;
    // An over-long first line, with much more behind it that nobody will read.
    pair.write(QByteArray(200000, 'z'));
    QTRY_COMPARE_WITH_TIMEOUT(pair.closes, 1, waitMs);
    // The peer keeps sending after the close. Those bytes are not read, but the error line must
    // still arrive intact.
    pair.write(QByteArray(200000, 'z'));
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.received, errorLine(u"Send hello first"_s));
}

// With a 100 ms grace, the grace runs out while the peer has read nothing. The error line must
// still be delivered afterwards.
void LineConnectionTest::errorLineOutlivesCancelWhilePeerSends()
{
    const auto restore =
        qScopeGuard([] { GracefulClose::setGracePeriod(std::chrono::milliseconds(500)); });
    GracefulClose::setGracePeriod(std::chrono::milliseconds(100));
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
    AcceptedPair pair;
    QVERIFY(pair.open());
    // The peer reads nothing until the grace is over, so it neither closes early nor stops
    // sending: the line must still wait for it after the cancel.
    QObject::disconnect(&pair.peer, &QTcpSocket::readyRead, nullptr, nullptr);
    pair.peer.setReadBufferSize(1);
    pair.write("oops\n" + QByteArray(200000, 'z'));
    QTRY_COMPARE_WITH_TIMEOUT(pair.closes, 1, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(LineConnection::gracefulCloses(), 0, waitMs);
    // A buffer size of 0 removes the limit, so the peer can take all of what is left.
    pair.peer.setReadBufferSize(0);
    QByteArray received;
    // The read handler was disconnected, so each poll reads for itself before checking whether the
    // stream has ended.
    QTRY_VERIFY_WITH_TIMEOUT((received += pair.peer.readAll(), pair.peerEnded), waitMs);
    QCOMPARE(received, errorLine(u"Each line must be a JSON object with a \"type\""_s));
}

void LineConnectionTest::cancelInsideCallbackStopsDelivery()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Cancelling twice from inside onMessage: the second call must do nothing.
    pair.connection->onMessage = [&](const Message &message) {
        pair.messages.append(message);
        pair.connection->cancel();
        pair.connection->cancel();
    };
    pair.write(Message::press(u"a"_s, true).encodeLine() +
               Message::press(u"b"_s, true).encodeLine());
    QTRY_COMPARE_WITH_TIMEOUT(pair.closes, 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    // The second line of the same chunk is never delivered, and cancel(), unlike fail(), sends no
    // error line.
    QCOMPARE(pair.messages.size(), 1);
    QVERIFY(pair.received.isEmpty());
}

void LineConnectionTest::destroyInsideCallbackIsSafe()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Destroying the connection inside its own callback must stop delivery without touching the
    // freed object.
    pair.connection->onMessage = [&](const Message &message) {
        pair.messages.append(message);
        pair.connection.reset();
    };
    pair.write(Message::press(u"a"_s, true).encodeLine() +
               Message::press(u"b"_s, true).encodeLine());
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.messages.size(), 1);
    // Destruction is not reported as a close: onClose is never called, yet the peer still sees the
    // end of stream.
    QCOMPARE(pair.closes, 0);
}

void LineConnectionTest::destroyInsideCloseCallbackIsSafe()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Destroyed from inside onClose, the connection must still let the error line reach the peer.
    pair.connection->onClose = [&] {
        ++pair.closes;
        pair.connection.reset();
    };
    pair.write("not json\n" + Message::press(u"b"_s, true).encodeLine());
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QCOMPARE(pair.closes, 1);
    QVERIFY(!pair.connection);
    QCOMPARE(pair.received, errorLine(u"Each line must be a JSON object with a \"type\""_s));
}

void LineConnectionTest::capsWritesInFlight()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Without a turn of the event loop nothing leaves the socket, so every write stays in flight.
    for (int i = 0; i < Limits::maxQueuedSends; ++i) {
        pair.connection->send(Message::press(QString::number(i), true));
    }
    QVERIFY(!pair.connection->closed());
    pair.connection->send(Message::press(u"one too many"_s, true));
    // Going over the cap closes at once without an error line, because an error line would only
    // add to the queue that is already full.
    QVERIFY(pair.connection->closed());
    QCOMPARE(pair.closes, 1);
    QTRY_VERIFY_WITH_TIMEOUT(pair.peerEnded, waitMs);
    QVERIFY(!pair.received.contains("\"error\""));
}

void LineConnectionTest::capsBytesInFlight_data()
{
    QTest::addColumn<qsizetype>("lastLine");
    QTest::addColumn<bool>("accepted");

    // Seven lines of 1 MiB are in flight; the eighth fills or overflows the byte cap.
    QTest::newRow("exactly full") << Limits::maxLine << true;
    QTest::newRow("one byte over") << Limits::maxLine + 1 << false;
}

void LineConnectionTest::capsBytesInFlight()
{
    QFETCH(qsizetype, lastLine);
    QFETCH(bool, accepted);
    AcceptedPair pair;
    QVERIFY(pair.open());
    // Seven sends of exactly Limits::maxLine bytes. The rows show that the byte cap allows one
    // more such line and not a byte beyond.
    const Message full = errorOfLineSize(Limits::maxLine);
    for (int i = 0; i < 7; ++i) {
        pair.connection->send(full);
    }
    QVERIFY(!pair.connection->closed());
    pair.connection->send(errorOfLineSize(lastLine));
    QCOMPARE(pair.connection->closed(), !accepted);
    if (accepted) {
        // With the cap exactly full, any further send overflows it.
        pair.connection->send(Message::press(u"p"_s, true));
        QVERIFY(pair.connection->closed());
    }
    QCOMPARE(pair.closes, 1);
}

void LineConnectionTest::completedWritesLeaveFlight()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    const QByteArray line = Message::press(u"p"_s, true).encodeLine();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < Limits::maxQueuedSends; ++i) {
            pair.connection->send(Message::press(u"p"_s, true));
        }
        // After each round every byte has reached the peer: round 2 expects 2 × maxQueuedSends
        // lines in total. Three rounds of full batches only pass if writes that have completed no
        // longer count as in flight.
        QTRY_COMPARE_WITH_TIMEOUT(pair.received.size(),
                                  (round + 1) * Limits::maxQueuedSends * line.size(), waitMs);
    }
    QVERIFY(!pair.connection->closed());
}

void LineConnectionTest::connectsAndExchangesLines()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    std::unique_ptr<LineConnection> provider;
    QList<Message> providerMessages;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        provider = std::make_unique<LineConnection>(server.nextPendingConnection());
        provider->onMessage = [&](const Message &message) {
            providerMessages.append(message);
            provider->send(Message::hello(Hello{u"provider"_s, u"Provider"_s}));
        };
        provider->start();
    });

    std::unique_ptr<LineConnection> consumer = LineConnection::connect(server.serverPort());
    QList<Message> consumerMessages;
    bool readyBeforeMessage = false;
    int consumerCloses = 0;
    // onReady runs before any message is delivered, and sending the hello from it is the usual way
    // to open the exchange.
    consumer->onReady = [&] {
        readyBeforeMessage = consumerMessages.isEmpty();
        consumer->send(Message::hello(Hello{u"consumer"_s, u"Consumer"_s, {}, 3, u"key"_s}));
    };
    consumer->onMessage = [&](const Message &message) { consumerMessages.append(message); };
    consumer->onClose = [&] { ++consumerCloses; };
    consumer->start();

    QTRY_COMPARE_WITH_TIMEOUT(consumerMessages.size(), 1, waitMs);
    QVERIFY(readyBeforeMessage);
    QCOMPARE(providerMessages,
             QList<Message>{Message::hello(Hello{u"consumer"_s, u"Consumer"_s, {}, 3, u"key"_s})});
    QCOMPARE(consumerMessages.first(), Message::hello(Hello{u"provider"_s, u"Provider"_s}));

    // The provider's failure reaches the consumer as an error message and then one close.
    provider->fail(u"bye"_s);
    QTRY_COMPARE_WITH_TIMEOUT(consumerCloses, 1, waitMs);
    QCOMPARE(consumerMessages.last(), Message::error(u"bye"_s));
}

void LineConnectionTest::refusedConnectionClosesWithoutReady()
{
    // A port whose listener has already gone, so connecting is refused.
    quint16 port = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    std::unique_ptr<LineConnection> consumer = LineConnection::connect(port);
    int readies = 0;
    int closes = 0;
    consumer->onReady = [&] { ++readies; };
    consumer->onClose = [&] { ++closes; };
    consumer->start();
    // The refusal is reported later from the event loop, never from inside start(). onReady is
    // never called.
    QCOMPARE(closes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, waitMs);
    QCOMPARE(readies, 0);
}

void LineConnectionTest::endOfStreamCloses()
{
    AcceptedPair pair;
    QVERIFY(pair.open());
    // The unfinished line at the end of the stream is dropped, and the close is reported once.
    pair.write(Message::press(u"last"_s, true).encodeLine() + "{\"type\":\"pre");
    pair.peer.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(pair.closes, 1, waitMs);
    QCOMPARE(pair.messages, QList<Message>{Message::press(u"last"_s, true)});
}

void LineConnectionTest::deliversLinesOfPeerGoneBeforeStart()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), waitMs);
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(peer.waitForConnected(waitMs));
    peer.write(Message::press(u"a"_s, true).encodeLine());
    peer.disconnectFromHost();
    // The accepted socket sees the data and the end of stream before anybody starts reading it.
    QTRY_COMPARE_WITH_TIMEOUT(accepted->state(), QAbstractSocket::UnconnectedState, waitMs);

    LineConnection connection(accepted);
    int readies = 0;
    int closes = 0;
    QList<Message> messages;
    connection.onReady = [&] { ++readies; };
    connection.onMessage = [&](const Message &message) { messages.append(message); };
    connection.onClose = [&] { ++closes; };
    connection.start();
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, waitMs);
    QCOMPARE(readies, 1);
    QCOMPARE(messages, QList<Message>{Message::press(u"a"_s, true)});
}

QUORVEL_GUILESS_TEST_MAIN(LineConnectionTest)
#include "LineConnectionTest.moc"
