/*
 * Tests Quorvel::resolve, which looks up a service name on a FakeServiceNetwork and answers
 * through a callback. The answer is either a ResolvedHost with address, port and host name, or
 * nothing once the time limit passes. It also tests removingFinalDot on its own. Each resolve test
 * records the callback in an Outcome and polls until it has run once, then compares the result.
 * One test destroys the callback's context early and uses a second resolution of the same length
 * as a clock, showing that the first callback is dropped.
 */
#include "QuorvelCore/Discovery/Resolve.h"
#include "FakeServiceNetwork.h"
#include "Platform/Discovery/ServicePublisher.h"
#include "QuorvelCore/Model/ServiceType.h"
#include "TestEntry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Quorvel::ResolvedHost;
using Quorvel::ServicePublisher;
using Quorvel::Testing::FakeServiceNetwork;

namespace {

// Far beyond any answer of the in-process network; only a failing test waits this long.
constexpr int resolveWaitMilliseconds = 5000;

// Counts calls as well as keeping the last result. An empty result then tells "answered with
// nothing" apart from "never answered".
struct Outcome {
    int calls = 0;
    std::optional<ResolvedHost> result;
};

} // namespace

class ResolveTest : public QObject {
    Q_OBJECT

private slots:
    void publishedNameGivesItsAddressPortAndTrimmedHostName()
    {
        FakeServiceNetwork network;
        std::unique_ptr<ServicePublisher> publisher(network.makePublisher(nullptr));
        QSignalSpy established(publisher.get(), &ServicePublisher::established);
        publisher->publish(
            {QStringLiteral("Studio"), Quorvel::serviceType, {}, 4711, {{"v", "2"}}});
        QVERIFY(established.wait(resolveWaitMilliseconds));

        Outcome outcome;
        Quorvel::resolve(network, QStringLiteral("Studio"), Quorvel::serviceType,
                         QStringLiteral("local"), Quorvel::resolveTimeout, nullptr,
                         [&](std::optional<ResolvedHost> result) {
                             ++outcome.calls;
                             outcome.result = result;
                         });
        // No answer is given during the resolve call itself, even though the name is already
        // published.
        QCOMPARE(outcome.calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, resolveWaitMilliseconds);
        // The host name comes back without its final dot, and the port is the one published.
        QCOMPARE(outcome.result, std::optional<ResolvedHost>(ResolvedHost{
                                     FakeServiceNetwork::address, 4711, "quorvel-fake.local"}));
    }

    void unknownNameGivesNothingAtTheLimit()
    {
        FakeServiceNetwork network;
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        Quorvel::resolve(network, QStringLiteral("Nobody"), Quorvel::serviceType, {}, 300ms,
                         nullptr, [&](std::optional<ResolvedHost> result) {
                             ++outcome.calls;
                             outcome.result = result;
                         });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, resolveWaitMilliseconds);
        // Nothing answers the name, so the callback waits for the full 300ms limit before giving
        // an empty result.
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(outcome.result, std::optional<ResolvedHost>());
    }

    void goneContextGetsNoAnswer()
    {
        FakeServiceNetwork network;
        auto context = std::make_unique<QObject>();
        QObject later;
        Outcome outcome;
        Quorvel::resolve(network, QStringLiteral("Nobody"), Quorvel::serviceType, {}, 100ms,
                         context.get(), [&](std::optional<ResolvedHost>) { ++outcome.calls; });
        // The context is destroyed before its 100ms limit can pass, so its callback must never
        // run.
        context.reset();
        // A second resolution of the same length ends after the first would have.
        bool secondDone = false;
        // Starts after the first resolution with the same limit, so when it finishes the first
        // one's limit has passed too.
        Quorvel::resolve(network, QStringLiteral("Nobody"), Quorvel::serviceType, {}, 100ms, &later,
                         [&](std::optional<ResolvedHost>) { secondDone = true; });
        QTRY_VERIFY_WITH_TIMEOUT(secondDone, resolveWaitMilliseconds);
        QCOMPARE(outcome.calls, 0);
    }

    void unreachableDaemonGivesNothingAtTheLimit()
    {
        FakeServiceNetwork network;
        std::unique_ptr<ServicePublisher> publisher(network.makePublisher(nullptr));
        publisher->publish({QStringLiteral("Studio"), Quorvel::serviceType, {}, 4711, {}});
        // The name is published but the daemon is stopped, so the lookup can only end at its 200ms
        // limit.
        network.setDaemonRunning(false);
        Outcome outcome;
        Quorvel::resolve(network, QStringLiteral("Studio"), Quorvel::serviceType, {}, 200ms,
                         nullptr, [&](std::optional<ResolvedHost> result) {
                             ++outcome.calls;
                             outcome.result = result;
                         });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, resolveWaitMilliseconds);
        QCOMPARE(outcome.result, std::optional<ResolvedHost>());
    }

    void removingFinalDot_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("final dot") << "studio.local."
                                   << "studio.local";
        QTest::newRow("no dot") << "studio.local"
                                << "studio.local";
        // Only one trailing dot is removed, and an empty string stays empty.
        QTest::newRow("only one goes") << "studio.local.."
                                       << "studio.local.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void removingFinalDot()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QCOMPARE(Quorvel::removingFinalDot(host), expected);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ResolveTest)
#include "ResolveTest.moc"
