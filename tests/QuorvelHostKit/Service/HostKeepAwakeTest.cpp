/*
 * Checks how the host coordinator reports its keep-awake lock. With a fake idle inhibitor injected
 * through the options, the lock is taken on start, dropped and retaken as the wish is switched,
 * and released on stop, and each change shows in the held signal, the diagnostics text and the
 * status file. With no inhibitor injected and no session bus, the wish stays on while no lock
 * holds. The problem string that explains why is then the same in the warning, the diagnostics and
 * the status file. init points every coordinator at a temporary deck and a fixed code, and stores
 * the wish as on.
 */
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "TestEntry.h"

#include "QuorvelHostKit/Service/HostSettings.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include "FakeIdleInhibitor.h"
#include "HostTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using HostTest::FakeIdleInhibitor;
using HostTest::statusFile;

namespace {

const QString keepAwakeHostCode = QStringLiteral("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2");

} // namespace

// What the running host tells about its keep-awake lock: the wish, whether a lock really holds
// the computer awake, and why not.
class HostKeepAwakeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heldLockIsShownAndFollowsTheSwitch();
    void withNeitherServiceNoLockIsHeld();

private:
    QTemporaryDir m_deckDir;
};

void HostKeepAwakeTest::init()
{
    QVERIFY(m_deckDir.isValid());
    // Empties the token store folder so nothing saved by an earlier test carries into this one.
    QDir(HostTokenStore::folderPath()).removeRecursively();
    qputenv("QUORVEL_DECK", m_deckDir.filePath("deck.json").toUtf8());
    qputenv("QUORVEL_TOKEN", keepAwakeHostCode.toUtf8());
    // Stored before any coordinator is built, so both tests start with keep-awake wanted.
    HostSettings::store(HostKeepAwake::settingKey, true);
}

void HostKeepAwakeTest::cleanup()
{
    qunsetenv("QUORVEL_DECK");
    qunsetenv("QUORVEL_TOKEN");
}

void HostKeepAwakeTest::heldLockIsShownAndFollowsTheSwitch()
{
    // The script is shared with every fake the factory builds, so the test can still read its
    // release count after the coordinator owns the inhibitor.
    const auto script = std::make_shared<FakeIdleInhibitor::Script>();
    HostCoordinator::Options options;
    // One fake named "fake", which is the name the diagnostics line quotes as the lock holder.
    options.idleInhibitors = [script] {
        std::vector<std::unique_ptr<IdleInhibitor>> inhibitors;
        inhibitors.push_back(std::make_unique<FakeIdleInhibitor>("fake", script));
        return inhibitors;
    };
    HostCoordinator coordinator(options);
    QSignalSpy held(&coordinator.keepAwake(), &HostKeepAwake::heldChanged);
    QVERIFY(!coordinator.keepAwake().held());

    coordinator.start();
    // The lock is taken after start returns, so this polls; the spy then shows exactly one held
    // change.
    QTRY_VERIFY(coordinator.keepAwake().held());
    QCOMPARE(held.count(), 1);
    QCOMPARE(coordinator.keepAwake().problem(), QString());
    QVERIFY(coordinator.diagnosticsText().contains("Keep awake: on (lock held by fake)"));
    QTRY_COMPARE(statusFile().value("awake_lock_held"), QJsonValue(true));
    QCOMPARE(statusFile().value("keep_awake"), QJsonValue(true));

    // Switching the wish off releases at once: no polling is needed for held, the second signal,
    // the first release or the rewritten status file.
    coordinator.keepAwake().setWanted(false);
    QVERIFY(!coordinator.keepAwake().held());
    QCOMPARE(held.count(), 2);
    QCOMPARE(script->released, 1);
    QCOMPARE(statusFile().value("awake_lock_held"), QJsonValue(false));
    QVERIFY(coordinator.diagnosticsText().contains("Keep awake: off"));

    coordinator.keepAwake().setWanted(true);
    QTRY_VERIFY(coordinator.keepAwake().held());
    // Stopping releases the retaken lock, which brings the release count to 2.
    coordinator.stop();
    QVERIFY(!coordinator.keepAwake().held());
    QCOMPARE(script->released, 2);
    QCOMPARE(statusFile().value("awake_lock_held"), QJsonValue(false));
}

// No logind on the sandbox's system bus and no session bus at all: the wish stands, no lock
// holds, and the host says why everywhere it reports.
void HostKeepAwakeTest::withNeitherServiceNoLockIsHeld()
{
    HostCoordinator coordinator;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Keep awake is on, but no lock is held: logind: .*; "
                                            "GNOME session: no session bus"));
    coordinator.start();
    QTRY_VERIFY(!coordinator.keepAwake().problem().isEmpty());
    QVERIFY(coordinator.keepAwake().wanted());
    QVERIFY(!coordinator.keepAwake().held());

    const QString problem = coordinator.keepAwake().problem();
    QVERIFY(
        coordinator.diagnosticsText().contains("Keep awake: on (no lock held: " + problem + ")"));
    // Writes the status now so the file carries the problem before it is read.
    coordinator.writeStatusFile();
    const QJsonObject status = statusFile();
    QCOMPARE(status.value("keep_awake"), QJsonValue(true));
    QCOMPARE(status.value("awake_lock_held"), QJsonValue(false));
    QCOMPARE(status.value("awake_lock_problem").toString(), problem);
    coordinator.stop();
    // Once stopped, the status file no longer lists the problem.
    QVERIFY(!statusFile().contains("awake_lock_problem"));
}

static int runHostKeepAwakeTest(int argc, char *argv[])
{
    // No session bus: GNOME's session manager can't be there. Set before anything opens a bus.
    QTemporaryDir noBus;
    // Points the session bus at a socket path that does not exist, before the application object
    // or any bus is created.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + noBus.filePath("no-bus").toUtf8());
    QCoreApplication app(argc, argv);
    HostKeepAwakeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
QUORVEL_TEST_ENTRY(HostKeepAwakeTest, runHostKeepAwakeTest)

#include "HostKeepAwakeTest.moc"
