/*
 * Checks that SleepPreventer takes and gives back the system's locks against sleep, with the test
 * running inside a private D-Bus sandbox. A logind mock on the system bus and a GNOME session
 * manager mock on the session bus stand in for the real services. Both mocks are set up once for
 * the whole run, and cleanup waits until neither holds a lock. Requests go out without blocking,
 * so checks on the mocks wait on the event loop with QTRY.
 */
#include "QuorvelHostKit/Service/SleepPreventer.h"

#include "DBusMock.h"

#include "../../QuorvelClientUI/DBusSandboxReentry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QTest>

using namespace Quorvel;
using HostTest::DBusMock;

namespace {

const QString sessionService = QStringLiteral("org.gnome.SessionManager");
const QString sessionPath = QStringLiteral("/org/gnome/SessionManager");
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

// logind's ListInhibitors gives a(ssssuu); only the "what" of each lock matters here.
QStringList logindLocks(DBusMock &logind)
{
    // The reply is read as a raw array of structs; each field must be read in order to reach the
    // next lock.
    const QVariant reply = logind.call(logindManager, QStringLiteral("ListInhibitors"));
    QStringList what;
    const auto locks = reply.value<QDBusArgument>();
    locks.beginArray();
    while (!locks.atEnd()) {
        QString kind, who, why, mode;
        uint uid = 0, pid = 0;
        locks.beginStructure();
        locks >> kind >> who >> why >> mode >> uid >> pid;
        locks.endStructure();
        what.append(kind);
    }
    locks.endArray();
    return what;
}

// The flags of every lock the mock session manager holds.
QList<uint> sessionFlags(DBusMock &session)
{
    // HeldFlags is a test-only method added to the mock below; it lists the flags of each cookie
    // not yet released.
    return qdbus_cast<QList<uint>>(session.call(sessionService, QStringLiteral("HeldFlags")));
}

} // namespace

// The system's inhibitors against a mock logind on a private system bus and a mock GNOME session
// manager on a private session bus, both served by python3-dbusmock.
class KeepAwakeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void takesAndReleasesBothLocks();
    void askingDoesNotWaitForTheAnswer();
    void aLockGrantedAfterOffIsGivenBack();
    void withoutGnomeLogindStillHolds();

private:
    std::unique_ptr<DBusMock> m_logind;
    std::unique_ptr<DBusMock> m_session;
};

void KeepAwakeTest::initTestCase()
{
    // The sandbox's logind serves the system bus; this test only reads it through the mock.
    m_logind = std::make_unique<DBusMock>(QDBusConnection::systemBus(), logindService, logindPath);
    // Only the logind service is checked for on the system bus; this mock is not started here.
    QVERIFY(QDBusConnection::systemBus().interface()->isServiceRegistered(logindService));

    m_session =
        std::make_unique<DBusMock>(QDBusConnection::sessionBus(), sessionService, sessionPath);
    QVERIFY(m_session->start({"--session", sessionService, sessionPath, sessionService}));
    // Inhibit takes app id, window, reason and flags, so args[3] is the flags. Each call stores
    // them under a new cookie counting up from 1 and returns the cookie. Uninhibit drops that
    // cookie, ignoring unknown ones.
    QVERIFY(m_session->addMethod(sessionService, "Inhibit", "susu", "u",
                                 "self.cookies = getattr(self, 'cookies', {})\n"
                                 "self.last_cookie = getattr(self, 'last_cookie', 0) + 1\n"
                                 "self.cookies[self.last_cookie] = args[3]\n"
                                 "ret = self.last_cookie"));
    QVERIFY(m_session->addMethod(sessionService, "Uninhibit", "u", "",
                                 "getattr(self, 'cookies', {}).pop(args[0], None)"));
    QVERIFY(m_session->addMethod(sessionService, "HeldFlags", "", "au",
                                 "ret = list(getattr(self, 'cookies', {}).values())"));
}

void KeepAwakeTest::cleanup()
{
    // Waits until the mocks hold no locks, so locks left by one test cannot pass for the next
    // test's.
    QTRY_VERIFY(logindLocks(*m_logind).isEmpty());
    QTRY_VERIFY(sessionFlags(*m_session).isEmpty());
}

void KeepAwakeTest::takesAndReleasesBothLocks()
{
    SleepPreventer preventer(IdleInhibitor::forThisSystem());
    preventer.setActive(true);
    // Both locks, in this order, once the asynchronous replies have come. logind holds only an
    // idle lock.
    QTRY_COMPARE(preventer.heldLocks(), (QStringList{"logind", "GNOME session"}));
    QCOMPARE(logindLocks(*m_logind), QStringList{"idle"});
    // Suspend only: the display may still sleep.
    QCOMPARE(sessionFlags(*m_session), QList<uint>{4});

    preventer.setActive(false);
    QVERIFY(!preventer.isActive());
    QTRY_VERIFY(logindLocks(*m_logind).isEmpty());
    QTRY_VERIFY(sessionFlags(*m_session).isEmpty());
}

// A slow logind must not hold up the host: the question goes out and the answer comes later.
void KeepAwakeTest::askingDoesNotWaitForTheAnswer()
{
    SleepPreventer preventer(IdleInhibitor::forThisSystem());
    preventer.setActive(true);
    // Just after setActive the request is still out: the preventer is asking but not yet active,
    // so setActive returned without the reply.
    QVERIFY(preventer.isAsking());
    QVERIFY(!preventer.isActive());
    QTRY_VERIFY(!preventer.isAsking());
    QVERIFY(preventer.isActive());
}

void KeepAwakeTest::aLockGrantedAfterOffIsGivenBack()
{
    // The mocks last for the whole run, so call counts are taken relative to their values before
    // this test.
    const int logindAsked = m_logind->callCount("Inhibit");
    const int sessionAsked = m_session->callCount("Inhibit");
    SleepPreventer preventer(IdleInhibitor::forThisSystem());
    preventer.setActive(true);
    preventer.setActive(false);

    // Off comes before any reply, yet each service is still asked exactly once. The lock each
    // grants later must then be given back. The Uninhibit count is compared against the Inhibit
    // baseline, so this assumes earlier tests released every session lock they took.
    QTRY_COMPARE(m_logind->callCount("Inhibit"), logindAsked + 1);
    QTRY_COMPARE(m_session->callCount("Inhibit"), sessionAsked + 1);
    QTRY_VERIFY(logindLocks(*m_logind).isEmpty());
    QTRY_COMPARE(m_session->callCount("Uninhibit"), sessionAsked + 1);
    QVERIFY(sessionFlags(*m_session).isEmpty());
    QVERIFY(!preventer.isActive());
}

// Other desktops have no GNOME session manager: logind's lock alone keeps the computer awake.
void KeepAwakeTest::withoutGnomeLogindStillHolds()
{
    // Destroying the mock is expected to take the session manager off the bus; the wait confirms
    // the name is gone.
    m_session.reset();
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(sessionService));
    SleepPreventer preventer(IdleInhibitor::forThisSystem());
    preventer.setActive(true);
    QTRY_VERIFY(!preventer.isAsking());
    // logind's lock alone is held, and a missing GNOME session manager is not reported as a
    // problem.
    QCOMPARE(preventer.heldLocks(), QStringList{"logind"});
    QCOMPARE(preventer.problem(), QString());
    preventer.setActive(false);
    QTRY_VERIFY(logindLocks(*m_logind).isEmpty());
    m_session =
        std::make_unique<DBusMock>(QDBusConnection::sessionBus(), sessionService, sessionPath);
}

static int runKeepAwakeTest(int argc, char *argv[])
{
    // Re-enters the D-Bus sandbox before any Qt application exists. A non-zero result is returned
    // as the test's failure.
    if (const int failed = Quorvel::ClientTest::reenterDBusSandbox())
        return failed;
    QCoreApplication app(argc, argv);
    KeepAwakeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
QUORVEL_TEST_ENTRY(KeepAwakeTest, runKeepAwakeTest)

#include "KeepAwakeTest.moc"
