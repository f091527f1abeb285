/*
 * Drives LocalNetworkMonitor against a FakeServiceNetwork that init builds afresh for each test
 * function and cleanup destroys, so no advertisement, daemon state or client failure carries over
 * from one test to the next. Each test builds one or more Watched monitors, which record every
 * statusChanged and recheckDue emission in order. It may advertise this host's id through a
 * publisher, then starts the monitors and polls with the QTRY macros until the status or the
 * recorded lists reach the expected values. The tests pin down which status changes are reported
 * and how often, how recheck attempts are numbered, and that stop silences a monitor.
 */
#include "QuorvelCore/Discovery/LocalNetworkMonitor.h"
#include "FakeServiceNetwork.h"
#include "Platform/Discovery/ServicePublisher.h"
#include "QuorvelCore/Model/ServiceType.h"
#include "TestEntry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace std::chrono_literals;
using Quorvel::LocalNetworkMonitor;
using Quorvel::ServiceDescription;
using Quorvel::ServicePublisher;
using Quorvel::Testing::FakeServiceNetwork;
using Status = Quorvel::LocalNetworkMonitor::Status;

namespace {

// Far beyond any answer of the in-process network; only a failing test waits this long.
constexpr int monitorWaitMilliseconds = 5000;

// Each test function's own network.
std::unique_ptr<FakeServiceNetwork> fakeNetwork;

// A fresh host id for each test.
QString ownID;

// A deadline that leaves the network time to report this host before it counts as not visible.
const LocalNetworkMonitor::Timings patient{5s, 100ms, 100ms};
// Short cycles for monitors that are meant not to see their host.
const LocalNetworkMonitor::Timings brisk{200ms, 100ms, 100ms};

// A monitor with its callbacks recorded.
struct Watched {
    // Uses the current test's fakeNetwork and ownID, so init must have run first. The connections
    // are made in the constructor, before any test calls start, so every emission after start is
    // recorded.
    explicit Watched(LocalNetworkMonitor::Timings timings,
                     const QString &serviceType = Quorvel::serviceType)
        : monitor(*fakeNetwork, serviceType, ownID, timings)
    {
        // The lambdas capture this and take no context object. They stay connected as long as the
        // monitor, which is a member and dies with this Watched.
        QObject::connect(&monitor, &LocalNetworkMonitor::statusChanged,
                         [this](Status status) { statuses.append(status); });
        QObject::connect(&monitor, &LocalNetworkMonitor::recheckDue,
                         [this](qint64 attempt) { rechecks.append(attempt); });
    }

    LocalNetworkMonitor monitor;
    QList<Status> statuses;
    QList<qint64> rechecks;
};

// Advertises this host the way its host server does and waits until it is announced.
std::unique_ptr<ServicePublisher> advertiseHost(const QString &id)
{
    // The publisher gets no parent; the unique_ptr alone owns it and withdraws the advertisement
    // when it is destroyed.
    std::unique_ptr<ServicePublisher> publisher(fakeNetwork->makePublisher(nullptr));
    // The spy exists before publish is called, so it catches established even if the announcement
    // comes at once.
    QSignalSpy established(publisher.get(), &ServicePublisher::established);
    // The monitor recognises its host by the "id" entry of the TXT record. The test with the id in
    // lower case shows that this match is exact.
    publisher->publish(
        ServiceDescription{"This Host", Quorvel::serviceType, {}, 4711, {{"v", "2"}, {"id", id}}});
    // Gives nullptr when nothing was announced in time, so each caller's QVERIFY(publisher) stops
    // the test there.
    return established.wait(monitorWaitMilliseconds) ? std::move(publisher) : nullptr;
}

} // namespace

class LocalNetworkMonitorTest : public QObject {
    Q_OBJECT

private slots:
    // The id is upper case, so ownID.toLower() gives a different string for the letter-case test.
    void init()
    {
        fakeNetwork = std::make_unique<FakeServiceNetwork>();
        ownID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // The Watched monitors are locals of the test function and are gone before cleanup runs, so no
    // monitor outlives the network it browses.
    void cleanup() { fakeNetwork.reset(); }

    // Before start the status is checking, yet that initial value is never emitted. The only
    // recorded change is the step to discoverable, and a host that is seen causes no recheck.
    void ownAdvertisementMakesTheHostDiscoverable()
    {
        const auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        Watched watched(patient);
        QCOMPARE(watched.monitor.status(), Status::checking);
        watched.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        QCOMPARE(watched.statuses, QList<Status>{Status::discoverable});
        QVERIFY(watched.rechecks.isEmpty());
    }

    // With brisk timings and nothing advertised, each 200ms deadline passes unseen. Attempts count
    // up from 1 across the rebuilds.
    void unseenHostIsRecheckedAgainAndAgain()
    {
        Watched watched(brisk);
        watched.monitor.start();
        QTRY_VERIFY_WITH_TIMEOUT(watched.rechecks.size() >= 2, monitorWaitMilliseconds);
        QCOMPARE(watched.rechecks.mid(0, 2), (QList<qint64>{1, 2}));
        // Not visible again after each rebuild, but reported only once.
        QCOMPARE(watched.statuses, QList<Status>{Status::notVisible});
    }

    // The advertisement carries the same id in lower case. The monitor treats it as someone else's
    // and behaves as if nothing were advertised.
    void idInAnotherLetterCaseDoesNotCount()
    {
        const auto publisher = advertiseHost(ownID.toLower());
        QVERIFY(publisher);
        Watched watched(brisk);
        watched.monitor.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watched.rechecks.isEmpty(), monitorWaitMilliseconds);
        QCOMPARE(watched.statuses, QList<Status>{Status::notVisible});
    }

    void withdrawnAdvertisementIsNotVisibleAtOnceAndAttemptsStartAfresh()
    {
        auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        LocalNetworkMonitor::Timings timings = patient;
        // Long enough that a rebuild's deadline cannot be what turns the status.
        timings.recheckInterval = 300ms;
        Watched watched(timings);
        watched.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);

        // Withdrawing the advertisement turns the status at once, well before the 5s deadline of
        // patient could.
        publisher->stop();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::notVisible,
                                  monitorWaitMilliseconds);
        // Waits until exactly one recheck is recorded, the first attempt after the loss.
        QTRY_COMPARE_WITH_TIMEOUT(watched.rechecks, QList<qint64>{1}, monitorWaitMilliseconds);

        publisher->publish(ServiceDescription{
            "This Host", Quorvel::serviceType, {}, 4711, {{"v", "2"}, {"id", ownID}}});
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        // Records the count so the next assertion can look only at rechecks that follow the second
        // withdrawal.
        const qsizetype rechecksBefore = watched.rechecks.size();
        publisher->stop();
        QTRY_VERIFY_WITH_TIMEOUT(watched.rechecks.size() > rechecksBefore, monitorWaitMilliseconds);
        // Seeing the host again resets the counter: the first recheck after the second loss is
        // numbered 1 again, not 2.
        QCOMPARE(watched.rechecks.at(rechecksBefore), qint64(1));
        // Only the first four changes are compared, because the monitor keeps running and its
        // later cycles may append more.
        QCOMPARE(watched.statuses.mid(0, 4),
                 (QList<Status>{Status::discoverable, Status::notVisible, Status::discoverable,
                                Status::notVisible}));
    }

    void lostDaemonBlocksUntilItReturns()
    {
        const auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        Watched watched(patient);
        watched.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);

        // Losing the daemon gives blocked, not notVisible, and a returning daemon brings
        // discoverable straight back. The recorded list shows that no other status comes in
        // between.
        fakeNetwork->setDaemonRunning(false);
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::blocked,
                                  monitorWaitMilliseconds);
        fakeNetwork->setDaemonRunning(true);
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        QCOMPARE(watched.statuses,
                 (QList<Status>{Status::discoverable, Status::blocked, Status::discoverable}));
    }

    // The first status reported is notVisible, not blocked, even though the browser never became
    // ready.
    void failedBrowserCountsAsNotVisibleAndIsRebuilt()
    {
        // The mDNS service refuses to browse this type: the first browser fails before it is
        // ready.
        Watched watched(patient, QStringLiteral("not a type"));
        watched.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::notVisible,
                                  monitorWaitMilliseconds);
        // A second recheck follows only when the rebuilt browser failed again.
        QTRY_VERIFY_WITH_TIMEOUT(watched.rechecks.size() >= 2, monitorWaitMilliseconds);
        // Attempts count 1, 2 as for an unseen host, and the repeated failure is reported only
        // once.
        QCOMPARE(watched.rechecks.mid(0, 2), (QList<qint64>{1, 2}));
        QCOMPARE(watched.statuses, QList<Status>{Status::notVisible});
    }

    void clientThatCannotReachTheDaemonIsBlockedUntilItCan()
    {
        // Without a system bus no client can be made at all.
        fakeNetwork->setClientFailure(QStringLiteral("No system bus"));
        Watched watched(patient);
        watched.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::blocked,
                                  monitorWaitMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(!watched.rechecks.isEmpty(), monitorWaitMilliseconds);

        // Clearing the failure lets the next rebuild make a client; the advertisement made
        // afterwards is then found.
        fakeNetwork->setClientFailure(std::nullopt);
        const auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        QTRY_COMPARE_WITH_TIMEOUT(watched.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        // The monitor stays blocked through its rechecks and goes straight to discoverable, with
        // no notVisible in between.
        QCOMPARE(watched.statuses, (QList<Status>{Status::blocked, Status::discoverable}));
    }

    void monitorStoppedDuringItsRebuildDoesNotBrowseAgain()
    {
        LocalNetworkMonitor::Timings timings = brisk;
        // The 300ms rebuild delay leaves time for the stop made in the recheckDue slot to take
        // effect before the rebuild would browse again.
        timings.rebuildDelay = 300ms;
        Watched stopped(timings);
        // After the recording connection: the owner stops the monitor in its slot.
        QObject::connect(&stopped.monitor, &LocalNetworkMonitor::recheckDue,
                         [&] { stopped.monitor.stop(); });
        // Has the same timings but is never stopped. Its reaching discoverable shows the
        // advertisement is visible, so the stopped monitor's silence comes from being stopped.
        Watched witness(timings);
        stopped.monitor.start();
        witness.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(stopped.rechecks, QList<qint64>{1}, monitorWaitMilliseconds);

        // A browsing monitor now finds its host; the stopped one must not.
        const auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        QTRY_COMPARE_WITH_TIMEOUT(witness.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        // The stopped monitor keeps its last status, records no further change and emits no second
        // recheck.
        QCOMPARE(stopped.monitor.status(), Status::notVisible);
        QCOMPARE(stopped.statuses, QList<Status>{Status::notVisible});
        QCOMPARE(stopped.rechecks, QList<qint64>{1});
    }

    // Both monitors see the host first. Only the witness keeps running, to show that the
    // withdrawal is observable.
    void stopLeavesTheStatusAndCallsNothing()
    {
        auto publisher = advertiseHost(ownID);
        QVERIFY(publisher);
        Watched stopped(patient);
        Watched witness(patient);
        stopped.monitor.start();
        witness.monitor.start();
        QTRY_COMPARE_WITH_TIMEOUT(stopped.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(witness.monitor.status(), Status::discoverable,
                                  monitorWaitMilliseconds);
        stopped.monitor.stop();

        // Destroying the publisher withdraws the advertisement.
        publisher.reset();
        QTRY_COMPARE_WITH_TIMEOUT(witness.monitor.status(), Status::notVisible,
                                  monitorWaitMilliseconds);
        // After stop the status stays discoverable even though the host is gone, and nothing more
        // is emitted.
        QCOMPARE(stopped.monitor.status(), Status::discoverable);
        QCOMPARE(stopped.statuses, QList<Status>{Status::discoverable});
        QVERIFY(stopped.rechecks.isEmpty());
    }
};

QUORVEL_GUILESS_TEST_MAIN(LocalNetworkMonitorTest)
#include "LocalNetworkMonitorTest.moc"
