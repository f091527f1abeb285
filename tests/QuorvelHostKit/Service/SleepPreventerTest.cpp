/*
 * Runs SleepPreventer with a single LogindInhibitor against the logind service on the system bus
 * that the test environment provides, and reads the locks back through logind's ListInhibitors.
 * The Inhibitor struct and its QDBusArgument operators let qdbus_cast decode each a(ssssuu) entry;
 * they are registered in initTestCase, before any call to currentInhibitors. cleanup waits for the
 * lock count to return to zero after each test, so a lock that a test leaves behind fails that
 * test rather than the one after it.
 */
#include "QuorvelHostKit/Service/SleepPreventer.h"
#include "TestEntry.h"

#include "Platform/Power/LogindInhibitor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTest>

#include <memory>

using namespace Quorvel;

namespace {

// One entry of logind's ListInhibitors, a(ssssuu).
struct Inhibitor {
    // The fields follow the order of the a(ssssuu) signature, four strings and then two unsigned
    // integers.
    QString what;
    QString who;
    QString why;
    QString mode;
    uint uid = 0;
    uint pid = 0;
};

// Writes the fields in signature order inside one structure; operator>> must read them back in the
// same order.
QDBusArgument &operator<<(QDBusArgument &argument, const Inhibitor &inhibitor)
{
    argument.beginStructure();
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid
             << inhibitor.pid;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Inhibitor &inhibitor)
{
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >>
        inhibitor.uid >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

} // namespace

namespace {

// The locks the (mock) logind holds now; it drops one as soon as its descriptor is closed.
std::optional<QList<Inhibitor>> currentInhibitors()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    // A blocking call on the system bus; the test waits here for the reply.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    // An error reply or a reply with no arguments gives nullopt, so callers can tell an
    // unreachable service from zero locks.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // qdbus_cast can only decode the list after both metatypes are registered.
    return qdbus_cast<QList<Inhibitor>>(reply.arguments().first());
}

std::vector<std::unique_ptr<IdleInhibitor>> logindOnly()
{
    std::vector<std::unique_ptr<IdleInhibitor>> inhibitors;
    inhibitors.push_back(std::make_unique<LogindInhibitor>());
    return inhibitors;
}

// Returns -1 when the call fails, so checks against 0 or 1 fail instead of passing when logind
// cannot be reached.
qsizetype inhibitorCount()
{
    const auto inhibitors = currentInhibitors();
    return inhibitors ? inhibitors->size() : -1;
}

} // namespace

// Runs against a mock logind on a private system bus.
class SleepPreventerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qDBusRegisterMetaType<Inhibitor>();
        qDBusRegisterMetaType<QList<Inhibitor>>();
        QVERIFY(QDBusConnection::systemBus().isConnected());
        // Every test starts from a logind that holds no locks.
        QCOMPARE(inhibitorCount(), 0);
    }

    // QTRY is needed because logind drops a lock only when it notices its descriptor was closed,
    // which happens after the release call returns.
    void cleanup() { QTRY_COMPARE(inhibitorCount(), 0); }

    void onTakesOneIdleLock()
    {
        SleepPreventer preventer(logindOnly());
        preventer.setActive(true);
        QTRY_VERIFY(preventer.isActive());
        // The held lock is listed under the inhibitor's name, "logind".
        QCOMPARE(preventer.heldLocks(), QStringList{"logind"});

        const auto inhibitors = currentInhibitors();
        QVERIFY(inhibitors);
        QCOMPARE(inhibitors->size(), 1);
        const Inhibitor &lock = inhibitors->first();
        QCOMPARE(lock.what, QStringLiteral("idle"));
        QCOMPARE(lock.who, QStringLiteral("Quorvel"));
        QCOMPARE(lock.why, QString::fromUtf8(SleepPreventer::reason));
        // The lock blocks idling only, in block mode, and carries the preventer's own reason text.
        QCOMPARE(lock.mode, QStringLiteral("block"));
        // Turned off so that cleanup finds no lock left.
        preventer.setActive(false);
    }

    void onTwiceOffOnceLeavesNoLock()
    {
        SleepPreventer preventer(logindOnly());
        preventer.setActive(true);
        // The second call comes while the first request is still being asked.
        preventer.setActive(true);
        QTRY_VERIFY(preventer.isActive());
        preventer.setActive(true);
        // Three calls to turn on still leave exactly one lock.
        QCOMPARE(inhibitorCount(), 1);

        preventer.setActive(false);
        // isActive drops at once, while the lock disappears from logind's list only later.
        QVERIFY(!preventer.isActive());
        QTRY_COMPARE(inhibitorCount(), 0);
    }

    void offWithoutALockDoesNothing()
    {
        SleepPreventer preventer(logindOnly());
        preventer.setActive(false);
        QVERIFY(!preventer.isActive());
        // Turning off something that was never on takes no lock and releases none.
        QCOMPARE(inhibitorCount(), 0);
    }

    void onAgainAfterOffTakesANewLock()
    {
        SleepPreventer preventer(logindOnly());
        preventer.setActive(true);
        QTRY_VERIFY(preventer.isActive());
        preventer.setActive(false);
        // Waiting until the old lock is gone makes the count of 1 below refer to the new lock
        // alone.
        QTRY_COMPARE(inhibitorCount(), 0);
        preventer.setActive(true);
        QTRY_VERIFY(preventer.isActive());
        QCOMPARE(inhibitorCount(), 1);
        preventer.setActive(false);
    }

    // The lock is a descriptor: a preventer that goes away cannot leave it behind.
    void droppingThePreventerReleasesTheLock()
    {
        auto preventer = std::make_unique<SleepPreventer>(logindOnly());
        preventer->setActive(true);
        QTRY_VERIFY(preventer->isActive());
        QCOMPARE(inhibitorCount(), 1);
        // Destroying the preventer closes the descriptor without a call to setActive(false).
        preventer.reset();
        QTRY_COMPARE(inhibitorCount(), 0);
    }
};

QUORVEL_GUILESS_TEST_MAIN(SleepPreventerTest)
#include "SleepPreventerTest.moc"
