#include "FakeServiceNetwork.h"
#include "LinkTestSupport.h"
#include "LogCapture.h"
#include "TestEntry.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Quorvel;
using namespace Quorvel::LinkTest;
using namespace std::chrono_literals;
using Status = HostConnection::Status;
using Kind = Status::Kind;

namespace {

// Qt's thread pool held busy, as on a loaded machine: one thread, taken until letGo() or the
// end of the scope (also when a check fails, so that the test ends).
class HeldPool {
public:
    HeldPool() : m_threads(pool().maxThreadCount())
    {
        pool().setMaxThreadCount(1);
        pool().start([this] { m_busy.acquire(); });
    }
    ~HeldPool()
    {
        letGo();
        pool().waitForDone();
        pool().setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void letGo()
    {
        if (!m_free)
            m_busy.release();
        m_free = true;
    }

private:
    static QThreadPool &pool() { return *QThreadPool::globalInstance(); }

    const int m_threads;
    QSemaphore m_busy;
    bool m_free = false;
};

} // namespace

class HostConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void statusEquality_data()
    {
        QTest::addColumn<Status>("a");
        QTest::addColumn<Status>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same summary") << Status::connected(u"TLS 1.2 / 0xA8"_qs)
                                      << Status::connected(u"TLS 1.2 / 0xA8"_qs) << true;
        QTest::newRow("both without summary")
            << Status::connected(std::nullopt) << Status::connected(std::nullopt) << true;
        QTest::newRow("summary and none")
            << Status::connected(u"TLS 1.2 / 0xA8"_qs) << Status::connected(std::nullopt) << false;
        QTest::newRow("other summaries") << Status::connected(u"TLS 1.2 / 0xA8"_qs)
                                         << Status::connected(u"TLS 1.3 / 0x1301"_qs) << false;
        QTest::newRow("same text, other case")
            << Status::rejected(u"x"_qs) << Status::waiting(u"x"_qs) << false;
        QTest::newRow("disconnected without reason")
            << Status::disconnected(std::nullopt) << Status::disconnected(std::nullopt) << true;
    }

    void statusEquality()
    {
        QFETCH(Status, a);
        QFETCH(Status, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
    }

    void aRefusingHostIsWaitedForUntilTheTimeOut()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(loopback));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"waiting: .*"_qs));
        QTest::ignoreMessage(QtCriticalMsg, "connect timed out");
        HostConnection connection(loopback.toString(), port, u"Remote"_qs, hostCode());
        connection.connectTimeout = 300ms;
        ConnectionLog log;
        startRecorded(connection, log);

        QTRY_COMPARE(log.finishedCount, 1);
        const QList<Status> statuses = log.statuses();
        QCOMPARE(statuses.first(), Status::connecting());
        QCOMPARE(statuses.at(1).kind, Kind::waiting);
        QCOMPARE(statuses.last(), Status::disconnected(u"timed out connecting"_qs));
        QCOMPARE(statuses.count(Status::disconnected(u"timed out connecting"_qs)), 1);
    }

    // Each retry meets the same refusal: the owner hears of it, and the log tells it, once.
    void aHostThatKeepsRefusingIsReportedOnce()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(loopback));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"waiting: .*"_qs));
        QTest::ignoreMessage(QtCriticalMsg, "connect timed out");
        HostConnection connection(loopback.toString(), port, u"Remote"_qs, hostCode());
        // Room for three tries, a second apart.
        connection.connectTimeout = 2500ms;
        ConnectionLog log;
        startRecorded(connection, log);

        QTRY_COMPARE_WITH_TIMEOUT(log.finishedCount, 1, 10000);
        QCOMPARE(log.statuses().count(Status::waiting(u"Connection refused"_qs)), 1);
    }

    void aHostThatNeverAnswersTimesOut()
    {
        QTcpServer mute;
        QVERIFY(mute.listen(loopback));
        QTest::ignoreMessage(QtCriticalMsg, "connect timed out");
        HostConnection connection(loopback.toString(), mute.serverPort(), u"Remote"_qs, hostCode());
        connection.connectTimeout = 300ms;
        ConnectionLog log;
        startRecorded(connection, log);

        QTRY_COMPARE(log.finishedCount, 1);
        QCOMPARE(log.statuses(), (QList<Status>{Status::connecting(),
                                                Status::disconnected(u"timed out connecting"_qs)}));
    }

    void aLinkReadyBeforeTheTimeOutStaysUp()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        HostConnection connection(loopback.toString(), *server->listeningPort(), u"Remote"_qs,
                                  hostCode());
        connection.connectTimeout = 1s;
        ConnectionLog log;
        startRecorded(connection, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);
        const QUuid id = serverLog.connected.first().id;
        QTimer::singleShot(1500ms, server.get(), [&] { server->send(challenge(u"later"_qs), id); });

        QTRY_COMPARE(log.messages().size(), size_t(1));
        QCOMPARE(log.finishedCount, 0);
        QVERIFY(!log.has(Kind::disconnected));
    }

    void messagesArriveInOrder()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);
        for (int i = 0; i < 50; ++i)
            server->send(challenge(QString::number(i)), serverLog.connected.first().id);

        QTRY_COMPARE(log.messages().size(), size_t(50));
        for (int i = 0; i < 50; ++i)
            QCOMPARE(log.messages().at(i), challenge(QString::number(i)));
    }

    // A remote that keeps decks shared takes them through deckArrived(), each in its place among
    // the other messages, as the host sent them; one that does not finds them among the events.
    // A deck of over 16 KiB is decoded aside, a small one in place: both keep their place.
    void decksComeInTheirPlace_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared") << true;
        QTest::newRow("as events") << false;
    }

    void decksComeInTheirPlace()
    {
        QFETCH(bool, shared);
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        connection->sharesDecks = shared;
        int arrived = 0;
        QObject::connect(connection.get(), &HostConnection::deckArrived, connection.get(),
                         [&](const SharedDeck &deck) {
                             ++arrived;
                             QVERIFY(deck && *deck);
                             log.events.emplace_back(Message(**deck));
                         });
        QTRY_COMPARE(serverLog.connected.size(), 1);
        const QUuid client = serverLog.connected.first().id;
        Deck large{u"Large"_qs, {}};
        for (int index = 0; index < 1000; ++index) {
            Control control;
            control.id = QStringLiteral("c%1").arg(index);
            control.title = QStringLiteral("Action %1").arg(index);
            large.controls.push_back(control);
        }
        Deck small{u"Small"_qs, {large.controls.begin(), large.controls.begin() + 2}};
        const std::vector<Message> sent{challenge(u"first"_qs), Message(large),
                                        challenge(u"between"_qs), Message(small),
                                        challenge(u"last"_qs)};
        for (const Message &message : sent)
            server->send(message, client);

        QTRY_COMPARE(log.messages().size(), sent.size());
        QCOMPARE(log.messages(), sent);
        QCOMPARE(arrived, shared ? 2 : 0);
    }

    // The remote decodes aside: what the host sent before it closed the link arrives, in order,
    // before the end.
    void messagesBeforeTheCloseArriveBeforeTheEnd()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);
        const QUuid client = serverLog.connected.first().id;
        for (int i = 0; i < 20; ++i)
            server->send(errorOfEncodedSize(64 * 1024 + i), client);
        server->sendAndClose(challenge(u"last"_qs), client);

        QTRY_COMPARE(log.finishedCount, 1);
        QCOMPARE(log.messages().size(), size_t(21));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(log.messages().at(std::size_t(i)), errorOfEncodedSize(64 * 1024 + i));
        QCOMPARE(log.messages().back(), challenge(u"last"_qs));
        QVERIFY(std::holds_alternative<Status>(log.events.back()));
        QCOMPARE(std::get<Status>(log.events.back()).kind, Kind::disconnected);
    }

    // A host that sends the largest messages faster than they are decoded (the thread pool held
    // busy here, as on a loaded machine) is read at the pace they are decoded: past a few waiting
    // the link is not read, so the host waits in TCP, and every message comes, in order, once
    // decoded. Before, reading went on and the link was cut once four waited, and a host's flood
    // had the remote link again every two seconds.
    void aHostFasterThanItsMessagesAreDecodedWaits()
    {
        HeldPool pool;
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);
        const QUuid client = serverLog.connected.first().id;
        QVERIFY(server->markAuthenticated(client));
        // Far more than the remote may keep waiting, and than TCP's buffers hold between the ends.
        const int count = 40;
        int sent = 0;
        qint64 mostWaiting = 0;
        // As a host sends: the next message once its queue for the link has room.
        const auto sendWhatFits = [&] {
            mostWaiting = std::max(mostWaiting, connection->bytesWaiting());
            while (sent < count &&
                   server->queuedBytes(client).value_or(0) < 2 * LinkParameters::maxMessageSize) {
                QVERIFY(server->send(errorOfEncodedSize(LinkParameters::maxMessageSize - sent),
                                     client));
                ++sent;
            }
        };

        // Long enough for all of it to reach the remote over loopback if it read on.
        QVERIFY(!QTest::qWaitFor(
            [&] {
                sendWhatFits();
                return log.finishedCount > 0;
            },
            3000));
        QVERIFY2(sent < count, "the remote took everything in while nothing was decoded");
        QVERIFY(log.messages().empty());
        pool.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                sendWhatFits();
                return log.messages().size() == std::size_t(count) || log.finishedCount > 0;
            }(),
            120000);
        QCOMPARE(log.finishedCount, 0);
        QCOMPARE(sent, count);
        for (int index = 0; index < count; ++index)
            QCOMPARE(log.messages().at(std::size_t(index)),
                     errorOfEncodedSize(LinkParameters::maxMessageSize - index));
        // What waited when reading was held (one message past the mark at most), what the
        // socket held then, and one more taken in when a hold reached its time limit.
        const qint64 largestText = 2 * LinkParameters::maxMessageSize;
        QVERIFY2(mostWaiting <= holdReadingAbove + 3 * largestText,
                 qPrintable(QString::number(mostWaiting)));
        QCOMPARE(connection->bytesWaiting(), 0);
    }

    // A small message that comes when none waits is not held up behind the thread pool (busy
    // here, as on a loaded machine): each press's result is one. One that comes after a large
    // message still waiting does not pass it.
    void aSmallMessageIsNotHeldBehindThePool()
    {
        HeldPool pool;
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);
        const QUuid client = serverLog.connected.first().id;

        server->send(challenge(u"small"_qs), client);
        QTRY_COMPARE(log.messages().size(), size_t(1));
        QCOMPARE(log.messages().front(), challenge(u"small"_qs));

        const Message large = errorOfEncodedSize(64 * 1024);
        server->send(large, client);
        server->send(challenge(u"after"_qs), client);
        QTRY_VERIFY(server->queuedBytes(client).value_or(0) == 0);
        QCOMPARE(log.messages().size(), size_t(1));
        pool.letGo();
        QTRY_COMPARE(log.messages().size(), size_t(3));
        QCOMPARE(log.messages().at(1), large);
        QCOMPARE(log.messages().at(2), challenge(u"after"_qs));
    }

    void disconnectEndsTheStreamWithoutAnotherEvent()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_VERIFY(log.has(Kind::connected));
        const size_t eventsBefore = log.events.size();

        connection->disconnectFromHost();
        QCOMPARE(log.finishedCount, 1);
        QVERIFY(!connection->send(hello(u"late"_qs)));
        QTRY_COMPARE(serverLog.disconnected.size(), 1);
        QCOMPARE(log.events.size(), eventsBefore);
        QVERIFY(serverLog.messages.empty());
    }

    void sendBeforeTheLinkIsReadyIsDropped()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        HostConnection connection(loopback.toString(), *server->listeningPort(), u"Remote"_qs,
                                  hostCode());
        ConnectionLog log;
        log.attach(connection);
        QVERIFY(!connection.send(hello(u"too early"_qs)));
        connection.start();
        QVERIFY(!connection.send(hello(u"still early"_qs)));

        QTRY_VERIFY(log.has(Kind::connected));
        QVERIFY(connection.send(hello(u"now"_qs)));
        QTRY_COMPARE(serverLog.messages.size(), size_t(1));
        QCOMPARE(serverLog.messages.front().second, hello(u"now"_qs));
    }

    void messageOverTheLimitIsRefusedAndTheLinkStays()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_VERIFY(log.has(Kind::connected));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"send failed: .*1048577"_qs));
        QVERIFY(!connection->send(errorOfEncodedSize(LinkParameters::maxMessageSize + 1)));
        QVERIFY(connection->send(hello(u"after"_qs)));
        QTRY_COMPARE(serverLog.messages.size(), size_t(1));
        QCOMPARE(serverLog.messages.front().second, hello(u"after"_qs));
        QVERIFY(serverLog.disconnected.isEmpty());
    }

    void destroyingTheConnectionEndsTheLink()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        QTRY_COMPARE(serverLog.connected.size(), 1);

        connection.reset();
        QTRY_COMPARE(serverLog.disconnected.size(), 1);
    }

    void ownerMayDropTheConnectionWhenItEnds_data()
    {
        QTest::addColumn<bool>("sameCode");
        QTest::newRow("rejected in the handshake") << false;
        QTest::newRow("closed by the host") << true;
    }

    void ownerMayDropTheConnectionWhenItEnds()
    {
        QFETCH(bool, sameCode);
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        if (!sameCode)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"failed handshake"_qs));
        ConnectionLog log;
        auto connection = connectionTo(*server, log, sameCode ? hostCode() : otherCode());
        // The end may be told from inside the socket's own signals; dropping the object there
        // must not take the socket away under Qt's feet.
        connect(connection.get(), &HostConnection::finished, this, [&] { connection.reset(); });
        if (sameCode) {
            QTRY_COMPARE(serverLog.connected.size(), 1);
            server->sendAndClose(std::nullopt, serverLog.connected.first().id);
        }

        QTRY_VERIFY(!connection);
        QCOMPARE(log.finishedCount, 1);
        QTRY_COMPARE(serverLog.disconnected.size(), 1);
    }

    // A host's service name comes from the network: in the log it stays on its own line.
    void serviceNamesStayOnTheirLogLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << u"Studio\nconnected over TLS"_qs;
        QTest::newRow("direction override") << QString::fromUtf16(u"Studio \u202Eoiduts");
        QTest::newRow("100 KB") << QString(100 * 1024, u's');
    }

    void serviceNamesStayOnTheirLogLine()
    {
        QFETCH(QString, name);
        Testing::FakeServiceNetwork network;
        // Nothing answers: the name is logged as the one that could not be resolved.
        network.setDaemonRunning(false);
        LogCapture log;
        HostConnection connection(network, ServiceEndpoint{name, u"_quorvel._tcp"_qs, u"local"_qs},
                                  u"Phone"_qs, *PairingToken::parse(u"ABCD-EFGH-JKMN-PQRS"_qs));
        connection.resolveTimeout = 100ms;
        connection.start();
        QTRY_VERIFY(!log.lines().filter(u"could not resolve"_qs).isEmpty());
        for (const QString &line : log.lines()) {
            QVERIFY2(line.size() < 400, qPrintable(line.left(200)));
            for (const char16_t unsafe : {u'\n', u'\u202E'})
                QVERIFY2(!line.contains(QChar(unsafe)), qPrintable(line.left(200)));
        }
    }

    void startTwiceMakesOneAttempt()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        connection->start();
        QTRY_VERIFY(log.has(Kind::connected));
        QCOMPARE(log.statuses().count(Status::connecting()), 1);
        QCOMPARE(serverLog.connected.size(), 1);
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostConnectionTest)
#include "HostConnectionTest.moc"
