#include "Quorvel/Launcher.h"
#include "Platform/Session/SessionBusPresence.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "TestEntry.h"

#include "TestFiles.h"

#include "AppTestSupport.h"
#include "StandInSystemctl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::AppTest;

namespace {

const QString busName = Launcher::defaultBusName;
// Long enough for a real agent to come up; the tests that reach it wait for a signal.
constexpr std::chrono::milliseconds agentWait{10000};
constexpr std::chrono::milliseconds shortAgentWait{300};

QList<QDBusConnection> &openedConnections()
{
    static QList<QDBusConnection> connections;
    return connections;
}

QDBusConnection otherConnection()
{
    static int count = 0;
    openedConnections().append(QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("copy%1").arg(++count)));
    return openedConnections().last();
}

// The program's presence on the sandbox's bus through this connection, with its home lock in
// the data folder unless another folder is named.
std::unique_ptr<SessionPresence>
presenceOn(QDBusConnection bus, const QString &homeFolder = HostTokenStore::folderPath())
{
    SessionBusPresence::Options result;
    result.bus = std::move(bus);
    result.busName = busName;
    result.homeFolder = homeFolder;
    return std::make_unique<SessionBusPresence>(std::move(result));
}

QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("no bus"));
}

Launcher::Options options(const StandInSystemctl &systemctl,
                          std::chrono::milliseconds wait = agentWait)
{
    Launcher::Options result;
    result.loginAgent.systemctl = systemctl.path();
    result.loginAgent.unitFolder = systemctl.unitFolder();
    result.handover.agentWait = wait;
    result.handover.isAgent = false;
    return result;
}

LaunchRequest linkRequest(const QString &link)
{
    LaunchRequest request;
    request.links = {QUrl(link)};
    request.senderProcess = 4242;
    return request;
}

// Starts the launcher and waits until it has decided: it runs here, ends, or can't run.
void decided(Launcher &launcher)
{
    QSignalSpy runs(&launcher, &Launcher::runHere);
    QSignalSpy ends(&launcher, &Launcher::endHere);
    QSignalSpy refused(&launcher, &Launcher::cannotRun);
    launcher.start();
    QTRY_VERIFY(!runs.isEmpty() || !ends.isEmpty() || !refused.isEmpty());
}

} // namespace

// Which copy runs: two launchers on two connections of the sandbox's session bus, the hand-over
// to a real stand-in agent process, and the home lock between copies on different buses (or
// none), each in the test's private home.
class LauncherTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aSecondCopyPassesItsRequestOn_data();
    void aSecondCopyPassesItsRequestOn();
    void theSenderIsTheCallersRealParent_data();
    void theSenderIsTheCallersRealParent();
    void handsOverAndPassesTheRequestToTheAgent();
    void anAgentThatFailsLeavesThisCopyRunning();
    void withoutABusTheLockFileDecides();
    void aHolderWithoutABusCanBeHandedNothing();
    void aNoteThatNamesNoRunningCopyIsNotFollowed_data();
    void aNoteThatNamesNoRunningCopyIsNotFollowed();
    void theNoteIsWaitedForWithoutHoldingTheLoop_data();
    void theNoteIsWaitedForWithoutHoldingTheLoop();
    void twoCopiesWhileSystemdIsSlow_data();
    void twoCopiesWhileSystemdIsSlow();
    void aLockThatCantBeTakenStartsNothing_data();
    void aLockThatCantBeTakenStartsNothing();
};

void LauncherTest::init()
{
    openClientSettings()->clear();
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(busName));
}

// A row that failed before it let go of the name must not fail the rows after it in init().
void LauncherTest::cleanup()
{
    const QString owner = QDBusConnection::sessionBus().interface()->serviceOwner(busName).value();
    for (const QDBusConnection &bus : std::as_const(openedConnections())) {
        if (!owner.isEmpty() && bus.baseService() == owner)
            QDBusConnection(bus).interface()->unregisterService(busName);
    }
}

void LauncherTest::aSecondCopyPassesItsRequestOn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<LaunchRequest>>("received");
    // Whether the second copy is on the first one's bus; without a bus it finds the first by the
    // home lock, and reaches it on the bus the holder's note names.
    QTest::addColumn<bool>("sameBus");

    // Both copies are this process, whose real parent started it.
    LaunchRequest plain;
    plain.senderProcess = qint64(::getppid());
    LaunchRequest settings = plain;
    settings.showSettings = true;
    LaunchRequest editor = plain;
    editor.openDeckEditor = true;
    LaunchRequest onboarding = plain;
    onboarding.showOnboarding = true;
    LaunchRequest links = plain;
    links.links = {QUrl(QStringLiteral("quorvel://run/fan")),
                   QUrl(QStringLiteral("quorvel://run/light?state=on"))};

    QTest::newRow("plain start brings it forward")
        << QStringList() << QList<LaunchRequest>{plain} << true;
    QTest::newRow("settings") << QStringList{"--settings-tab=host"}
                              << QList<LaunchRequest>{settings} << true;
    // Read as links from the desktop are: a blank in the action's name does not drop the link.
    LaunchRequest blank = plain;
    blank.links = {QUrl(QStringLiteral("quorvel://run/Say Hello"))};
    QTest::newRow("a link with a blank")
        << QStringList{"quorvel://run/Say Hello"} << QList<LaunchRequest>{blank} << true;
    const QStringList everything = {"--show-onboarding", "quorvel://run/fan", "--open-deck-editor",
                                    "quorvel://run/light?state=on"};
    QTest::newRow("windows and links")
        << everything << QList<LaunchRequest>{onboarding, editor, links} << true;
    QTest::newRow("windows and links, from a copy without a bus")
        << everything << QList<LaunchRequest>{onboarding, editor, links} << false;
    QTest::newRow("a plain start, from a copy without a bus")
        << QStringList() << QList<LaunchRequest>{plain} << false;
}

void LauncherTest::aSecondCopyPassesItsRequestOn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<LaunchRequest>, received);
    QFETCH(bool, sameBus);
    StandInSystemctl systemctl;
    const QDBusConnection firstBus = otherConnection();
    Launcher first({}, presenceOn(firstBus), options(systemctl));
    QSignalSpy firstRuns(&first, &Launcher::runHere);
    QSignalSpy requested(&first, &Launcher::requested);
    decided(first);
    QCOMPARE(firstRuns.size(), 1);

    LaunchRequest request = LaunchRequest::fromArguments(arguments);
    request.senderProcess = qint64(::getppid());
    Launcher second(request, presenceOn(sameBus ? otherConnection() : noBus()), options(systemctl));
    QSignalSpy secondRuns(&second, &Launcher::runHere);
    QSignalSpy secondEnds(&second, &Launcher::endHere);
    decided(second);

    QCOMPARE(secondRuns.size(), 0);
    QCOMPARE(secondEnds.size(), 1);
    QCOMPARE(secondEnds.first().first().toInt(), 0);
    // Every call was answered before the second copy ended.
    QCOMPARE(requested.size(), received.size());
    for (int i = 0; i < received.size(); ++i)
        QCOMPARE(requested.at(i).first().value<LaunchRequest>(), received.at(i));
    // Nobody tried to hand over: a copy runs already.
    QVERIFY(!systemctl.calls().join(u'\n').contains(QStringLiteral("start")));
    QDBusConnection(firstBus).interface()->unregisterService(busName);
}

void LauncherTest::theSenderIsTheCallersRealParent_data()
{
    QTest::addColumn<qint64>("named");
    QTest::addColumn<qint64>("sender");

    // The calling copy is this process: its parent is what the kernel says.
    const qint64 parent = ::getppid();
    const qint64 self = QCoreApplication::applicationPid();
    QTest::newRow("its real parent") << parent << parent;
    // As a copy whose getppid() a preloaded library answers would name it: the caller itself
    // stays the sender, and the opener is looked for among its real parents.
    QTest::newRow("another process") << qint64(1) << self;
    QTest::newRow("a process that does not exist") << qint64(4194305) << self;
}

void LauncherTest::theSenderIsTheCallersRealParent()
{
    QFETCH(qint64, named);
    QFETCH(qint64, sender);
    StandInSystemctl systemctl;
    const QDBusConnection firstBus = otherConnection();
    Launcher first({}, presenceOn(firstBus), options(systemctl));
    QSignalSpy requested(&first, &Launcher::requested);
    decided(first);

    LaunchRequest request = linkRequest(QStringLiteral("quorvel://run/fan"));
    request.senderProcess = named;
    Launcher second(request, presenceOn(otherConnection()), options(systemctl));
    decided(second);
    QDBusConnection(firstBus).interface()->unregisterService(busName);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().value<LaunchRequest>().senderProcess,
             std::optional<qint64>(sender));
}

void LauncherTest::handsOverAndPassesTheRequestToTheAgent()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("agent.log"));
    systemctl.setAgent(QStringLiteral("/usr/bin/python3 -m dbusmock --session -l %1 -t "
                                      "%2/application_template.py")
                           .arg(log, QStringLiteral(QUORVEL_APP_TEST_DIR)));
    const LoginAgentUnit unit(options(systemctl).loginAgent);
    QVERIFY(turned(unit, true).isEmpty());

    Launcher launcher(linkRequest(QStringLiteral("quorvel://run/fan")),
                      presenceOn(otherConnection()), options(systemctl));
    QSignalSpy runs(&launcher, &Launcher::runHere);
    QSignalSpy ends(&launcher, &Launcher::endHere);
    launcher.start();
    QVERIFY(ends.wait(int(agentWait.count())));
    QCOMPARE(ends.first().first().toInt(), 0);
    QCOMPARE(runs.size(), 0);

    // The agent got the link, with the process that asked.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray calls = file.readAll();
    QVERIFY2(calls.contains("Open") && calls.contains("quorvel://run/fan") &&
                 calls.contains("4242"),
             calls.constData());
}

void LauncherTest::anAgentThatFailsLeavesThisCopyRunning()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    const QDBusConnection bus = otherConnection();
    Launcher launcher(linkRequest(QStringLiteral("quorvel://run/fan")), presenceOn(bus),
                      options(systemctl, shortAgentWait));
    QSignalSpy runs(&launcher, &Launcher::runHere);
    QSignalSpy ends(&launcher, &Launcher::endHere);

    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("Couldn't hand over to the login agent"));
    launcher.start();
    QVERIFY(runs.wait());
    QCOMPARE(ends.size(), 0);
    // It took the name back.
    QCOMPARE(QDBusConnection(bus).interface()->serviceOwner(busName).value(),
             QDBusConnection(bus).baseService());
    QDBusConnection(bus).interface()->unregisterService(busName);
}

void LauncherTest::withoutABusTheLockFileDecides()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    QTemporaryDir folder;
    auto first = std::make_unique<Launcher>(LaunchRequest(), presenceOn(noBus(), folder.path()),
                                            options(systemctl));
    QSignalSpy firstRuns(first.get(), &Launcher::runHere);
    decided(*first);
    QCOMPARE(firstRuns.size(), 1);

    // The running copy has held its lock for an hour: age alone never frees it.
    QFile lock(folder.filePath(QLatin1String(HomeLock::lockFileName)));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    lock.close();

    Launcher second(LaunchRequest(), presenceOn(noBus(), folder.path()), options(systemctl));
    QSignalSpy secondEnds(&second, &Launcher::endHere);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without a session bus"));
    decided(second);
    QCOMPARE(secondEnds.size(), 1);
    QCOMPARE(secondEnds.first().first().toInt(), 1);

    // Without a bus nobody could see an agent come up: no hand-over was tried.
    QVERIFY(!systemctl.calls().join(u'\n').contains(QStringLiteral("start")));

    // Once the first copy has gone, the next one runs.
    first.reset();
    Launcher third(LaunchRequest(), presenceOn(noBus(), folder.path()), options(systemctl));
    QSignalSpy thirdRuns(&third, &Launcher::runHere);
    decided(third);
    QCOMPARE(thirdRuns.size(), 1);
}

// The copy that runs has no bus: a later copy can hand it nothing, says so, and neither runs nor
// keeps the bus name.
void LauncherTest::aHolderWithoutABusCanBeHandedNothing()
{
    StandInSystemctl systemctl;
    Launcher first({}, presenceOn(noBus()), options(systemctl));
    QSignalSpy firstRuns(&first, &Launcher::runHere);
    decided(first);
    QCOMPARE(firstRuns.size(), 1);

    Launcher second(linkRequest(QStringLiteral("quorvel://run/fan")), presenceOn(otherConnection()),
                    options(systemctl));
    QSignalSpy secondRuns(&second, &Launcher::runHere);
    QSignalSpy secondEnds(&second, &Launcher::endHere);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("Quorvel already runs for this home \\(process %1\\) "
                                          "without a session bus; this start's windows and links "
                                          "were not passed to it")
                               .arg(QCoreApplication::applicationPid())));
    decided(second);
    QCOMPARE(secondRuns.size(), 0);
    QCOMPARE(secondEnds.size(), 1);
    QCOMPARE(secondEnds.first().first().toInt(), 1);
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(busName));
}

void LauncherTest::aNoteThatNamesNoRunningCopyIsNotFollowed_data()
{
    QTest::addColumn<std::optional<QByteArray>>("note");
    QTest::addColumn<QString>("said");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString noWord = QStringLiteral("it left no word of where it can be reached");
    QTest::newRow("no note") << std::optional<QByteArray>() << noWord;
    QTest::newRow("not a note") << std::optional<QByteArray>("{\"pid\": ") << noWord;
    QTest::newRow("a pid that is no number")
        << std::optional<QByteArray>("{\"pid\": \"1\", \"bus\": \"" + bus + "\"}") << noWord;
    QTest::newRow("too large") << std::optional<QByteArray>(
                                      "{\"pid\": 1, \"bus\": \"" +
                                      QByteArray(HomeLock::largestHolderNote, 'x') + "\"}")
                               << noWord;
    // A copy that has ended.
    QTest::newRow("a process that does not run")
        << std::optional<QByteArray>("{\"pid\": 4194305, \"bus\": \"" + bus + "\"}") << noWord;
    // Whoever owns the name on that bus is handed nothing unless it is the process named.
    const qint64 parent = ::getppid();
    QTest::newRow("a process that is not the copy")
        << std::optional<QByteArray>("{\"pid\": " + QByteArray::number(parent) + ", \"bus\": \"" +
                                     bus + "\"}")
        << QStringLiteral("\\(process %1\\) on its session bus, where it did not take the request")
               .arg(parent);
    QTest::newRow("a bus that can't be reached")
        << std::optional<QByteArray>("{\"pid\": " + QByteArray::number(parent) +
                                     ", \"bus\": \"unix:path=/nonexistent/quorvel-bus\"}")
        << QStringLiteral("\\(process %1\\) on a session bus that can't be reached: .+")
               .arg(parent);
}

void LauncherTest::aNoteThatNamesNoRunningCopyIsNotFollowed()
{
    QFETCH(std::optional<QByteArray>, note);
    QFETCH(QString, said);
    StandInSystemctl systemctl;
    const QDBusConnection firstBus = otherConnection();
    Launcher first({}, presenceOn(firstBus), options(systemctl));
    QSignalSpy requested(&first, &Launcher::requested);
    decided(first);
    const QString notePath =
        HostTokenStore::folderPath() + u'/' + QLatin1String(HomeLock::holderFileName);
    QVERIFY(QFile::remove(notePath));
    if (note)
        QVERIFY(TestFiles::writeFile(notePath, *note));

    Launcher::Options shortWait = options(systemctl);
    shortWait.holderWait = std::chrono::milliseconds(200);
    Launcher second(linkRequest(QStringLiteral("quorvel://run/fan")), presenceOn(noBus()),
                    shortWait);
    QSignalSpy secondEnds(&second, &Launcher::endHere);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Quorvel already runs for "
                                                                         "this home.*") +
                                                          said));
    decided(second);
    QCOMPARE(secondEnds.size(), 1);
    QCOMPARE(secondEnds.first().first().toInt(), 1);
    QCOMPARE(requested.size(), 0);
    QDBusConnection(firstBus).interface()->unregisterService(busName);
}

void LauncherTest::theNoteIsWaitedForWithoutHoldingTheLoop_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("the note comes late") << true;
    QTest::newRow("the note never comes") << false;
}

// The holder writes its note right after it took the lock: a copy that found the lock held looks
// for the note again and again until its time is up, while the event loop goes on. A note that
// comes late is followed; none gives the same end as before.
void LauncherTest::theNoteIsWaitedForWithoutHoldingTheLoop()
{
    QFETCH(bool, written);
    StandInSystemctl systemctl;
    const QDBusConnection firstBus = otherConnection();
    Launcher first({}, presenceOn(firstBus), options(systemctl));
    QSignalSpy requested(&first, &Launcher::requested);
    decided(first);
    const QString notePath =
        HostTokenStore::folderPath() + u'/' + QLatin1String(HomeLock::holderFileName);
    QFile file(notePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray note = file.readAll();
    file.close();
    QVERIFY(QFile::remove(notePath));

    Launcher::Options wait = options(systemctl);
    wait.holderWait = written ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(300);
    Launcher second(linkRequest(QStringLiteral("quorvel://run/fan")), presenceOn(noBus()), wait);
    QSignalSpy secondEnds(&second, &Launcher::endHere);
    int ticks = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticking.start(5);
    if (!written) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("it left no word of where it can be "
                                                               "reached")));
    }
    second.start();
    QCOMPARE(secondEnds.size(), 0);
    if (written) {
        // Looking for the note (systemd was asked first).
        QTRY_VERIFY(!second.findChildren<QTimer *>(Qt::FindDirectChildrenOnly).isEmpty());
        const int looking = ticks;
        QTRY_VERIFY(ticks > looking + 2);
        QCOMPARE(secondEnds.size(), 0);
        QVERIFY(TestFiles::writeFile(notePath, note));
    }
    QTRY_COMPARE(secondEnds.size(), 1);
    QVERIFY(ticks > 0);
    QCOMPARE(secondEnds.first().first().toInt(), written ? 0 : 1);
    QCOMPARE(requested.size(), written ? 1 : 0);
    QDBusConnection(firstBus).interface()->unregisterService(busName);
}

void LauncherTest::aLockThatCantBeTakenStartsNothing_data()
{
    QTest::addColumn<bool>("onABus");
    QTest::addColumn<QString>("shape");
    QTest::newRow("a folder at the lock's path, on a bus") << true << QStringLiteral("folder");
    QTest::newRow("a folder at the lock's path, without a bus")
        << false << QStringLiteral("folder");
    QTest::newRow("a lock file nobody may open") << true << QStringLiteral("mode 000");
}

// A copy that can't take the home lock can't tell whether another copy runs for the home (on
// another bus, or none): it neither runs nor keeps the bus name, and says why and how to mend
// it. Before, each such copy on its own bus hosted from the same home, saying only "Can't tell
// whether Quorvel already runs for this home".
void LauncherTest::aLockThatCantBeTakenStartsNothing()
{
    QFETCH(bool, onABus);
    QFETCH(QString, shape);
    StandInSystemctl systemctl;
    QTemporaryDir folder;
    const QString lockPath = folder.filePath(QLatin1String(HomeLock::lockFileName));
    if (shape == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
    } else {
        QVERIFY(TestFiles::writeFile(lockPath, QByteArray()));
        QVERIFY(QFile::setPermissions(lockPath, {}));
    }
    const TestFiles::PermissionsBind permissions;
    QVERIFY(permissions.bound());
    Launcher launcher(linkRequest(QStringLiteral("quorvel://run/fan")),
                      presenceOn(onABus ? otherConnection() : noBus(), folder.path()),
                      options(systemctl));
    QSignalSpy runs(&launcher, &Launcher::runHere);
    QSignalSpy refused(&launcher, &Launcher::cannotRun);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("^Quorvel can't tell whether it already runs for this "
                                            "home, so it doesn't start\\. .*" +
                                            QRegularExpression::escape(lockPath) +
                                            ".*, then start Quorvel again\\.$"));
    decided(launcher);
    QCOMPARE(runs.size(), 0);
    QCOMPARE(refused.size(), 1);
    const QString why = refused.first().first().toString();
    QVERIFY2(why.contains(shape == QLatin1String("folder") ? QStringLiteral("A folder is at ")
                                                           : QStringLiteral("may not open")),
             qPrintable(why));
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(busName));
}

void LauncherTest::twoCopiesWhileSystemdIsSlow_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("systemd answers late") << true;
    QTest::newRow("systemd never answers") << false;
}

// Two copies start together while the user manager is slow to say whether start at login is
// on: the event loop goes on meanwhile, nothing is claimed before the answer, and then exactly
// one copy runs and gets the other's request. An answer that never comes counts as off.
void LauncherTest::twoCopiesWhileSystemdIsSlow()
{
    QFETCH(bool, answers);
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("disabled"));
    systemctl.hold();
    const QDBusConnection buses[] = {otherConnection(), otherConnection()};
    const auto slowOptions = [&] {
        Launcher::Options result = options(systemctl);
        // Long enough for a late answer on a busy machine; never waited out by a late one.
        result.loginAgent.commandTimeout = std::chrono::milliseconds(answers ? 60000 : 300);
        return result;
    };
    Launcher first({}, presenceOn(buses[0]), slowOptions());
    Launcher second(linkRequest(QStringLiteral("quorvel://run/fan")), presenceOn(buses[1]),
                    slowOptions());
    QSignalSpy runs[] = {{&first, &Launcher::runHere}, {&second, &Launcher::runHere}};
    QSignalSpy ends[] = {{&first, &Launcher::endHere}, {&second, &Launcher::endHere}};
    QSignalSpy requested[] = {{&first, &Launcher::requested}, {&second, &Launcher::requested}};
    first.start();
    second.start();
    if (answers) {
        QTRY_COMPARE(int(systemctl.calls().size()), 2);
        QCOMPARE(runs[0].size() + runs[1].size() + ends[0].size() + ends[1].size(), 0);
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(busName));
        systemctl.release();
    }
    QTRY_COMPARE(runs[0].size() + runs[1].size(), 1);
    QTRY_COMPARE(ends[0].size() + ends[1].size(), 1);
    const int running = runs[0].isEmpty() ? 1 : 0;
    QCOMPARE(ends[1 - running].first().first().toInt(), 0);
    QCOMPARE(requested[running].size(), 1);
    QCOMPARE(requested[1 - running].size(), 0);
    const LaunchRequest passed = requested[running].first().first().value<LaunchRequest>();
    QCOMPARE(passed.links,
             running == 0 ? linkRequest(QStringLiteral("quorvel://run/fan")).links : QList<QUrl>());
    QVERIFY(!systemctl.calls().join(u'\n').contains(QStringLiteral("start")));
    systemctl.release();
    QDBusConnection(buses[running]).interface()->unregisterService(busName);
}

QUORVEL_GUILESS_TEST_MAIN(LauncherTest)
#include "LauncherTest.moc"
