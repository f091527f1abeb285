#include "Platform/Session/ApplicationForwarder.h"
#include "Platform/Session/ApplicationService.h"
#include "TestEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Quorvel;

namespace {

constexpr std::chrono::milliseconds noAnswerYet{60000};
// Short, for the rows whose answer never comes; the rows that answer never wait it out.
constexpr std::chrono::milliseconds neverAnswered{500};
const QString copyName = QStringLiteral("org.quorvel.test.RunningCopy");
const QString servicePath = QStringLiteral("/org/quorvel/test/App");

// Counts the event loop's turns: a wait that held the loop would count none.
class Ticks {
public:
    Ticks()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ++count; });
        m_timer.start(5);
    }
    int count = 0;

private:
    QTimer m_timer;
};

// Another program on the bus, on a connection of its own, that keeps every call it gets
// unanswered until the test answers it, refuses it or lets it go unanswered.
class HeldCalls : public QObject, public QDBusContext {
    Q_OBJECT
public:
    explicit HeldCalls(const QString &path)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    {
        m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
    }
    ~HeldCalls() override { QDBusConnection::disconnectFromBus(m_connectionName); }

    QDBusConnection &bus() { return m_bus; }
    const QList<QDBusMessage> &calls() const { return m_held; }
    void answer(int index, const QVariantList &values = {})
    {
        m_bus.send(m_held.at(index).createReply(values));
    }
    void refuse(int index)
    {
        m_bus.send(m_held.at(index).createErrorReply(QStringLiteral("org.quorvel.test.Refused"),
                                                     QStringLiteral("not now")));
    }

signals:
    void held();

protected:
    void hold()
    {
        setDelayedReply(true);
        m_held.append(message());
        emit held();
    }

private:
    const QString m_connectionName = QStringLiteral("held-calls-%1").arg(++made);
    static inline int made = 0;
    QDBusConnection m_bus;
    QList<QDBusMessage> m_held;
};

// Stands in for the bus daemon's answer of who called.
class StandInBusDaemon : public HeldCalls {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus")
public:
    static inline const QString path = QStringLiteral("/org/freedesktop/DBus");
    StandInBusDaemon() : HeldCalls(path) {}

public slots:
    uint GetConnectionUnixProcessID(const QString &)
    {
        hold();
        return 0;
    }
};

// Stands in for the copy of the program that runs.
class StandInRunningCopy : public HeldCalls {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    StandInRunningCopy() : HeldCalls(ApplicationService::objectPath(copyName))
    {
        bus().registerService(copyName);
    }
    ~StandInRunningCopy() override { bus().unregisterService(copyName); }

public slots:
    void Activate(const QVariantMap &) { hold(); }
    void Open(const QStringList &, const QVariantMap &) { hold(); }
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &) { hold(); }
};

} // namespace

// org.freedesktop.Application between two copies of the program on the D-Bus sandbox's private
// session bus, with the other side answering late, refusing or never answering: nothing holds
// the event loop meanwhile, and the answers are the ones the program always gave.
class ApplicationCallsTest : public QObject {
    Q_OBJECT

private slots:
    void theCallerIsAskedForWithoutWaiting_data();
    void theCallerIsAskedForWithoutWaiting();
    void aRequestIsPassedOnWithoutWaiting_data();
    void aRequestIsPassedOnWithoutWaiting();
    void linksBeyondTheLimitsAreRefusedUnread_data();
    void linksBeyondTheLimitsAreRefusedUnread();
    void callsWaitingForTheirCallerAreCapped();
};

namespace {

// The service on the session bus, asking a stand-in daemon that holds every question.
struct HeldService {
    HeldService()
    {
        ApplicationService::CallerLookup lookup;
        lookup.service = daemon.bus().baseService();
        lookup.path = StandInBusDaemon::path;
        lookup.timeout = noAnswerYet;
        service = std::make_unique<ApplicationService>(lookup);
        registered = QDBusConnection::sessionBus().registerObject(servicePath, service.get(),
                                                                  QDBusConnection::ExportAllSlots);
    }
    ~HeldService()
    {
        QDBusConnection::sessionBus().unregisterObject(servicePath);
        QDBusConnection::disconnectFromBus(callerConnection);
    }
    QDBusPendingCall open(const QStringList &uris)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QDBusConnection::sessionBus().baseService(), servicePath,
            QString::fromLatin1(ApplicationService::interfaceName), QStringLiteral("Open"));
        call << uris << QVariantMap();
        return caller.asyncCall(call, int(noAnswerYet.count()));
    }

    StandInBusDaemon daemon;
    std::unique_ptr<ApplicationService> service;
    bool registered = false;
    const QString callerConnection = QStringLiteral("flooding-caller");
    QDBusConnection caller =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerConnection);
};

} // namespace

void ApplicationCallsTest::linksBeyondTheLimitsAreRefusedUnread_data()
{
    QTest::addColumn<QStringList>("uris");
    // Empty when the call is taken.
    QTest::addColumn<QString>("refusal");
    const QString link = QStringLiteral("quorvel://run/fan");
    const QString longest = link + QString(ApplicationService::longestLink - link.size(), u'n');
    QTest::newRow("as many links as a call takes")
        << QStringList(ApplicationService::maxLinksPerCall, link) << QString();
    QTest::newRow("one link more") << QStringList(ApplicationService::maxLinksPerCall + 1, link)
                                   << "Quorvel takes at most 16 links at a time.";
    QTest::newRow("the longest link") << QStringList{longest} << QString();
    QTest::newRow("a character longer")
        << QStringList{link, longest + u'n'}
        << "A link longer than 8192 characters names nothing of Quorvel's.";
}

// A program may send any number of links of any length in one call: beyond what a desktop ever
// passes, the call is refused before the caller is looked for or a link read.
void ApplicationCallsTest::linksBeyondTheLimitsAreRefusedUnread()
{
    QFETCH(QStringList, uris);
    QFETCH(QString, refusal);
    HeldService held;
    QVERIFY(held.registered);
    QDBusPendingCallWatcher reply(held.open(uris));
    if (refusal.isEmpty()) {
        QTRY_COMPARE(held.daemon.calls().size(), 1);
        QVERIFY(!reply.isFinished());
        return;
    }
    QTRY_VERIFY(reply.isFinished());
    QCOMPARE(reply.error().type(), QDBusError::LimitsExceeded);
    QCOMPARE(reply.error().message(), refusal);
    QCOMPARE(held.daemon.calls().size(), 0);
}

// Each call waiting for the bus to name its caller holds its arguments: past the cap a call is
// refused at once, and once one is answered a call is taken again.
void ApplicationCallsTest::callsWaitingForTheirCallerAreCapped()
{
    HeldService held;
    QVERIFY(held.registered);
    QSignalSpy opened(held.service.get(), &ApplicationService::opened);
    QList<QDBusPendingCall> waiting;
    for (int i = 0; i < ApplicationService::maxWaitingCalls; ++i)
        waiting.append(held.open({QStringLiteral("quorvel://run/fan")}));
    QTRY_COMPARE(held.daemon.calls().size(), ApplicationService::maxWaitingCalls);

    const QDBusPendingCall refused = held.open({QStringLiteral("quorvel://run/lamp")});
    QTRY_VERIFY(refused.isFinished());
    QCOMPARE(refused.error().type(), QDBusError::LimitsExceeded);
    QCOMPARE(held.daemon.calls().size(), ApplicationService::maxWaitingCalls);

    held.daemon.answer(0, {QVariant::fromValue(uint(4321))});
    QTRY_COMPARE(opened.size(), 1);
    QTRY_VERIFY(waiting.first().isFinished());
    const QDBusPendingCall taken = held.open({QStringLiteral("quorvel://run/lamp")});
    QTRY_COMPARE(held.daemon.calls().size(), ApplicationService::maxWaitingCalls + 1);
    QVERIFY(!taken.isFinished());
}

void ApplicationCallsTest::theCallerIsAskedForWithoutWaiting_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<qint64>>("callerPid");
    QTest::newRow("the bus says late") << "late" << std::optional<qint64>(4321);
    QTest::newRow("the bus refuses") << "refused" << std::optional<qint64>();
    QTest::newRow("the bus never says") << "never" << std::optional<qint64>();
}

// The running copy asks the bus who called, and tells the request with the caller's process id
// once the bus has said; the caller's call is answered right after, so the caller learns that
// its request arrived only once it was taken. A caller's own "caller-pid" is never kept.
void ApplicationCallsTest::theCallerIsAskedForWithoutWaiting()
{
    QFETCH(QString, answer);
    QFETCH(std::optional<qint64>, callerPid);
    StandInBusDaemon daemon;
    ApplicationService::CallerLookup lookup;
    lookup.service = daemon.bus().baseService();
    lookup.path = StandInBusDaemon::path;
    lookup.timeout = answer == QLatin1String("never") ? neverAnswered : noAnswerYet;
    ApplicationService service(lookup);
    QVERIFY(QDBusConnection::sessionBus().registerObject(servicePath, &service,
                                                         QDBusConnection::ExportAllSlots));
    QSignalSpy activated(&service, &ApplicationService::activated);

    const QString callerConnection = QStringLiteral("caller-%1").arg(QTest::currentDataTag());
    QDBusConnection caller =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, callerConnection);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QDBusConnection::sessionBus().baseService(), servicePath,
        QString::fromLatin1(ApplicationService::interfaceName), QStringLiteral("Activate"));
    call << QVariantMap{{QStringLiteral("caller-pid"), 1}, {QStringLiteral("seen"), true}};
    Ticks ticks;
    QDBusPendingCallWatcher reply(caller.asyncCall(call, int(noAnswerYet.count())));
    int activatedWhenAnswered = -1;
    int ticksWhenAsked = -1;
    int ticksWhenAnswered = -1;
    connect(&daemon, &HeldCalls::held, this, [&] { ticksWhenAsked = ticks.count; });
    connect(&reply, &QDBusPendingCallWatcher::finished, this, [&] {
        activatedWhenAnswered = int(activated.size());
        ticksWhenAnswered = ticks.count;
    });

    QTRY_COMPARE(daemon.calls().size(), 1);
    QCOMPARE(daemon.calls().first().arguments().value(0).toString(), caller.baseService());
    if (answer != QLatin1String("never")) {
        const int asked = ticks.count;
        QTRY_VERIFY(ticks.count > asked + 2);
        QCOMPARE(activated.size(), 0);
        QVERIFY(!reply.isFinished());
        if (answer == QLatin1String("late"))
            daemon.answer(0, {QVariant::fromValue(uint(*callerPid))});
        else
            daemon.refuse(0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ticksWhenAnswered >= 0, 30000);
    QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));
    QCOMPARE(activatedWhenAnswered, 1);
    QVERIFY(ticksWhenAnswered > ticksWhenAsked);
    QVariantMap expected{{QStringLiteral("seen"), true}};
    if (callerPid)
        expected.insert(QString::fromLatin1(ApplicationService::callerProcessKey), *callerPid);
    QCOMPARE(activated.first().first().toMap(), expected);

    QDBusConnection::sessionBus().unregisterObject(servicePath);
    QDBusConnection::disconnectFromBus(callerConnection);
}

void ApplicationCallsTest::aRequestIsPassedOnWithoutWaiting_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<bool>>("arrived");
    QTest::newRow("answered late") << "late" << std::optional<bool>(true);
    QTest::newRow("the first refused") << "refused" << std::optional<bool>(false);
    QTest::newRow("never answered") << "never" << std::optional<bool>(false);
    QTest::newRow("the asker gone first") << "asker gone" << std::optional<bool>();
}

// A copy that ends passes each part of its request on, one after the other once the one before
// was answered, and learns at the end whether all arrived; a running copy that hangs costs it
// each call's time-out, as the copy ends either way. The event loop runs throughout.
void ApplicationCallsTest::aRequestIsPassedOnWithoutWaiting()
{
    QFETCH(QString, answer);
    QFETCH(std::optional<bool>, arrived);
    const bool never = answer == QLatin1String("never");
    StandInRunningCopy copy;
    QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(copyName));
    const ApplicationForwarder forwarder(QDBusConnection::sessionBus(), copyName,
                                         never ? neverAnswered : noAnswerYet);
    ApplicationCalls calls;
    calls.activateAction(QStringLiteral("open-deck-editor"), {}, {{QStringLiteral("seen"), true}});
    calls.open({QStringLiteral("quorvel://run/fan")}, {});
    if (never) {
        for (const char *method : {"ActivateAction", "Open"}) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Could not pass \"%1\" to the "
                                                                   "running copy:")
                                                        .arg(QLatin1String(method))));
        }
    } else if (answer == QLatin1String("refused")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "Could not pass \"ActivateAction\" to the running "
                                               "copy: \"not now\"")));
    }
    Ticks ticks;
    auto asker = std::make_unique<QObject>();
    std::optional<bool> done;
    int answers = 0;
    forwarder.send(calls, asker.get(), [&](bool passed) {
        done = passed;
        ++answers;
    });
    QVERIFY(!done);

    QTRY_COMPARE(copy.calls().size(), 1);
    QCOMPARE(copy.calls().at(0).member(), QStringLiteral("ActivateAction"));
    QCOMPARE(copy.calls().at(0).arguments().value(0).toString(),
             QStringLiteral("open-deck-editor"));
    if (!never) {
        const int asked = ticks.count;
        QTRY_VERIFY(ticks.count > asked + 2);
        // The next part goes only once the first was answered.
        QCOMPARE(copy.calls().size(), 1);
        QVERIFY(!done);
        if (answer == QLatin1String("asker gone"))
            asker.reset();
        if (answer == QLatin1String("refused"))
            copy.refuse(0);
        else
            copy.answer(0);
        if (!asker) {
            // Nothing more is sent for an asker that has gone, and it is never answered.
            QTRY_VERIFY(ticks.count > asked + 10);
            QCOMPARE(copy.calls().size(), 1);
            QCOMPARE(answers, 0);
            return;
        }
        QTRY_COMPARE(copy.calls().size(), 2);
        QVERIFY(!done);
        copy.answer(1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 30000);
    QCOMPARE(copy.calls().size(), 2);
    QCOMPARE(copy.calls().at(1).member(), QStringLiteral("Open"));
    QCOMPARE(done, arrived);
    QCOMPARE(answers, 1);
}

QUORVEL_GUILESS_TEST_MAIN(ApplicationCallsTest)
#include "ApplicationCallsTest.moc"
