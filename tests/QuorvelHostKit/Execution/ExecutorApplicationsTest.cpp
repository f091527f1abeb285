#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "TestEntry.h"

#include "DesktopEntryFile.h"
#include "StandIn.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Quorvel;

namespace {

// Desktop file id of the fixture editor; the "id" row of
// runningApplicationIsFoundWithoutProcessLookup passes it lower-cased and without ".desktop", and
// still expects a match.
const QString editorId = QStringLiteral("org.quorvel.FixtureEditor.desktop");
// Launch failure text expected for any AppleScript that is not taken as the quit form while
// osascript points at a path that does not exist.
const QString appleScriptMissing =
    QStringLiteral("AppleScript isn't available on this computer: only tell application \"NAME\" "
                   "to quit runs here");

// Sets only the kind and the script text; the time-out keeps Action's default.
Action appleScript(const QString &target)
{
    Action action;
    action.type = Action::Kind::applescript;
    action.target = target;
    return action;
}

// QProcess may still report Running after the program died; waitForFinished(0) lets it notice an
// exit that has already happened, so true means the process runs at this moment.
bool stillRuns(QProcess *process)
{
    return process->state() == QProcess::Running && !process->waitForFinished(0);
}

} // namespace

// The action kind app and the process_running check, against desktop entries of a fixture XDG
// folder and real processes.
class ExecutorApplicationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void appActionLaunchesTheEntry_data();
    void appActionLaunchesTheEntry();
    void unknownApplicationFails();
    void runningApplicationIsFoundWithoutProcessLookup_data();
    void runningApplicationIsFoundWithoutProcessLookup();
    void processLookupDecidesForOtherNames_data();
    void processLookupDecidesForOtherNames();
    void quitFormEndsTheApplication_data();
    void quitFormEndsTheApplication();
    void quitFormSucceedsWhenNothingRuns();
    void quitFormOfUnknownApplicationFails();
    void otherAppleScriptStillFails_data();
    void otherAppleScriptStillFails();
    void namingItselfLikeTheApplicationIsNotRunningIt();
    void quitLeavesOtherUsersProcessesAlone();
    void quitAsksOnlyTheMainProcess();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Starts program with the argument "300", for sleep copies that should outlive the whole test
    // case.
    void startProcess(const QString &program);
    // A process of its own that the test ends or checks; it is killed at the end of the test.
    QProcess *startOwned(const QString &program, const QStringList &arguments = {});
    // Blocks on the executor's coroutine, so a test can call it inside QTRY_VERIFY and poll until
    // the state changes.
    bool isRunning(const QString &name) { return QCoro::waitFor(m_executor.isRunning(name)); }

    // Holds every fixture file; it is removed when the test object goes, after cleanupTestCase has
    // killed the processes.
    QTemporaryDir m_dir;
    SystemExecutor m_executor;
    // Processes started once in initTestCase and killed only in cleanupTestCase.
    QList<QProcess *> m_running;
    // Processes started by a single test, killed and deleted by cleanup after that test.
    QList<QProcess *> m_owned;
};

void ExecutorApplicationsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points the system data folders at a folder of the temporary directory, so desktop entries
    // installed on the machine take no part in the lookups.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(path("system-data")));
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
    QVERIFY(QDir().mkpath(path("bin")));
    // The sleep copies get names that exercise process lookup: one of at most 15 bytes, one longer
    // than the 15 bytes the kernel keeps as a process name, and two with regex characters.
    QVERIFY(QFile::copy("/bin/sleep", path("bin/fixture-editor")));
    QVERIFY(QFile::copy("/bin/sleep", path("bin/quorvel-short")));
    QVERIFY(QFile::copy("/bin/sleep", path("bin/quorvel-long-running-helper")));
    QVERIFY(QFile::copy("/bin/sleep", path("bin/qv(1)+x.y")));
    QVERIFY(QFile::copy("/bin/sleep", path("bin/quorvel+long(2).helper")));
    // The probe writes the file "launched" when an entry is started through it, which
    // appActionLaunchesTheEntry waits for.
    QVERIFY(writeStandIn(path("bin/launch-probe"),
                         "echo launched > " + QFile::encodeName(path("launched"))));
    // Replaces pgrep in one test: it leaves "pgrep-ran" behind and answers "no match" with exit 1,
    // so the test can tell whether the lookup ran at all.
    QVERIFY(writeStandIn(path("pgrep-spy"),
                         "touch " + QFile::encodeName(path("pgrep-ran")) + "\nexit 1"));
    // The %F field code is part of the Exec line; the check must still match the running program
    // by its path.
    QVERIFY(writeEntry(applications + "/" + editorId, "Fixture Editor",
                       path("bin/fixture-editor") + " %F"));
    QVERIFY(writeEntry(applications + "/launch-probe.desktop", "Launch Probe",
                       path("bin/launch-probe")));
    // An application whose name is not its program's, and whose program is a script: what runs
    // is its interpreter.
    QFile player(path("bin/test-player"));
    QVERIFY(player.open(QIODevice::WriteOnly));
    // Running this script makes python3 the executable, so a name lookup alone would not find
    // "Test Player".
    player.write("#!/usr/bin/python3\nimport time\ntime.sleep(300)\n");
    player.close();
    QVERIFY(player.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeEntry(applications + "/test-player.desktop", "Test Player",
                       path("bin/test-player") + " %U"));
    // An application with a helper process of its own program, which it ends itself when asked
    // to quit; a helper asked directly leaves a mark.
    QFile family(path("bin/family-player"));
    QVERIFY(family.open(QIODevice::WriteOnly));
    // On SIGTERM the main process sends SIGUSR1 to its helper, waits for it and exits 0. The
    // helper, forked after the main process sets its handler, replaces it: a SIGTERM sent to the
    // helper directly writes the mark file, and SIGUSR1 ends it quietly. The helper writes its pid
    // to mark + ".helper" once its handlers are set.
    family.write("#!/usr/bin/python3\n"
                 "import os, signal, sys, time\n"
                 "mark = sys.argv[1]\n"
                 "helper = 0\n"
                 "def quit(*_):\n"
                 "    if helper:\n"
                 "        os.kill(helper, signal.SIGUSR1)\n"
                 "        os.waitpid(helper, 0)\n"
                 "    sys.exit(0)\n"
                 "def helper_asked(*_):\n"
                 "    open(mark, 'w').write('helper asked to end')\n"
                 "    sys.exit(0)\n"
                 "signal.signal(signal.SIGTERM, quit)\n"
                 "helper = os.fork()\n"
                 "if helper == 0:\n"
                 "    signal.signal(signal.SIGTERM, helper_asked)\n"
                 "    signal.signal(signal.SIGUSR1, lambda *_: sys.exit(0))\n"
                 "    open(mark + '.helper', 'w').write(str(os.getpid()))\n"
                 "time.sleep(300)\n");
    family.close();
    QVERIFY(family.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeEntry(applications + "/family-player.desktop", "Family Player",
                       path("bin/family-player")));
    // A copy of sleep that quitLeavesOtherUsersProcessesAlone runs both as this user and as
    // another one.
    QVERIFY(QFile::copy("/bin/sleep", path("bin/shared-tool")));
    QVERIFY(
        writeEntry(applications + "/shared-tool.desktop", "Shared Tool", path("bin/shared-tool")));

    // Started once for the whole case; the lookup rows of processLookupDecidesForOtherNames expect
    // these to be running.
    startProcess(path("bin/fixture-editor"));
    startProcess(path("bin/quorvel-short"));
    startProcess(path("bin/quorvel-long-running-helper"));
    startProcess(path("bin/qv(1)+x.y"));
    startProcess(path("bin/quorvel+long(2).helper"));
}

void ExecutorApplicationsTest::cleanupTestCase()
{
    for (QProcess *process : std::as_const(m_running)) {
        process->kill();
        process->waitForFinished();
        delete process;
    }
}

QProcess *ExecutorApplicationsTest::startOwned(const QString &program, const QStringList &arguments)
{
    // The process is recorded before it starts, so cleanup also kills and deletes one whose start
    // failed; a failed start returns nullptr, which the calling test checks.
    auto *process = new QProcess;
    m_owned.append(process);
    process->start(program, arguments);
    return process->waitForStarted() ? process : nullptr;
}

void ExecutorApplicationsTest::cleanup()
{
    // Kills each owned process so none of them leaks into the next test's isRunning checks, for
    // example quitFormSucceedsWhenNothingRuns.
    for (QProcess *process : std::as_const(m_owned)) {
        process->kill();
        process->waitForFinished();
        delete process;
    }
    m_owned.clear();
}

void ExecutorApplicationsTest::init()
{
    m_executor.setTools(ExecutorTools::defaults());
    // Removes the markers so that a file left by an earlier test cannot make a check pass.
    QFile::remove(path("launched"));
    QFile::remove(path("pgrep-ran"));
}

void ExecutorApplicationsTest::startProcess(const QString &program)
{
    auto *process = new QProcess;
    process->start(program, {"300"});
    QVERIFY(process->waitForStarted());
    m_running.append(process);
}

void ExecutorApplicationsTest::appActionLaunchesTheEntry_data()
{
    QTest::addColumn<QString>("target");
    // The same entry is reached by its Name and by its desktop id without ".desktop".
    QTest::newRow("by name") << "Launch Probe";
    QTest::newRow("by id") << "launch-probe";
}

void ExecutorApplicationsTest::appActionLaunchesTheEntry()
{
    QFETCH(QString, target);
    Action action;
    action.type = Action::Kind::app;
    action.target = target;
    const ExecutionOutcome outcome = QCoro::waitFor(m_executor.run(action));
    // Success is an ExecutionResult equal to a default-constructed one.
    QCOMPARE(std::get<ExecutionResult>(outcome), ExecutionResult{});
    // The probe may write its file only after run has returned, so the check polls.
    QTRY_VERIFY(QFile::exists(path("launched")));
}

void ExecutorApplicationsTest::unknownApplicationFails()
{
    Action action;
    action.type = Action::Kind::app;
    action.target = "Nonexistent Studio";
    const ExecutionOutcome outcome = QCoro::waitFor(m_executor.run(action));
    const auto result = std::get<ExecutionResult>(outcome);
    // A name that matches no entry gives exit code 1 and this message, not an ExecutionError.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.standardError,
             QStringLiteral("Unable to find application named 'Nonexistent Studio'\n"));
}

void ExecutorApplicationsTest::runningApplicationIsFoundWithoutProcessLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("name") << "Fixture Editor";
    QTest::newRow("name in other case") << "fixture editor";
    // The program's file name in upper case still matches, so executable names are compared
    // without regard to case.
    QTest::newRow("executable") << "FIXTURE-EDITOR";
    QTest::newRow("id") << "org.quorvel.fixtureeditor";
}

void ExecutorApplicationsTest::runningApplicationIsFoundWithoutProcessLookup()
{
    QFETCH(QString, name);
    ExecutorTools tools = m_executor.tools();
    // The spy stands in for pgrep; the lookup by desktop entry must answer before any process
    // lookup would run.
    tools.pgrep = path("pgrep-spy");
    m_executor.setTools(tools);

    StatusCheck check;
    check.type = StatusCheck::Kind::processRunning;
    check.target = name;
    QCOMPARE(QCoro::waitFor(m_executor.status(check)), (StatusOutcome{true, "running"}));
    // The spy never ran, so the answer came from the running entry alone.
    QVERIFY(!QFile::exists(path("pgrep-ran")));
}

void ExecutorApplicationsTest::processLookupDecidesForOtherNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");
    QTest::newRow("short process name") << "quorvel-short" << true;
    // The name exceeds the kernel's 15 bytes, so a match needs more than the truncated process
    // name.
    QTest::newRow("name longer than the kernel keeps") << "quorvel-long-running-helper" << true;
    QTest::newRow("exact case only") << "QUORVEL-SHORT" << false;
    // Only the whole name matches; a prefix of a running program's name does not.
    QTest::newRow("prefix of a long name") << "quorvel-long-running" << false;
    QTest::newRow("not running") << "quorvel-absent" << false;
    // An empty name matches nothing, even though many processes run.
    QTest::newRow("empty name, while applications run") << "" << false;
    // A leading dash is taken as a name, not as a pgrep option.
    QTest::newRow("name like an option") << "-v" << false;
    QTest::newRow("short name with pattern characters") << "qv(1)+x.y" << true;
    // A dot in the name must match only a literal dot, so "xzy" does not match "x.y".
    QTest::newRow("a dot matches only a dot") << "qv(1)+xzy" << false;
    QTest::newRow("long name with pattern characters") << "quorvel+long(2).helper" << true;
    QTest::newRow("long name, a dot matches only a dot") << "quorvel+long(2)xhelper" << false;
}

void ExecutorApplicationsTest::processLookupDecidesForOtherNames()
{
    QFETCH(QString, name);
    QFETCH(bool, running);
    // isRunning and the status check must agree, and status reports "running" or "stopped" to
    // match.
    QCOMPARE(isRunning(name), running);

    StatusCheck check;
    check.type = StatusCheck::Kind::processRunning;
    check.target = name;
    QCOMPARE(QCoro::waitFor(m_executor.status(check)),
             (StatusOutcome{running, running ? "running" : "stopped"}));
}

void ExecutorApplicationsTest::quitFormEndsTheApplication_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("by name") << R"(tell application "Test Player" to quit)";
    // Blanks and tabs between the words, and around the whole script, are allowed.
    QTest::newRow("spaced as an editor may write it")
        << "  tell  application\t\"Test Player\"   to\tquit \t";
    QTest::newRow("with the Return typed after it") << "tell application \"Test Player\" to quit\n";
    QTest::newRow("between line breaks") << "\r\n tell application \"Test Player\" to quit\r\n\n";
    // The application name is compared without regard to case, while the keywords are not (see
    // otherAppleScriptStillFails).
    QTest::newRow("by name in other case") << R"(tell application "test player" to quit)";
    QTest::newRow("by id") << R"(tell application "test-player" to quit)";
}

void ExecutorApplicationsTest::quitFormEndsTheApplication()
{
    QFETCH(QString, target);
    QProcess *player = startOwned(path("bin/test-player"));
    QVERIFY(player);
    // The Python interpreter needs a moment to start the script, so the check polls until the
    // entry counts as running.
    QTRY_VERIFY(isRunning("Test Player"));

    const ExecutionOutcome outcome = QCoro::waitFor(m_executor.run(appleScript(target)));

    QCOMPARE(std::get<ExecutionResult>(outcome), ExecutionResult{});
    QTRY_COMPARE(player->state(), QProcess::NotRunning);
    // Python's default SIGTERM action kills the player: QProcess reports a death by signal as
    // CrashExit with the signal number as exit code, which shows the quit sent SIGTERM.
    QCOMPARE(player->exitStatus(), QProcess::CrashExit);
    QCOMPARE(player->exitCode(), SIGTERM);
    StatusCheck check;
    check.type = StatusCheck::Kind::processRunning;
    check.target = "Test Player";
    QCOMPARE(QCoro::waitFor(m_executor.status(check)), (StatusOutcome{false, "stopped"}));
}

void ExecutorApplicationsTest::quitFormSucceedsWhenNothingRuns()
{
    // Relies on cleanup having killed the player of the previous test.
    QVERIFY(!isRunning("Test Player"));
    const ExecutionOutcome outcome =
        QCoro::waitFor(m_executor.run(appleScript(R"(tell application "Test Player" to quit)")));
    QCOMPARE(std::get<ExecutionResult>(outcome).summary(), QStringLiteral("ok"));
}

void ExecutorApplicationsTest::quitFormOfUnknownApplicationFails()
{
    const ExecutionOutcome outcome = QCoro::waitFor(
        m_executor.run(appleScript(R"(tell application "Nonexistent Studio" to quit)")));
    // The quit form fails for an unknown application exactly as the app action does: exit 1 with
    // the same message.
    QCOMPARE(
        std::get<ExecutionResult>(outcome),
        (ExecutionResult{1, QString(), "Unable to find application named 'Nonexistent Studio'\n"}));
}

void ExecutorApplicationsTest::otherAppleScriptStillFails_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("another verb") << R"(tell application "Test Player" to activate)";
    // The keywords must be lower case, unlike the application name.
    QTest::newRow("other letter case") << R"(Tell application "Test Player" to quit)";
    // Any text after the quit line makes it a general script, which is not run.
    QTest::newRow("a second command")
        << "tell application \"Test Player\" to quit\ndo shell script \"true\"";
    // A quote inside the name, or an escaped closing quote, does not parse as the quit form.
    QTest::newRow("quote inside the name") << R"(tell application "Test" Player" to quit)";
    QTest::newRow("backslash before the closing quote")
        << R"(tell application "Test Player\" to quit)";
    QTest::newRow("line break between the words") << "tell application \"Test Player\"\nto quit";
    QTest::newRow("line break inside the name") << "tell application \"Test\nPlayer\" to quit";
    // An empty name is not the quit form.
    QTest::newRow("no name") << R"(tell application "" to quit)";
}

void ExecutorApplicationsTest::otherAppleScriptStillFails()
{
    QFETCH(QString, target);
    ExecutorTools tools = m_executor.tools();
    // With osascript missing, any script that is not taken as the quit form ends in the launch
    // failure compared below.
    tools.osascript = path("no-osascript-here");
    m_executor.setTools(tools);
    QProcess *player = startOwned(path("bin/test-player"));
    QVERIFY(player);
    QTRY_VERIFY(isRunning("Test Player"));

    const ExecutionOutcome outcome = QCoro::waitFor(m_executor.run(appleScript(target)));

    const auto *error = std::get_if<ExecutionError>(&outcome);
    QVERIFY(error);
    QCOMPARE(*error, ExecutionError::launchFailed(appleScriptMissing));
    // The rejected script did not quit the player, even partly.
    QVERIFY(stillRuns(player));
}

// A process may put any name in its command line; only the file it runs makes it an
// application, so neither the check nor the quit takes it for one.
void ExecutorApplicationsTest::namingItselfLikeTheApplicationIsNotRunningIt()
{
    QList<QProcess *> impostors;
    for (const QString &name :
         {path("bin/test-player"), QStringLiteral("test-player"), QStringLiteral("Test Player")}) {
        // bash puts the name given after the script in $0, and exec -a passes it on as sleep's
        // argv[0]: the command line carries the name while the executable is sleep.
        QProcess *impostor = startOwned("/bin/bash", {"-c", "exec -a \"$0\" /bin/sleep 300", name});
        QVERIFY(impostor);
        impostors.append(impostor);
    }
    // Each has replaced the shell with sleep under the borrowed name once its command line says so.
    for (QProcess *impostor : std::as_const(impostors)) {
        // Polls until /proc shows sleep as the executable, so the exec has happened before
        // anything is checked.
        QTRY_VERIFY(QFile(QStringLiteral("/proc/%1/exe").arg(impostor->processId()))
                        .symLinkTarget()
                        .endsWith("/sleep"));
    }

    QVERIFY(!isRunning("Test Player"));
    QVERIFY(!isRunning("test-player"));
    const ExecutionOutcome outcome =
        QCoro::waitFor(m_executor.run(appleScript(R"(tell application "Test Player" to quit)")));
    // Quitting succeeds because nothing counts as running; each impostor is then checked to be
    // alive.
    QCOMPARE(std::get<ExecutionResult>(outcome), ExecutionResult{});
    for (QProcess *impostor : std::as_const(impostors))
        QVERIFY(stillRuns(impostor));
}

// A host that runs with the rights to signal anyone must still only quit its own user's
// programs, also those found by their process name.
void ExecutorApplicationsTest::quitLeavesOtherUsersProcessesAlone()
{
    // setpriv can switch to another user only as root; otherwise the test is skipped.
    if (::geteuid() != 0)
        QSKIP("Starting a process as another user needs root");
    // The other user must be able to reach the program.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    // The other user must be able to enter both folders and run the copy.
    QVERIFY(QFile::setPermissions(m_dir.path(), open));
    QVERIFY(QFile::setPermissions(path("bin"), open));
    // Runs shared-tool as uid and gid 65534 with no supplementary groups, while the second copy
    // below runs as this user.
    QProcess *others =
        startOwned("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        path("bin/shared-tool"), "300"});
    QVERIFY(others);
    QProcess *own = startOwned(path("bin/shared-tool"), {"300"});
    QVERIFY(own);
    // Polls until setpriv has executed shared-tool, so the other user's copy exists when the quit
    // is sent.
    QTRY_VERIFY(QFile(QStringLiteral("/proc/%1/exe").arg(others->processId()))
                    .symLinkTarget()
                    .endsWith("/shared-tool"));

    const ExecutionOutcome outcome =
        QCoro::waitFor(m_executor.run(appleScript(R"(tell application "shared-tool" to quit)")));

    QCOMPARE(std::get<ExecutionResult>(outcome), ExecutionResult{});
    QTRY_COMPARE(own->state(), QProcess::NotRunning);
    // Only this user's copy ended; the other user's copy still runs.
    QVERIFY(stillRuns(others));
}

// Asking every helper of an application to end at the same moment as the application itself
// would let the helpers die under it (a browser's tabs crash); the application ends them.
void ExecutorApplicationsTest::quitAsksOnlyTheMainProcess()
{
    const QString mark = path("family-mark");
    // The script takes the mark path as its only argument.
    QProcess *player = startOwned(path("bin/family-player"), {mark});
    QVERIFY(player);
    // The helper file shows that the helper was forked and has set its handlers.
    QTRY_VERIFY(QFile::exists(mark + ".helper"));

    const ExecutionOutcome outcome =
        QCoro::waitFor(m_executor.run(appleScript(R"(tell application "Family Player" to quit)")));

    QCOMPARE(std::get<ExecutionResult>(outcome), ExecutionResult{});
    QTRY_COMPARE(player->state(), QProcess::NotRunning);
    // A normal exit with code 0 means the player's own SIGTERM handler ran and ended the helper
    // first.
    QCOMPARE(player->exitStatus(), QProcess::NormalExit);
    QCOMPARE(player->exitCode(), 0);
    // No mark, so the helper never received a SIGTERM of its own.
    QVERIFY(!QFile::exists(mark));
    QVERIFY(!isRunning("Family Player"));
}

QUORVEL_GUILESS_TEST_MAIN(ExecutorApplicationsTest)
#include "ExecutorApplicationsTest.moc"
