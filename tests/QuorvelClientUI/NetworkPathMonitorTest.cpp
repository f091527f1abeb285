/*
 * Checks the rule that decides offline from a list of interface summaries, and a
 * NetworkPathMonitor that polls a supplied interface list on a timer. It confirms the monitor
 * reports the first reading on start, follows later changes and goes quiet once stopped.
 */
#include "QuorvelClientUI/NetworkPathMonitor.h"
#include "TestEntry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;

namespace {

// The row names read the three flags as loopback, up and has an address.
constexpr InterfaceSummary loopback{true, true, true};
constexpr InterfaceSummary ethernet{false, true, true};

} // namespace

class NetworkPathMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void offlineRule_data()
    {
        QTest::addColumn<QList<InterfaceSummary>>("interfaces");
        QTest::addColumn<bool>("offline");
        QTest::newRow("nothing") << QList<InterfaceSummary>() << true;
        QTest::newRow("loopback only") << QList<InterfaceSummary>{loopback} << true;
        QTest::newRow("ethernet up with address")
            << QList<InterfaceSummary>{loopback, ethernet} << false;
        QTest::newRow("ethernet down")
            << QList<InterfaceSummary>{loopback, {false, false, true}} << true;
        QTest::newRow("ethernet without address")
            << QList<InterfaceSummary>{loopback, {false, true, false}} << true;
    }

    void offlineRule()
    {
        QFETCH(QList<InterfaceSummary>, interfaces);
        QFETCH(bool, offline);
        QCOMPARE(isOfflineByInterfaces(interfaces), offline);
    }

    void interfacesAreWatchedWithoutABackend()
    {
        QList<InterfaceSummary> now{loopback, ethernet};
        // The lambda captures `now` by reference, so each assignment below changes what the next
        // 10 ms poll reads.
        NetworkPathMonitor monitor(
            NetworkPathMonitor::Source::interfaces, [&now] { return now; },
            std::chrono::milliseconds(10));
        QSignalSpy readings(&monitor, &NetworkPathMonitor::pathChanged);
        monitor.start();
        QVERIFY(!monitor.usesSystemReachability());
        // start reports one reading at once, before any poll.
        QCOMPARE(readings.size(), 1);
        QCOMPARE(monitor.isOffline(), false);

        now = {loopback};
        // QTRY_VERIFY keeps the event loop running until a poll notices the change.
        QTRY_VERIFY(monitor.isOffline());
        now = {loopback, ethernet};
        QTRY_VERIFY(!monitor.isOffline());

        monitor.stop();
        const qsizetype stopped = readings.size();
        now = {loopback};
        // After stop, 100 ms pass with no new pathChanged, even though the interfaces changed.
        QVERIFY(!QTest::qWaitFor([&] { return readings.size() > stopped; }, 100));
    }
};

QUORVEL_GUILESS_TEST_MAIN(NetworkPathMonitorTest)
#include "NetworkPathMonitorTest.moc"
