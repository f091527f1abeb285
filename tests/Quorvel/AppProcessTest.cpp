#include "Quorvel/AppRoles.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelOutside/Updater.h"
#include "TestEntry.h"

#include "AppTestSupport.h"
#include "PrivateBus.h"
#include "TestFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using Quorvel::AppTest::PrivateBus;

namespace {

const QString programBusName = QStringLiteral("com.vantrel.quorvel");
// Pairs of copies started together, each pair a new race for the name. Each pair is a row of
// its own: under the sanitizers on a loaded machine the twenty together came near QtTest's five
// minutes for one test function.
constexpr int simultaneousPairs = 20;
// Far beyond a start of the sanitized program, so that a copy that hangs shows as a failure.
constexpr int processLimitMs = 30000;

std::unique_ptr<QProcess>
startCopy(const QStringList &arguments,
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(QUORVEL_PROGRAM));
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->start();
    return process;
}

QString readStatus(const QString &key)
{
    QFile file(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

QString readStatusListener()
{
    return readStatus(QStringLiteral("listener"));
}

bool nameIsFree()
{
    return !QDBusConnection::sessionBus().interface()->isServiceRegistered(programBusName);
}

// Whether the process exists and has not ended (a zombie has ended).
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// The environment of a copy started on another bus than the test's, or (an empty address) on
// none.
QProcessEnvironment onBus(const QString &address)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return environment;
}

} // namespace

// The real program, started as a user, a desktop launcher or the session would start it, on the
// private session bus of the D-Bus sandbox with the offscreen platform.
class AppProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void oneOfTwoSimultaneousCopiesSurvives_data();
    void oneOfTwoSimultaneousCopiesSurvives();
    void aSignalWhileHostingLeavesTheStatusStopped_data();
    void aSignalWhileHostingLeavesTheStatusStopped();
    void withoutADisplayOneLineSaysWhy();
    void optionsThatEndAtOnce_data();
    void optionsThatEndAtOnce();
    void versionCarriesTheCheckoutsBuildNumber();
    void theCallThatStartsTheProgramIsAnswered();
    void aCopyOnAnotherBusHandsItsRequestOver_data();
    void aCopyOnAnotherBusHandsItsRequestOver();
    void aCopyBesideOneWithoutABusEndsAndSaysWhy();
    void aCopyWhoseBusEndsLetsTheNextSessionRun();
    void anInstalledProgramTakesOverFromABuild();
    void quittingStopsWhatStillRuns();
};

void AppProcessTest::init()
{
    openClientSettings()->clear();
    QTRY_VERIFY_WITH_TIMEOUT(nameIsFree(), processLimitMs);
}

void AppProcessTest::oneOfTwoSimultaneousCopiesSurvives_data()
{
    QTest::addColumn<int>("pair");
    for (int pair = 0; pair < simultaneousPairs; ++pair)
        QTest::addRow("pair %d", pair) << pair;
}

void AppProcessTest::oneOfTwoSimultaneousCopiesSurvives()
{
    QFETCH(int, pair);
    AppTest::storeRoles(false, false);
    const QString linkA = QStringLiteral("quorvel://run/a%1").arg(pair);
    const QString linkB = QStringLiteral("quorvel://run/b%1").arg(pair);
    std::unique_ptr<QProcess> copies[] = {startCopy({linkA}), startCopy({linkB})};

    QTRY_VERIFY_WITH_TIMEOUT(copies[0]->state() == QProcess::NotRunning ||
                                 copies[1]->state() == QProcess::NotRunning,
                             processLimitMs);
    const int ended = copies[0]->state() == QProcess::NotRunning ? 0 : 1;
    QProcess &loser = *copies[ended];
    QProcess &survivor = *copies[1 - ended];
    QVERIFY2(loser.exitStatus() == QProcess::NormalExit && loser.exitCode() == 0,
             loser.readAllStandardError().constData());
    QCOMPARE(survivor.state(), QProcess::Running);

    // The survivor got its own link and the one the loser passed on.
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += survivor.readAllStandardError(),
                              log.contains(linkA.toUtf8()) && log.contains(linkB.toUtf8())),
                             processLimitMs);
    QVERIFY(!QDBusConnection::sessionBus()
                 .interface()
                 ->serviceOwner(programBusName)
                 .value()
                 .isEmpty());

    survivor.terminate();
    QVERIFY(survivor.waitForFinished(processLimitMs));
    QCOMPARE(survivor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(survivor.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(nameIsFree(), processLimitMs);
}

void AppProcessTest::aSignalWhileHostingLeavesTheStatusStopped_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void AppProcessTest::aSignalWhileHostingLeavesTheStatusStopped()
{
    QFETCH(int, signalNumber);
    AppTest::storeRoles(false, true);
    QFile::remove(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    const std::unique_ptr<QProcess> copy = startCopy({});
    QVERIFY(copy->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!readStatusListener().isEmpty() &&
                                 readStatusListener() != QLatin1String("stopped"),
                             processLimitMs);

    ::kill(pid_t(copy->processId()), signalNumber);
    QVERIFY(copy->waitForFinished(processLimitMs));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QVERIFY2(copy->exitCode() == 0, copy->readAllStandardError().constData());
    QCOMPARE(readStatusListener(), QStringLiteral("stopped"));
    QCOMPARE(readStatus(QStringLiteral("version")), Updater::shortVersion());
}

void AppProcessTest::withoutADisplayOneLineSaysWhy()
{
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    copy.setProcessEnvironment(environment);
    copy.start(QStringLiteral(QUORVEL_PROGRAM), {});
    QVERIFY(copy.waitForFinished(processLimitMs));
    QCOMPARE(copy.exitCode(), 1);
    const QString error = QString::fromUtf8(copy.readAllStandardError());
    QCOMPARE(error.count(u'\n'), 1);
    QVERIFY(error.contains(QStringLiteral("DISPLAY")));
    QVERIFY(nameIsFree());
}

void AppProcessTest::optionsThatEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    const QString version = "quorvel " + Updater::versionString() + "\n";
    const QString unknown =
        "quorvel: unknown option \"--bogus\" (quorvel --help lists the options)\n";
    QTest::newRow("help") << QStringList{"--help"} << true << 0 << "Usage: quorvel" << QString();
    QTest::newRow("version") << QStringList{"--version"} << true << 0 << version << QString();
    QTest::newRow("version without a display")
        << QStringList{"--version"} << false << 0 << version << QString();
    QTest::newRow("help wins over an unknown option")
        << QStringList{"--bogus", "--help"} << true << 0 << "Usage: quorvel" << QString();
    QTest::newRow("unknown option")
        << QStringList{"--open-deck-editor", "--bogus", "-x"} << true << 2 << QString() << unknown;
    QTest::newRow("unknown option without a display")
        << QStringList{"--open-deck-editor", "--bogus", "-x"} << false << 2 << QString() << unknown;
}

void AppProcessTest::optionsThatEndAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    AppTest::storeRoles(false, false);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!display) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
    }
    const std::unique_ptr<QProcess> copy = startCopy(arguments, environment);
    QVERIFY(copy->waitForFinished(processLimitMs));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), status);
    const QString printed = QString::fromUtf8(copy->readAllStandardOutput());
    QVERIFY2(output.isEmpty() ? printed.isEmpty() : printed.startsWith(output),
             qPrintable(printed));
    const QString complaint = QString::fromUtf8(copy->readAllStandardError());
    QVERIFY2(complaint.endsWith(error), qPrintable(complaint));
    // It ended without claiming the program's name, so it neither ran nor passed anything on.
    QVERIFY(nameIsFree());
}

// A build from a git checkout, as the README makes it, shows which commit it was built from.
void AppProcessTest::versionCarriesTheCheckoutsBuildNumber()
{
    const QString source = qEnvironmentVariable("QUORVEL_SOURCE_DIR");
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-c"), QStringLiteral("safe.directory=*"),
                                      QStringLiteral("-C"), source, QStringLiteral("rev-list"),
                                      QStringLiteral("--count"), QStringLiteral("HEAD")});
    if (!git.waitForFinished(processLimitMs) || git.exitCode() != 0)
        QSKIP("The sources are no git checkout");
    const QString count = QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    const std::unique_ptr<QProcess> copy = startCopy({QStringLiteral("--version")});
    QVERIFY(copy->waitForFinished(processLimitMs));
    QCOMPARE(QString::fromUtf8(copy->readAllStandardOutput()),
             "quorvel " + Updater::shortVersion() + " (" + count + ")\n");
}

// A script's call starts the program through the bus, as the desktop's bus service file lets it:
// the program answers that very call, since its objects are on the bus before it takes the name
// the call waits for. The bus is one of the test's own, whose only service is this program, with
// the service file this build registers.
void AppProcessTest::theCallThatStartsTheProgramIsAnswered()
{
    AppTest::storeRoles(false, false);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("services"))));
    const QByteArray service = readFile(qEnvironmentVariable("QUORVEL_BUILD_DIR") +
                                        QStringLiteral("/src/Quorvel/desktop/"
                                                       "com.vantrel.quorvel.service"));
    QVERIFY(service.contains("\nExec=" QUORVEL_PROGRAM "\n"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("services/com.vantrel.quorvel.service")),
                      service));
    PrivateBus bus(folder);
    QVERIFY(bus.ready());
    const QString address = bus.address();
    {
        QDBusConnection caller = QDBusConnection::connectToBus(address, QStringLiteral("script"));
        QVERIFY(caller.isConnected());
        const QDBusPendingCall call = caller.asyncCall(
            QDBusMessage::createMethodCall(
                programBusName, QStringLiteral("/com/vantrel/quorvel/Actions"),
                QStringLiteral("com.vantrel.quorvel.Actions"), QStringLiteral("ListActions")),
            processLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(call.isFinished(), processLimitMs);
        QVERIFY2(!call.isError(),
                 qPrintable(call.error().name() + QStringLiteral(": ") + call.error().message()));

        const uint pid = caller.interface()->servicePid(programBusName).value();
        QVERIFY(pid != 0);
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!caller.interface()->isServiceRegistered(programBusName).value(),
                                 processLimitMs);
        // Gone, and its home lock with it, before the next test starts a copy.
        QTRY_VERIFY_WITH_TIMEOUT(!runs(pid), processLimitMs);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("script"));
}

void AppProcessTest::aCopyOnAnotherBusHandsItsRequestOver_data()
{
    QTest::addColumn<bool>("ownBus");
    QTest::newRow("started without the session's bus") << false;
    QTest::newRow("on a bus of its own, as another login") << true;
}

// One copy per home whatever the buses: a second start on another bus, or on none, passes its
// link to the copy that runs and ends, and never hosts beside it.
void AppProcessTest::aCopyOnAnotherBusHandsItsRequestOver()
{
    QFETCH(bool, ownBus);
    AppTest::storeRoles(false, true);
    QFile::remove(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    const std::unique_ptr<QProcess> running = startCopy({QStringLiteral("quorvel://run/first")});
    QTRY_VERIFY_WITH_TIMEOUT(readStatusListener().startsWith(QLatin1String("listening")),
                             processLimitMs);

    QTemporaryDir folder;
    PrivateBus other(folder);
    QVERIFY(other.ready());
    const std::unique_ptr<QProcess> second = startCopy({QStringLiteral("quorvel://run/Say Hello")},
                                                       onBus(ownBus ? other.address() : QString()));
    QVERIFY(second->waitForFinished(processLimitMs));
    const QByteArray said = second->readAllStandardError();
    QVERIFY2(second->exitStatus() == QProcess::NormalExit && second->exitCode() == 0,
             said.constData());
    QVERIFY2(said.contains("passed this start's request to it"), said.constData());

    // The copy that runs got the link, blank and all, and still hosts.
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += running->readAllStandardError(),
         log.contains("quorvel://run/Say%20Hello") || log.contains("quorvel://run/Say Hello")),
        processLimitMs);
    QCOMPARE(running->state(), QProcess::Running);
    QVERIFY(readStatusListener().startsWith(QLatin1String("listening")));

    running->terminate();
    QVERIFY(running->waitForFinished(processLimitMs));
    QCOMPARE(readStatusListener(), QStringLiteral("stopped"));
}

// The copy that runs has no bus: a second start can hand it nothing. It says so and ends, and
// the status file still tells of the copy that listens.
void AppProcessTest::aCopyBesideOneWithoutABusEndsAndSaysWhy()
{
    AppTest::storeRoles(false, true);
    QFile::remove(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    const std::unique_ptr<QProcess> running = startCopy({}, onBus(QString()));
    QTRY_VERIFY_WITH_TIMEOUT(readStatusListener().startsWith(QLatin1String("listening")),
                             processLimitMs);

    const std::unique_ptr<QProcess> second = startCopy({QStringLiteral("quorvel://run/fan")});
    QVERIFY(second->waitForFinished(processLimitMs));
    const QString said = QString::fromUtf8(second->readAllStandardError());
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(said.contains(QStringLiteral("Quorvel already runs for this home (process %1) "
                                          "without a session bus; this start's windows and links "
                                          "were not passed to it")
                               .arg(running->processId())),
             qPrintable(said));
    QCOMPARE(running->state(), QProcess::Running);
    QVERIFY(readStatusListener().startsWith(QLatin1String("listening")));
    QVERIFY(nameIsFree());

    running->terminate();
    QVERIFY(running->waitForFinished(processLimitMs));
}

// A session ends and its bus with it, while the display stays: the copy that hosted there
// quits as at a logout, and the next session's first start runs and hosts.
void AppProcessTest::aCopyWhoseBusEndsLetsTheNextSessionRun()
{
    AppTest::storeRoles(false, true);
    QFile::remove(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    QTemporaryDir firstFolder;
    PrivateBus first(firstFolder);
    QVERIFY(first.ready());
    const std::unique_ptr<QProcess> ended = startCopy({}, onBus(first.address()));
    QTRY_VERIFY_WITH_TIMEOUT(readStatusListener().startsWith(QLatin1String("listening")),
                             processLimitMs);

    QVERIFY(first.end());
    QVERIFY(ended->waitForFinished(processLimitMs));
    const QByteArray said = ended->readAllStandardError();
    QVERIFY2(ended->exitStatus() == QProcess::NormalExit && ended->exitCode() == 0,
             said.constData());
    QVERIFY2(said.contains("The session bus is gone"), said.constData());
    QCOMPARE(readStatusListener(), QStringLiteral("stopped"));

    QTemporaryDir nextFolder;
    PrivateBus next(nextFolder);
    QVERIFY(next.ready());
    const std::unique_ptr<QProcess> running = startCopy({}, onBus(next.address()));
    QTRY_VERIFY_WITH_TIMEOUT(readStatusListener().startsWith(QLatin1String("listening")),
                             processLimitMs);
    QCOMPARE(running->state(), QProcess::Running);
    running->terminate();
    QVERIFY(running->waitForFinished(processLimitMs));
    QCOMPARE(running->exitCode(), 0);
}

// Quorvel installed over a build that registered itself: the installed program, started, removes
// the build's desktop entry and bus service file, which would keep starting the build, and says
// so once.
void AppProcessTest::anInstalledProgramTakesOverFromABuild()
{
    AppTest::storeRoles(false, true);
    const QString generated =
        qEnvironmentVariable("QUORVEL_BUILD_DIR") + QStringLiteral("/src/Quorvel/desktop/");
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QStringList registered = {
        dataHome + QStringLiteral("/applications/com.vantrel.quorvel.desktop"),
        dataHome + QStringLiteral("/dbus-1/services/com.vantrel.quorvel.service")};
    QVERIFY(writeFile(registered[0], readFile(generated + QStringLiteral("com.vantrel.quorvel.desktop"))));
    QVERIFY(writeFile(registered[1], readFile(generated + QStringLiteral("com.vantrel.quorvel.service"))));
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    const QString installed = prefix.filePath(QStringLiteral("bin/quorvel"));
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_PROGRAM), installed));

    for (const int removals : {1, 0}) {
        QFile::remove(HostTokenStore::folderPath() + u'/' +
                      QLatin1String(HostStatusFile::fileName));
        QProcess copy;
        copy.start(installed, {});
        // Hosting comes after the registrations were looked at.
        QTRY_VERIFY_WITH_TIMEOUT(readStatusListener().startsWith(QLatin1String("listening")),
                                 processLimitMs);
        copy.terminate();
        QVERIFY(copy.waitForFinished(processLimitMs));
        const QByteArray said = copy.readAllStandardError();
        QVERIFY2(said.count("quorvel: removed the registration of the build in") == removals,
                 said.constData());
        for (const QString &path : registered)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
    }
}

// A check still running when Quorvel quits, in a shell that ignores the polite stop, with a
// child that ignores it too: both are gone by the time Quorvel is, not at the end of the sleep.
// The sleep lasts far beyond the wait for them to go, so that however slowly a loaded machine
// lets them go, only a stop can have ended them.
void AppProcessTest::quittingStopsWhatStillRuns()
{
    AppTest::storeRoles(false, true);
    QTemporaryDir folder;
    const QString pids = folder.filePath(QStringLiteral("pids"));
    Control slow;
    slow.id = QStringLiteral("slow");
    slow.title = QStringLiteral("Slow");
    slow.type = ControlType::metric;
    slow.statusCheck = StatusCheck{StatusCheck::Kind::shellOutput,
                                   QStringLiteral("trap '' TERM; (trap '' TERM; exec sleep 600) & "
                                                  "print $$ $! > %1.part && mv %1.part %1; wait")
                                       .arg(pids),
                                   std::nullopt, std::nullopt};
    const QString deckPath = folder.filePath(QStringLiteral("deck.json"));
    QVERIFY(writeFile(deckPath, *WireCodec::prettyEncoder(true).encode(Deck{"Slow", {slow}})));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_DECK"), deckPath);
    const std::unique_ptr<QProcess> copy = startCopy({}, environment);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids), processLimitMs);
    const QList<QByteArray> started = readFile(pids).simplified().split(' ');
    QCOMPARE(started.size(), 2);
    // Should they outlive the test's wait, they are ended here, not left running.
    auto killLeft = qScopeGuard([&started] {
        for (const QByteArray &pid : started)
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
    });

    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY(copy->waitForFinished(processLimitMs));
    QCOMPARE(copy->exitCode(), 0);
    // A killed process needs a moment of the kernel's to go, longer on a loaded machine; the
    // sleep would take ten minutes.
    for (const QByteArray &pid : started)
        QTRY_VERIFY_WITH_TIMEOUT(!runs(pid.toLongLong()), processLimitMs);
    killLeft.dismiss();
}

QUORVEL_GUILESS_TEST_MAIN(AppProcessTest)
#include "AppProcessTest.moc"
