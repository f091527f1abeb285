/*
 * Checks that a wrong pairing proof in the hello counts as a failure against the sender's address.
 * With one free failure, the second wrong proof starts a penalty, and the next connection from
 * loopback is refused before it gets any message or becomes an authenticated client.
 */
#include "HostTestSupport.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::HostTest;
using namespace std::chrono_literals;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

Deck helloDeck()
{
    return Deck{QStringLiteral("Desk"),
                {shellButton(QStringLiteral("hello"), QStringLiteral("echo hi"))}};
}

} // namespace

class HostPenaltiesTest : public QObject {
    Q_OBJECT

private slots:
    // A wrong proof in the hello counts against the device's address like a wrong code in the
    // TLS handshake: past the free failures, its next connection is turned away at once.
    void wrongProofsShutTheAddressOut()
    {
        TestHost host(helloDeck());
        QVERIFY(host.isListening());
        SourcePenalties::Policy policy;
        // One free failure and a penalty of one hour: the first wrong proof costs nothing, the
        // second starts an hour the test can't outlast.
        policy.freeFailures = 1;
        policy.firstPenalty = 1h;
        policy.maxPenalty = 1h;
        host.coordinator().server().penalties().setPolicy(policy);

        const PairingToken otherCode = PairingToken::generate();
        // Each attempt takes a fresh connection, answers the real challenge with a proof from
        // another code, and raises the failure count to 1, then 2.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            auto guesser = host.connect();
            QVERIFY(guesser);
            const std::optional<QString> nonce = guesser->waitForChallenge();
            QVERIFY(nonce);
            QTest::ignoreMessage(QtInfoMsg,
                                 "Rejected client 'Phone': bad or missing pairing response");
            guesser->hello(otherCode.proof(*nonce));
            QVERIFY(waitFor([&] { return guesser->disconnected(); }));
            QCOMPARE(host.coordinator().server().penalties().failures(loopback), attempt);
        }
        QVERIFY(host.coordinator().server().penalties().remaining(loopback) > 0ms);

        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(u"Refusing a connection from 127\\.0\\.0\\.1:\\d+ for \\d+ ms more: "
                               u"too many failed attempts"_qs));
        // The refused connection is closed before any challenge, so it records no messages at all.
        auto device = host.connect();
        QVERIFY(device);
        QVERIFY(waitFor([&] { return device->disconnected(); }));
        QVERIFY(device->messages().empty());
        QVERIFY(host.coordinator().door().authenticatedClients().isEmpty());
    }
};

QUORVEL_GUILESS_TEST_MAIN(HostPenaltiesTest)
#include "HostPenaltiesTest.moc"
