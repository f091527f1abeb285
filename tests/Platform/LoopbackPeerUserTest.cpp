#include "Platform/Session/LoopbackPeerUser.h"
#include "TestEntry.h"

#include "OtherUser.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

using namespace Quorvel;

namespace {

using Lookup = std::function<std::optional<uid_t>(const LoopbackPeerUser::Ends &)>;

LoopbackPeerUser::Ends endsOf(const QTcpSocket &accepted)
{
    return {accepted.localAddress(), accepted.localPort(), accepted.peerAddress(),
            accepted.peerPort()};
}

} // namespace

class LoopbackPeerUserTest : public QObject {
    Q_OBJECT

private slots:
    void ownerOfTheOtherEnd_data()
    {
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<bool>("otherUser");
        const QList<std::pair<const char *, Lookup>> lookups{
            {"socket diagnostics", LoopbackPeerUser::fromSocketDiagnostics},
            {"/proc tables", LoopbackPeerUser::fromProcTables}};
        for (const auto &[name, lookup] : lookups) {
            for (const QHostAddress &address : {QHostAddress(QHostAddress::LocalHost),
                                                QHostAddress(QHostAddress::LocalHostIPv6)}) {
                for (const bool otherUser : {false, true}) {
                    QTest::addRow("%s, %s, %s", name, qPrintable(address.toString()),
                                  otherUser ? "another user" : "this user")
                        << lookup << address << otherUser;
                }
            }
        }
    }

    // Both ways of asking tell whose program holds the other end of a loopback connection: a
    // program of this user's, or one of another user's.
    void ownerOfTheOtherEnd()
    {
        QFETCH(Lookup, lookup);
        QFETCH(QHostAddress, address);
        QFETCH(bool, otherUser);
        if (otherUser && !OtherUser::available())
            QSKIP("only root can run a program as another user");
        QTcpServer server;
        if (!server.listen(address))
            QSKIP("this computer's loopback lacks the address");
        std::unique_ptr<QProcess> otherProgram;
        QTcpSocket ours;
        if (otherUser)
            otherProgram = OtherUser::holdingConnection(address, server.serverPort());
        else
            ours.connectToHost(address, server.serverPort());
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 20000);
        std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
        const std::optional<uid_t> owner = lookup(endsOf(*accepted));
        QCOMPARE(owner, std::optional<uid_t>(otherUser ? OtherUser::nobody : ::geteuid()));
        if (otherProgram) {
            accepted->abort();
            QTRY_COMPARE_WITH_TIMEOUT(otherProgram->state(), QProcess::NotRunning, 20000);
        }
    }

    // Once the other end is gone, nothing answers for it: not the socket that accepted it, nor a
    // program listening on the port it came from.
    void goneEndHasNoOwner()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto ours = std::make_unique<QTcpSocket>();
        ours->connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_VERIFY(server.hasPendingConnections());
        std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
        const LoopbackPeerUser::Ends ends = endsOf(*accepted);
        // Our end closes first, so that the other end's socket goes for good once it closes
        // (the end that closes first waits a while in TIME_WAIT).
        accepted->disconnectFromHost();
        QTRY_COMPARE(ours->state(), QAbstractSocket::UnconnectedState);
        ours.reset();
        // The port the other end had now listens.
        QTcpServer onItsPort;
        QVERIFY(onItsPort.listen(QHostAddress::LocalHost, ends.peerPort));
        QCOMPARE(LoopbackPeerUser::fromSocketDiagnostics(ends), std::nullopt);
        QCOMPARE(LoopbackPeerUser::fromProcTables(ends), std::nullopt);
    }
};

QUORVEL_GUILESS_TEST_MAIN(LoopbackPeerUserTest)
#include "LoopbackPeerUserTest.moc"
