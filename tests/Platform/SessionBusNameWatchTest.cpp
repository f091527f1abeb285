#include "Platform/Session/SessionBusNameWatch.h"
#include "TestEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <memory>

using namespace Quorvel;

namespace {

const QString watchedName = QStringLiteral("org.quorvel.test.Agent");
// Taken after the watched name's moment has passed: once its answer came, the bus has passed
// everything about the watched name too.
const QString laterName = QStringLiteral("org.quorvel.test.Later");

// A program of its own on the bus (the test's own connection would know its names without it).
class OtherProgram {
public:
    OtherProgram()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {}
    ~OtherProgram() { QDBusConnection::disconnectFromBus(connectionName); }

    bool take(const QString &name) { return m_bus.registerService(name); }

private:
    // A connection of its own each time: one of an earlier test may still be closing, and
    // QtDBus drops signals of a name's owner it has not caught up with.
    const QString connectionName = QStringLiteral("other-program-%1").arg(++made);
    static inline int made = 0;
    QDBusConnection m_bus;
};

} // namespace

// Whether a name got an owner, told through the event loop, on the private session bus of the
// D-Bus sandbox.
class SessionBusNameWatchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void answersOnceTheNameIsOwned_data();
    void answersOnceTheNameIsOwned();
};

void SessionBusNameWatchTest::init()
{
    // The other program of the last test function has gone; the bus lets its names go soon after.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(watchedName));
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(laterName));
}

void SessionBusNameWatchTest::answersOnceTheNameIsOwned_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("expected");
    QTest::newRow("owned before it was asked") << "before" << 1;
    QTest::newRow("taken later") << "later" << 1;
    QTest::newRow("never taken") << "never" << 0;
    QTest::newRow("asker gone first") << "asker gone" << 0;
}

void SessionBusNameWatchTest::answersOnceTheNameIsOwned()
{
    QFETCH(QString, when);
    QFETCH(int, expected);
    OtherProgram other;
    if (when == QLatin1String("before"))
        QVERIFY(other.take(watchedName));
    SessionBusNameWatch watch;
    auto asker = std::make_unique<QObject>();
    QObject laterAsker;
    int answers = 0;
    bool laterAnswered = false;
    watch.whenOwned(watchedName, asker.get(), [&answers] { ++answers; });
    // Nothing comes at once: every answer goes through the event loop.
    QCOMPARE(answers, 0);
    if (when == QLatin1String("later")) {
        // Asked and waiting: the loop goes round meanwhile.
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
        QVERIFY(other.take(watchedName));
    } else if (when == QLatin1String("asker gone")) {
        asker.reset();
        QVERIFY(other.take(watchedName));
    }
    watch.whenOwned(laterName, &laterAsker, [&laterAnswered] { laterAnswered = true; });
    QVERIFY(other.take(laterName));
    QTRY_VERIFY(laterAnswered);
    QTRY_COMPARE(answers, expected);
}

QUORVEL_GUILESS_TEST_MAIN(SessionBusNameWatchTest)
#include "SessionBusNameWatchTest.moc"
