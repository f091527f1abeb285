/*
 * Drives a real HostServer over loopback sockets and checks its limit on clients waiting to pair,
 * its handshake timeout, message routing, closing rules and listener lifecycle. Each test starts
 * its own server with a ServerLog attached, whose connected, disconnected, messages and states
 * lists the assertions read. connectRemote joins the two sides: it opens a HostConnection, waits
 * until both the server log and the remote's own log report the connection, then takes the
 * server-side id from the newest connected entry. Tests then act on that client through the server
 * by id (markAuthenticated, send, sendAndClose) and poll the logs with QTRY macros, since every
 * effect arrives through the event loop.
 */
#include "LinkTestSupport.h"
#include "ListenerCopy.h"
#include "TestEntry.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Quorvel;
using namespace Quorvel::LinkTest;
using namespace std::chrono_literals;
using Kind = HostConnection::Status::Kind;

namespace {

// A remote that has finished TLS and the WebSocket upgrade, as the server saw it arrive.
struct Remote {
    // Declared before connection, so it is destroyed after it: the connection, which was given
    // this log, goes first.
    ConnectionLog log;
    std::unique_ptr<HostConnection> connection;
    // The server-side id, read from the server log and used to address this remote through the
    // server.
    QUuid id;
};

// Returns null when either side has not reported the connection within qWaitFor's default timeout,
// so every caller QVERIFYs the result.
std::unique_ptr<Remote> connectRemote(HostServer &server, ServerLog &serverLog)
{
    // Heap-allocated so the log keeps one address after the connection has been given it, even
    // when the Remote is moved into a vector.
    auto remote = std::make_unique<Remote>();
    // Counting from the current size tells this arrival apart from connections made earlier in the
    // same test.
    const qsizetype before = serverLog.connected.size();
    remote->connection = connectionTo(server, remote->log);
    const bool ready = QTest::qWaitFor(
        [&] { return serverLog.connected.size() > before && remote->log.has(Kind::connected); });
    if (!ready)
        return nullptr;
    // The newest entry is this remote's because each call waits for its own arrival before the
    // next connection is opened.
    remote->id = serverLog.connected.last().id;
    return remote;
}

} // namespace

class HostServerTest : public QObject {
    Q_OBJECT

private slots:
    void seventeenthWaitingConnectionIsRefused()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // The sixteen must all still be waiting when the last has connected, however long a
        // loaded machine takes for sixteen handshakes: only the count is tested here.
        server->handshakeTimeout = 1h;
        std::vector<std::unique_ptr<Remote>> waiting;
        for (int i = 0; i < HostServer::maxWaitingToPair; ++i) {
            waiting.push_back(connectRemote(*server, serverLog));
            QVERIFY(waiting.back());
        }

        // Registered before the refusal happens; QTest fails the test if the expected warning is
        // never emitted.
        QTest::ignoreMessage(QtWarningMsg, "Refusing a connection: 16 are already waiting to pair");
        ConnectionLog refusedLog;
        auto refused = connectionTo(*server, refusedLog);
        // A finished count of 1 with no connected status means the server closed the link during
        // setup.
        QTRY_COMPARE(refusedLog.finishedCount, 1);
        QVERIFY(!refusedLog.has(Kind::connected));
        // The refused socket never entered the server log, and refusing it dropped none of the
        // sixteen already waiting.
        QCOMPARE(serverLog.connected.size(), HostServer::maxWaitingToPair);
        QVERIFY(serverLog.disconnected.isEmpty());

        // One pairs: there is room again.
        server->markAuthenticated(waiting.front()->id);
        // With the paired one no longer counted, fifteen wait, so this one is the sixteenth and is
        // admitted.
        QVERIFY(connectRemote(*server, serverLog));
    }

    void authenticatedClientsDoNotCountAsWaiting()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // As above: the unpaired ones wait for the whole test.
        server->handshakeTimeout = 1h;
        std::vector<std::unique_ptr<Remote>> remotes;
        // Twenty is over the limit of sixteen, so if authenticated clients still counted, the
        // seventeenth of these would come back null.
        for (int i = 0; i < 20; ++i) {
            remotes.push_back(connectRemote(*server, serverLog));
            QVERIFY(remotes.back());
            server->markAuthenticated(remotes.back()->id);
        }
        for (int i = 0; i < HostServer::maxWaitingToPair; ++i) {
            remotes.push_back(connectRemote(*server, serverLog));
            QVERIFY(remotes.back());
        }
        // 20 authenticated plus 16 waiting gives 36, none of them refused or dropped.
        QCOMPARE(serverLog.connected.size(), 36);
        QVERIFY(serverLog.disconnected.isEmpty());
    }

    void silentClientIsToldAndDroppedAfterTheCheckTime()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // Room for both remotes to finish their handshakes first, even on a loaded machine.
        server->handshakeTimeout = 1s;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"Closing client that never authenticated: "
                                                u"127\\.0\\.0\\.1:\\d+"_qs));
        auto paired = connectRemote(*server, serverLog);
        QVERIFY(paired);
        server->markAuthenticated(paired->id);
        auto silent = connectRemote(*server, serverLog);
        QVERIFY(silent);

        // After the timeout the silent remote gets exactly one unauthorized error, then a
        // disconnect status with an empty optional.
        QTRY_COMPARE(silent->log.finishedCount, 1);
        const Message expected(
            Message::Error{Message::ErrorCode::unauthorized, u"handshake timed out"_qs});
        QCOMPARE(silent->log.messages().size(), size_t(1));
        QCOMPARE(silent->log.messages().front(), expected);
        QCOMPARE(silent->log.statuses().last(), HostConnection::Status::disconnected(std::nullopt));
        // Only the silent client is reported to the owner as disconnected.
        QTRY_COMPARE(serverLog.disconnected, QList<QUuid>{silent->id});

        // The one that paired first was checked earlier and left alone.
        QVERIFY(server->client(paired->id));
        // No error and no close reached it, so the timeout passes over clients authenticated
        // before it fires.
        QVERIFY(paired->log.messages().empty());
        QCOMPARE(paired->log.finishedCount, 0);
    }

    void connectionStuckBeforeTlsIsDroppedToo()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        server->handshakeTimeout = 200ms;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"never authenticated"_qs));
        // A bare TCP socket never starts TLS, so it never reaches the WebSocket layer.
        QTcpSocket silent;
        silent.connectToHost(loopback, *server->listeningPort());

        // The timeout covers such connections too: the owner is told of a disconnect although it
        // never saw a connect.
        QTRY_COMPARE(serverLog.disconnected.size(), 1);
        QVERIFY(serverLog.connected.isEmpty());
        // The server closes its end, which the plain socket sees as unconnected.
        QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);
    }

    // The check time is a promise to the device: never cut short, whatever the timer's length.
    void stuckConnectionGetsTheWholeCheckTime()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // With a 1s timeout the drop must come no sooner than 1000ms after the socket started
        // connecting.
        server->handshakeTimeout = 1s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"never authenticated"_qs));
        // Started before connecting, so the measured span can only be longer than the server's
        // own, which makes the lower bound a fair test.
        QElapsedTimer sinceConnecting;
        sinceConnecting.start();
        QTcpSocket silent;
        silent.connectToHost(loopback, *server->listeningPort());

        // Ten seconds instead of the default five, so a slow machine can fail only on the lower
        // bound below.
        QTRY_COMPARE_WITH_TIMEOUT(serverLog.disconnected.size(), 1, 10000);
        // The elapsed time is printed on failure to show how early the drop came.
        QVERIFY2(sinceConnecting.elapsed() >= 1000,
                 qPrintable(QString::number(sinceConnecting.elapsed())));
    }

    void messagesOfEveryClientReachTheOwner()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);

        const Message request(Message::RequestState{});
        QVERIFY(remote->connection->send(request));
        // The remote is not authenticated, yet its message reaches the owner, paired with the
        // sender's id.
        QTRY_COMPARE(serverLog.messages.size(), size_t(1));
        QCOMPARE(serverLog.messages.front().first, remote->id);
        QCOMPARE(serverLog.messages.front().second, request);
    }

    void helloNamesTheClientAfterItIsDelivered()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);
        // Starts as a non-null value, so finding nullopt afterwards proves the callback ran and
        // saw no name yet.
        std::optional<QString> nameSeenWithHello = u"unset"_qs;
        server->onMessage = [&](const QUuid &id, const Message &message) {
            serverLog.messages.emplace_back(id, message);
            // Samples the client's name at the moment the hello is delivered, while still
            // recording the message into the log.
            nameSeenWithHello = server->client(id)->name;
        };

        remote->connection->send(hello(u"First"_qs));
        QTRY_COMPARE(server->client(remote->id)->name, u"First"_qs);
        // The callback saw no name, so the name is set only after onMessage returns.
        QCOMPARE(nameSeenWithHello, std::nullopt);
        // A second hello renames the client: the first name is not fixed.
        remote->connection->send(hello(u"Second"_qs));
        QTRY_COMPARE(server->client(remote->id)->name, u"Second"_qs);
    }

    void broadcastReachesOnlyAuthenticatedClients()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto paired = connectRemote(*server, serverLog);
        auto unpaired = connectRemote(*server, serverLog);
        QVERIFY(paired && unpaired);
        server->markAuthenticated(paired->id);

        // broadcast reports success although only the paired client is reached.
        QVERIFY(server->broadcast(challenge(u"everyone"_qs)));
        QVERIFY(server->send(challenge(u"just you"_qs), unpaired->id));
        QTRY_COMPARE(paired->log.messages().size(), size_t(1));
        QCOMPARE(paired->log.messages().front(), challenge(u"everyone"_qs));
        // Messages keep their order, so the direct one arriving alone shows the broadcast skipped
        // it.
        QTRY_COMPARE(unpaired->log.messages().size(), size_t(1));
        QCOMPARE(unpaired->log.messages().front(), challenge(u"just you"_qs));
    }

    void operationsOnAClosedClientDoNothing()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);
        // A nullopt message closes the link without sending anything.
        QVERIFY(server->sendAndClose(std::nullopt, remote->id));
        QTRY_COMPARE(serverLog.disconnected.size(), 1);

        // After the disconnect each call reports failure, markAuthenticated does nothing, and no
        // second disconnect is reported.
        QVERIFY(!server->send(challenge(u"late"_qs), remote->id));
        QVERIFY(!server->sendAndClose(challenge(u"late"_qs), remote->id));
        server->markAuthenticated(remote->id);
        // The closed client is gone from the table.
        QVERIFY(!server->client(remote->id));
        QVERIFY(remote->log.messages().empty());
        QCOMPARE(serverLog.disconnected.size(), 1);
    }

    void messageOverTheLimitIsRefusedAndReported()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);
        server->markAuthenticated(remote->id);
        // One byte over maxMessageSize, the smallest size that must be refused.
        const Message tooLarge = errorOfEncodedSize(LinkParameters::maxMessageSize + 1);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"Not sending a message: .*1048577"_qs));
        QVERIFY(!server->send(tooLarge, remote->id));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Not broadcasting a message"_qs));
        QVERIFY(!server->broadcast(tooLarge));
        // The link survives the refusal.
        QVERIFY(server->send(challenge(u"still here"_qs), remote->id));
        QTRY_COMPARE(remote->log.messages().size(), size_t(1));
        QCOMPARE(remote->log.messages().front(), challenge(u"still here"_qs));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Not sending a last message"_qs));
        // Refusing the last message still closes the link: it finishes with only the earlier
        // message received.
        QVERIFY(!server->sendAndClose(tooLarge, remote->id));
        QTRY_COMPARE(remote->log.finishedCount, 1);
        QCOMPARE(remote->log.messages().size(), size_t(1));
    }

    void nothingFollowsTheLastMessage()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);
        server->markAuthenticated(remote->id);

        QVERIFY(server->sendAndClose(challenge(u"last"_qs), remote->id));
        // The client stays in the table until its close has run, but it takes nothing more.
        QVERIFY(server->client(remote->id));
        QVERIFY(!server->send(challenge(u"after"_qs), remote->id));
        // broadcast succeeds as a whole, yet the closing client gets nothing from it, as its
        // single message below shows.
        QVERIFY(server->broadcast(challenge(u"everyone"_qs)));
        QVERIFY(!server->sendAndClose(challenge(u"another last"_qs), remote->id));
        QTRY_COMPARE(remote->log.finishedCount, 1);
        QCOMPARE(remote->log.messages().size(), size_t(1));
        QCOMPARE(remote->log.messages().front(), challenge(u"last"_qs));
        // The owner hears of the disconnect only once the close has run.
        QTRY_COMPARE(serverLog.disconnected, QList<QUuid>{remote->id});
    }

    void aLinkThatIsClosingTakesNoMessage()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // A raw client with the host code, so the test can close its side directly.
        auto client = openRawClient(hostCode(), *server->listeningPort());
        QTRY_COMPARE(serverLog.connected.size(), 1);
        QTRY_COMPARE(client->state(), QAbstractSocket::ConnectedState);
        const QUuid id = serverLog.connected.first().id;
        server->markAuthenticated(id);
        // With one client connected, this is taken as the server's socket for it.
        auto *link = server->findChild<QWebSocket *>();
        QVERIFY(link);
        // Stays empty if the hook never finds the client, which the final comparison would catch.
        std::optional<bool> sentWhileClosing;
        // Gone before the server, so the hook never runs while the server is being taken apart.
        QObject hookContext;
        connect(link, &QWebSocket::disconnected, &hookContext, [&] {
            // The server has not yet taken the client out of its table.
            if (server->client(id))
                sentWhileClosing = server->send(challenge(u"too late"_qs), id);
        });

        // Closing from the client fires disconnected on the server's socket while the client is
        // still in the table.
        client->close();
        QTRY_COMPARE(serverLog.disconnected, QList<QUuid>{id});
        // False rather than empty: the hook ran, found the client, and send refused the closing
        // link.
        QCOMPARE(sentWhileClosing, std::optional<bool>(false));
    }

    void sendAndCloseAllEndsEveryClient()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        auto paired = connectRemote(*server, serverLog);
        auto unpaired = connectRemote(*server, serverLog);
        QVERIFY(paired && unpaired);
        server->markAuthenticated(paired->id);

        // Authenticated or not, every client gets the last message and is then closed.
        server->sendAndCloseAll(challenge(u"bye"_qs));
        QTRY_COMPARE(paired->log.finishedCount, 1);
        QTRY_COMPARE(unpaired->log.finishedCount, 1);
        QCOMPARE(paired->log.messages().front(), challenge(u"bye"_qs));
        QCOMPARE(unpaired->log.messages().front(), challenge(u"bye"_qs));
        QTRY_COMPARE(serverLog.disconnected.size(), 2);
    }

    void restartDropsEveryClientAndKeepsThePort()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        QTRY_COMPARE(serverLog.states, QList<ListenerState>{ListenerState::ready()});
        const quint16 port = *server->listeningPort();
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);
        QTcpSocket stillInHandshake;
        stillInHandshake.connectToHost(loopback, port);
        // This socket stops at TCP and never starts TLS.
        QVERIFY(stillInHandshake.waitForConnected(5000));
        // Two TLS sockets: the one behind the connected remote and the one still in handshake.
        QTRY_VERIFY(server->findChildren<QSslSocket *>().size() == 2);

        server->restart(otherCode());
        // Counted right after the call, so restart drops clients synchronously; 2 includes the
        // socket that was never reported as connected.
        QCOMPARE(serverLog.disconnected.size(), 2);
        QVERIFY(serverLog.disconnected.contains(remote->id));
        // A second ready state follows, on the port held before.
        QTRY_COMPARE(serverLog.states.size(), 2);
        QCOMPARE(serverLog.states.last(), ListenerState::ready());
        QCOMPARE(server->listeningPort(), port);
        QTRY_COMPARE(remote->log.finishedCount, 1);

        // The new code is the one that counts now.
        ConnectionLog log;
        // Connecting with otherCode succeeds, so the new key is in use.
        auto connection = connectionTo(*server, log, otherCode());
        QTRY_VERIFY(log.has(Kind::connected));
    }

    // The host starts status checks on a thread of its own; one caught between its clone and its
    // exec holds the listener too. A new pairing code made then must still find the port free,
    // or a device that comes meanwhile is refused.
    void restartTakesThePortWhileAProgramBeingStartedHoldsTheListener()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        QTRY_COMPARE(serverLog.states, QList<ListenerState>{ListenerState::ready()});
        const quint16 port = *server->listeningPort();
        // Kept alive across the restart and the connection below.
        const ListenerCopy starting(port);
        QVERIFY(starting.isValid());

        server->restart(otherCode());
        // The port is unchanged even with the copy open.
        QCOMPARE(server->listeningPort(), port);
        QTRY_COMPARE(serverLog.states.size(), 2);
        QCOMPARE(serverLog.states.last(), ListenerState::ready());
        ConnectionLog log;
        auto connection = connectionTo(*server, log, otherCode());
        QTRY_VERIFY(log.has(Kind::connected));
    }

    // Stopped, the host listens no more, whoever holds a copy of its listener: a device is
    // refused at once instead of waiting in a queue nobody takes from.
    void stopEndsTheListenerWhileAProgramBeingStartedHoldsIt()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        QTRY_COMPARE(serverLog.states.size(), 1);
        const quint16 port = *server->listeningPort();
        const ListenerCopy starting(port);
        QVERIFY(starting.isValid());

        server->stop();
        QTcpSocket device;
        device.connectToHost(loopback, port);
        // A refusal, not a pending connect, although the copy is still alive.
        QTRY_COMPARE(device.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void stopTellsNobodyAndRestartAfterItDoesNothing()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        QTRY_COMPARE(serverLog.states.size(), 1);
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);

        // stop closes the remote without telling the owner: disconnected stays empty below.
        server->stop();
        QCOMPARE(server->listeningPort(), std::nullopt);
        QTRY_COMPARE(remote->log.finishedCount, 1);
        // After stop, restart and readvertise change nothing: no port and no new state.
        server->restart(hostCode());
        server->readvertise();
        QCOMPARE(server->listeningPort(), std::nullopt);
        QVERIFY(serverLog.disconnected.isEmpty());
        // Still only the state from the first start.
        QCOMPARE(serverLog.states.size(), 1);

        // Only start brings the listener back, with a second state and a port.
        QVERIFY(!server->start(hostCode()));
        QTRY_COMPARE(serverLog.states.size(), 2);
        QVERIFY(server->listeningPort());
    }

    void startOnAPortInUseFailsAtOnce()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any));
        ServerLog serverLog;
        HostServer server(u"Test Host"_qs, u"ID"_qs, holder.serverPort());
        serverLog.attach(server);
        // A one-hour retry delay keeps any retry out of the test, so only the first failure is
        // seen.
        server.retryDelay = 1h;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Listener failed: "_qs));

        QVERIFY(!server.start(hostCode()));
        QTRY_COMPARE(serverLog.states.size(), 1);
        // The failed state carries a non-empty error, and no port is open.
        QCOMPARE(serverLog.states.first().kind, ListenerState::Kind::failed);
        QVERIFY(!serverLog.states.first().error.isEmpty());
        QCOMPARE(server.listeningPort(), std::nullopt);
    }

    void restartRetriesAHeldPortThenReports()
    {
        auto holder = std::make_unique<QTcpServer>();
        QVERIFY(holder->listen(QHostAddress::Any));
        ServerLog serverLog;
        HostServer server(u"Test Host"_qs, u"ID"_qs, holder->serverPort());
        serverLog.attach(server);
        // Retries come quickly, but the holder never lets go, so the restart ends in a second
        // failed state.
        server.retryDelay = 10ms;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Listener failed: "_qs));
        QVERIFY(!server.start(hostCode()));
        QTRY_COMPARE(serverLog.states.size(), 1);

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Listener failed: "_qs));
        server.restart(hostCode());
        QTRY_COMPARE(serverLog.states.size(), 2);
        QCOMPARE(serverLog.states.last().kind, ListenerState::Kind::failed);
    }

    void restartInsideTheRetryGapStillEndsListening()
    {
        auto holder = std::make_unique<QTcpServer>();
        QVERIFY(holder->listen(QHostAddress::Any));
        const quint16 port = holder->serverPort();
        ServerLog serverLog;
        HostServer server(u"Test Host"_qs, u"ID"_qs, port);
        serverLog.attach(server);
        server.retryDelay = 50ms;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Listener failed: "_qs));
        QVERIFY(!server.start(hostCode()));
        QTRY_COMPARE(serverLog.states.size(), 1);

        server.restart(hostCode());
        // The first attempt found the port held and waits for its retry; restart once more.
        server.restart(otherCode());
        // Releasing the port now lets the pending attempt succeed.
        holder.reset();
        // Only one more state is reported: ready, on the once-held port, with the second code in
        // force.
        QTRY_COMPARE(serverLog.states.size(), 2);
        QCOMPARE(serverLog.states.last(), ListenerState::ready());
        QCOMPARE(server.listeningPort(), port);
        ConnectionLog log;
        auto connection = connectionTo(server, log, otherCode());
        QTRY_VERIFY(log.has(Kind::connected));
    }

    void ownerMayDropTheServerFromACallback_data()
    {
        QTest::addColumn<bool>("onConnect");
        QTest::newRow("client connected") << true;
        QTest::newRow("message") << false;
    }

    void ownerMayDropTheServerFromACallback()
    {
        QFETCH(bool, onConnect);
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        // Both are told from inside Qt's own signals; dropping the server there must not take
        // the sockets away under Qt's feet.
        const auto drop = [&] { server.reset(); };
        if (onConnect)
            server->onClientConnected = [&](const HostServer::Client &) { drop(); };
        else
            server->onMessage = [&](const QUuid &, const Message &) { drop(); };
        ConnectionLog log;
        auto connection = connectionTo(*server, log);
        // For the message row the remote must be connected before it can send.
        if (!onConnect) {
            QTRY_VERIFY(log.has(Kind::connected));
            QVERIFY(connection->send(hello(u"Last words"_qs)));
        }

        // The pointer is empty only once the callback has run; the remote then sees its link end.
        QTRY_VERIFY(!server);
        QTRY_COMPARE(log.finishedCount, 1);
    }

    void destroyingTheServerEndsListenerAndClients()
    {
        ServerLog serverLog;
        auto server = startedServer(serverLog);
        QVERIFY(server);
        const quint16 port = *server->listeningPort();
        auto remote = connectRemote(*server, serverLog);
        QVERIFY(remote);

        // Destroying the server closes the remote as disconnected and frees the port for a new
        // listener.
        server.reset();
        QTRY_COMPARE(remote->log.finishedCount, 1);
        QCOMPARE(remote->log.statuses().last().kind, Kind::disconnected);
        QTcpServer sameport;
        QVERIFY(sameport.listen(QHostAddress::Any, port));
        // Destruction reports no disconnects to the owner.
        QVERIFY(serverLog.disconnected.isEmpty());
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostServerTest)
#include "HostServerTest.moc"
