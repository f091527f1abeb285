#include "Platform/Desktop/StatusNotifierHost.h"
#include "TestEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Quorvel;

namespace {

const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// A panel's StatusNotifierWatcher on a connection of its own: answers whether a host is
// registered with a boolean, a text, an error, or nothing at all, and says when a host registers.
class StandInWatcher : public QDBusVirtualObject {
public:
    enum class Answer { host, noHost, text, error, never };

    explicit StandInWatcher(Answer answer)
        : m_answer(answer),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {}
    ~StandInWatcher() override
    {
        m_bus.unregisterService(StatusNotifierHost::watcherService);
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool start()
    {
        // The object stays when the name goes, as a panel's would until it quits.
        m_exported = m_exported || m_bus.registerVirtualObject(watcherPath, this);
        return m_exported && m_bus.registerService(StatusNotifierHost::watcherService);
    }
    bool stop() { return m_bus.unregisterService(StatusNotifierHost::watcherService); }
    bool registerHost()
    {
        // From now on asked, it says there is a host, as a panel does: the program may ask again
        // when the name's owner change reaches it, and on a busy machine that answer came after
        // the signal and said there was none.
        m_answer = Answer::host;
        return m_bus.send(
            QDBusMessage::createSignal(watcherPath, StatusNotifierHost::watcherService,
                                       QStringLiteral("StatusNotifierHostRegistered")));
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        QVariant value;
        if (m_answer == Answer::host)
            value = true;
        else if (m_answer == Answer::noHost)
            value = false;
        else if (m_answer == Answer::text)
            value = QStringLiteral("yes");
        if (value.isValid())
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        else if (m_answer == Answer::error)
            connection.send(message.createErrorReply(QDBusError::AccessDenied, "Not for you"));
        // Answer::never: the call is taken and left unanswered, as a hung panel would.
        return true;
    }

private:
    // A connection of its own each time: one of an earlier test may still be closing, and
    // QtDBus drops signals of a name's owner it has not caught up with.
    const QString connectionName = QStringLiteral("panel-%1").arg(++made);
    static inline int made = 0;
    Answer m_answer;
    QDBusConnection m_bus;
    bool m_exported = false;
};

// The panel, answering from a thread of its own: the program waits for the watcher's first
// answer, which a stand-in on the test's own thread could not give meanwhile.
class Panel {
public:
    explicit Panel(StandInWatcher::Answer answer) : m_watcher(new StandInWatcher(answer))
    {
        m_thread.start();
        m_watcher->moveToThread(&m_thread);
    }
    ~Panel()
    {
        QMetaObject::invokeMethod(
            m_watcher, [watcher = m_watcher] { delete watcher; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool start()
    {
        return inThread([](StandInWatcher &watcher) { return watcher.start(); });
    }
    bool stop()
    {
        return inThread([](StandInWatcher &watcher) { return watcher.stop(); });
    }
    bool registerHost()
    {
        return inThread([](StandInWatcher &watcher) { return watcher.registerHost(); });
    }

private:
    bool inThread(const std::function<bool(StandInWatcher &)> &step)
    {
        bool done = false;
        QMetaObject::invokeMethod(
            m_watcher, [&] { done = step(*m_watcher); }, Qt::BlockingQueuedConnection);
        return done;
    }

    QThread m_thread;
    StandInWatcher *m_watcher;
};

// Counts a D-Bus signal it is connected to.
class Hearing : public QObject {
    Q_OBJECT

public:
    int count = 0;

public slots:
    void hear() { ++count; }
};

} // namespace

// Whether the tray of status items has a host, on the private session bus of the D-Bus sandbox.
class StatusNotifierHostTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theFirstAnswerDecides_data();
    void theFirstAnswerDecides();
    void aHostThatRegistersLaterIsSeen_data();
    void aHostThatRegistersLaterIsSeen();
    void aWatcherThatGoesTakesItsHost();
    void onlyTheWatcherSaysThereIsAHost();
};

void StatusNotifierHostTest::init()
{
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        StatusNotifierHost::watcherService));
}

void StatusNotifierHostTest::theFirstAnswerDecides_data()
{
    QTest::addColumn<StandInWatcher::Answer>("answer");
    QTest::addColumn<bool>("hasHost");
    QTest::newRow("a host") << StandInWatcher::Answer::host << true;
    QTest::newRow("no host") << StandInWatcher::Answer::noHost << false;
    QTest::newRow("a text, not a boolean") << StandInWatcher::Answer::text << false;
    QTest::newRow("an error") << StandInWatcher::Answer::error << false;
    QTest::newRow("no answer") << StandInWatcher::Answer::never << false;
}

// A watcher that is there when the program starts is asked once, before the event loop runs;
// one that does not answer holds the start up only for the given wait.
void StatusNotifierHostTest::theFirstAnswerDecides()
{
    QFETCH(StandInWatcher::Answer, answer);
    QFETCH(bool, hasHost);
    Panel watcher(answer);
    QVERIFY(watcher.start());
    // Far beyond a panel's answer on a busy machine; waited out only by the row that never
    // answers.
    constexpr std::chrono::milliseconds wait = 1500ms;
    const QDeadlineTimer within(wait * 4);
    const StatusNotifierHost host(QDBusConnection::sessionBus(), wait);
    QVERIFY(!within.hasExpired());
    QCOMPARE(host.hasHost(), hasHost);
}

void StatusNotifierHostTest::aHostThatRegistersLaterIsSeen_data()
{
    QTest::addColumn<bool>("watcherFirst");
    QTest::newRow("the watcher was there without a host") << true;
    QTest::newRow("the watcher starts later") << false;
}

// The panel starts after the program: its host is seen, once, through the event loop.
void StatusNotifierHostTest::aHostThatRegistersLaterIsSeen()
{
    QFETCH(bool, watcherFirst);
    std::optional<Panel> watcher;
    if (watcherFirst) {
        watcher.emplace(StandInWatcher::Answer::noHost);
        QVERIFY(watcher->start());
    }
    StatusNotifierHost host;
    QSignalSpy started(&host, &StatusNotifierHost::hostStarted);
    QVERIFY(!host.hasHost());
    if (!watcherFirst) {
        // A watcher that starts with a host answers when it is asked.
        watcher.emplace(StandInWatcher::Answer::host);
        QVERIFY(watcher->start());
    } else {
        QVERIFY(watcher->registerHost());
    }
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(host.hasHost());
}

// The panel quits: no host until its watcher comes back with one.
void StatusNotifierHostTest::aWatcherThatGoesTakesItsHost()
{
    Panel watcher(StandInWatcher::Answer::host);
    QVERIFY(watcher.start());
    StatusNotifierHost host;
    QSignalSpy started(&host, &StatusNotifierHost::hostStarted);
    QVERIFY(host.hasHost());
    QVERIFY(watcher.stop());
    QTRY_VERIFY(!host.hasHost());
    QVERIFY(watcher.start());
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(host.hasHost());
}

// A program that does not hold the watcher's name says a host registered: no host. Then the
// panel quits and another takes the name: a late word of the one that quit is not taken for a
// host, the new one's is.
void StatusNotifierHostTest::onlyTheWatcherSaysThereIsAHost()
{
    Panel first(StandInWatcher::Answer::noHost);
    QVERIFY(first.start());
    StatusNotifierHost host;
    QSignalSpy started(&host, &StatusNotifierHost::hostStarted);
    QVERIFY(!host.hasHost());
    // Hears every such word on the program's connection, just after the program does.
    Hearing heard;
    QVERIFY(QDBusConnection::sessionBus().connect(
        QString(), watcherPath, StatusNotifierHost::watcherService,
        QStringLiteral("StatusNotifierHostRegistered"), &heard, SLOT(hear())));

    Panel stranger(StandInWatcher::Answer::noHost);
    QVERIFY(stranger.registerHost());
    QTRY_COMPARE(heard.count, 1);
    QVERIFY(started.isEmpty());

    Panel next(StandInWatcher::Answer::noHost);
    QVERIFY(first.stop());
    QVERIFY(next.start());
    QVERIFY(first.registerHost());
    QTRY_COMPARE(heard.count, 2);
    QVERIFY(started.isEmpty());
    QVERIFY(!host.hasHost());

    QVERIFY(next.registerHost());
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(host.hasHost());
}

QUORVEL_GUILESS_TEST_MAIN(StatusNotifierHostTest)
#include "StatusNotifierHostTest.moc"
