// The add-action sheet against a real host in a process of its own with editing allowed: tries
// and checks run there, an app switch is built from a desktop entry the host finds, and the
// added action reaches the host's deck file.

#include "../QuorvelClientUI/DBusSandboxReentry.h"
#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"
#include "../QuorvelClientUI/RunnerHost.h"
#include "../QuorvelClientUI/RunnerSession.h"

#include "QuorvelEditorViews/AddActionPresenter.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelEditorViews/TryRow.h"
#include "TestFiles.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>

#include <csignal>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using namespace Quorvel::ClientTest;
using namespace Quorvel::EditorTest;
using namespace ::EditorTest;
using namespace std::chrono_literals;

namespace {

// One limit, taken from RunnerHost, bounds every wait below on an answer from the real host, so
// each test waits for the host no longer than this.
constexpr int hostLimitMs = RunnerHost::limitMs;

// Name written into the probe's desktop entry; appSwitchFromADesktopEntry waits for exactly this
// name in the host's catalog and then picks it, so the two must stay equal.
const QString probeName = QStringLiteral("Probe App");

// The probe's copy of sleep, at a path no other process has.
QString probePath(const RunnerHost &host)
{
    // The path comes from the host's own filePath, and probes() searches full command lines for
    // it, so a sleep started by anything else never matches.
    return host.filePath(QStringLiteral("bin/quorvel-probe"));
}

// A desktop entry in the host's private data folder, "Probe App", that runs the probe.
bool placeProbe(const RunnerHost &host)
{
    // A copy of /bin/sleep is used rather than sleep itself so that the running app carries this
    // host's unique path on its command line; its Exec line runs "<probe> 300", so a launched
    // probe stays alive long enough to be seen running and then quit by the host.
    const QString probe = probePath(host);
    // The && chain stops at the first step that fails (folder, copy or desktop entry) and returns
    // false without trying the rest.
    return QDir().mkpath(QFileInfo(probe).path()) &&
           QFile::copy(QStringLiteral("/bin/sleep"), probe) &&
           writeFile(host.home() + QStringLiteral("/data/applications/quorvel-probe.desktop"),
                     "[Desktop Entry]\nType=Application\nName=" + probeName.toUtf8() +
                         "\nExec=" + QFile::encodeName(probe) + " 300\n");
}

// host-runner whose applications hold the probe's desktop entry.
class Runner : public RunnerHost {
public:
    // Hands placeProbe to RunnerHost, so this runner's host gets the probe binary and its "Probe
    // App" desktop entry.
    explicit Runner(const Deck &deck) : RunnerHost(deck, placeProbe) {}
    // Kills with SIGKILL every probe still running when the runner goes away, so a test that fails
    // midway leaves no 300-second sleep behind.
    ~Runner()
    {
        for (qint64 pid : probes()) {
            // kill() with 0 signals the whole process group and a negative pid a group too;
            // toLongLong also yields 0 for a line it cannot read, so only positive pids are
            // killed.
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
    }
    // Copying is removed because each Runner's destructor kills the probes matching its path; a
    // copy would run that cleanup a second time.
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // The processes running the probe: found by its unique path, so only this test's.
    QList<qint64> probes() const
    {
        QProcess pgrep;
        // pgrep -f matches against the whole command line, which is where the probe's unique path
        // appears, and prints one pid per line.
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), probePath(*this)});
        // Blocks until pgrep ends (Qt's default wait is 30 seconds); if pgrep cannot start or
        // finds nothing, the output is empty and an empty list comes back.
        pgrep.waitForFinished();
        QList<qint64> pids;
        // Splitting on '\n' leaves an empty last piece after pgrep's final newline; the emptiness
        // test skips it.
        for (const QByteArray &line : pgrep.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids.append(line.trimmed().toLongLong());
        }
        return pids;
    }
};

// An editor connected to the runner, with the host's catalog at hand.
struct Session : RunnerSession {
    using RunnerSession::RunnerSession;

    // Succeeds only when the session opens and the host's catalog then arrives within hostLimitMs;
    // && skips the wait when opening already failed.
    bool open(RunnerHost &runner)
    {
        // Appearing asks the host for its catalog.
        return RunnerSession::open(runner) &&
               QTest::qWaitFor([this] { return model.session().facts().catalog().has_value(); },
                               hostLimitMs);
    }
};

// Each test starts its host with a deck of just this button, id "hello", running the shell command
// "echo hi"; an added control therefore becomes the second.
Control echoButton()
{
    Control made = control("hello", "Hello", ControlType::button);
    made.action = action(Action::Kind::shell, "echo hi");
    return made;
}

} // namespace

class AddActionRealHostTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function; clearing the client settings keeps one test
    // from seeing what another saved.
    void init() { openClientSettings()->clear(); }

    void triesAndAddsToTheHostsDeckFile()
    {
        // Full path against the host: the presenter opens the sheet, a command is tried on the
        // host and added, then the editor saves and the host's deck file is read back.
        Runner runner(Deck{"Desk", {echoButton()}});
        Session session;
        QVERIFY(session.open(runner));
        QWidget window;
        auto *presenter = new AddActionPresenter(session.editor, &window);
        window.show();
        session.editor.startAdding();
        QTRY_VERIFY(presenter->sheet());
        AddActionSheet *sheet = presenter->sheet();
        AddActionFlow &flow = sheet->flow();
        flow.chooseIntent(AddActionFlow::Intent::command);
        flow.details().setCommand("echo hi");
        QTest::mouseClick(sheet->continueButton(), Qt::LeftButton);
        // Continue from step 2 with a command set lands on step 3, the review.
        QCOMPARE(flow.step(), 3);
        // The try button names the host by the hostName the host reported about itself.
        QCOMPARE(flow.review().tryButtons().first().label,
                 "Try It on " + session.model.session().facts().hostInfo()->hostName);
        flow.review().tryPart(ActionTry::Part::action);
        QTRY_VERIFY_WITH_TIMEOUT(!flow.review().isTrying(), hostLimitMs);
        QVERIFY(flow.review().result()->ok());
        // The real host ran "echo hi"; trimmed drops the trailing newline echo prints.
        QCOMPARE(flow.review().result()->text().trimmed(), "hi");
        flow.review().setName("Say Hi");
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // Two items: the deck's echo button plus the one just added.
        QTRY_COMPARE(session.editor.items().size(), 2);
        session.editor.save();
        // Saving is answered asynchronously; saveMessage stays empty until the host replies.
        QTRY_VERIFY_WITH_TIMEOUT(session.editor.saveMessage().has_value(), hostLimitMs);
        QVERIFY(session.editor.saveMessage()->ok);
        const std::optional<Deck> onDisk = runner.readDeck();
        QVERIFY(onDisk);
        QCOMPARE(onDisk->controls.size(), size_t(2));
        // The name "Say Hi" is turned into the id "say_hi" for the new control.
        QCOMPARE(onDisk->controls.back().id, "say_hi");
        QCOMPARE(onDisk->controls.back().action, action(Action::Kind::shell, "echo hi"));
    }

    void checkNowOnTrueAndFalse_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::optional<bool>>("isOn");
        // The shell check reads on from the exit code: true exits 0 and reads as on, false exits 1
        // and reads as off.
        QTest::newRow("true") << "true" << std::optional<bool>(true);
        QTest::newRow("false") << "false" << std::optional<bool>(false);
    }

    void checkNowOnTrueAndFalse()
    {
        QFETCH(QString, command);
        QFETCH(std::optional<bool>, isOn);
        Runner runner(Deck{"Desk", {echoButton()}});
        Session session;
        QVERIFY(session.open(runner));
        StatusCheck held = check(StatusCheck::Kind::shellExitCode, command);
        // The popover reads and writes the check through these two lambdas over held, so held must
        // outlive popover, which it does as a local declared first.
        StatusPopover popover(
            {[&held] { return held; }, [&held](const StatusCheck &c) { held = c; }},
            session.client);
        QVERIFY(popover.checkRow()->button()->isEnabled());
        QTest::mouseClick(popover.checkRow()->button(), Qt::LeftButton);
        // While the host runs the check the button shows "Checking…", then returns to "Check Now"
        // once a result arrives.
        QCOMPARE(popover.checkRow()->button()->text(), "Checking…");
        QTRY_VERIFY_WITH_TIMEOUT(popover.checkRow()->result().has_value(), hostLimitMs);
        QCOMPARE(popover.checkRow()->result()->kind(), ClientTestOutcome::Kind::statusCheck);
        QCOMPARE(popover.checkRow()->result()->isOn(), isOn);
        QCOMPARE(popover.checkRow()->button()->text(), "Check Now");
    }

    void appSwitchFromADesktopEntry()
    {
        Runner runner(Deck{"Desk", {echoButton()}});
        Session session;
        QVERIFY(session.open(runner));
        // The host must find the probe's desktop entry and list "Probe App" in its catalog before
        // the flow can pick it.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(session.model.session().facts().catalog()->apps.cbegin(),
                        session.model.session().facts().catalog()->apps.cend(),
                        [](const auto &app) { return app.name == probeName; }),
            hostLimitMs);
        AddActionFlow flow(session.client, {echoButton()});
        flow.chooseIntent(AddActionFlow::Intent::appSwitch);
        flow.details().setApp(probeName);
        flow.continueToReview();
        // An app switch offers two tries, one for its on action and one for its off action.
        QCOMPARE(flow.review().tryButtons().size(), 2);
        flow.review().tryPart(ActionTry::Part::onAction);
        QTRY_VERIFY_WITH_TIMEOUT(!flow.review().isTrying(), hostLimitMs);
        QVERIFY2(flow.review().result()->ok(), qPrintable(flow.review().result()->text()));
        // The on action launched the probe; pgrep must now find it by its path.
        QTRY_VERIFY_WITH_TIMEOUT(!runner.probes().isEmpty(), hostLimitMs);
        // Shown running: the switch's own check, run by the host.
        const StatusCheck running = *flow.review().finishedControl()->statusCheck;
        std::optional<ClientTestOutcome> state;
        // The callback writes into a local, and this test object is passed as the context for the
        // answer.
        session.client.check(running, this, [&state](const ClientTestOutcome &o) { state = o; });
        QTRY_VERIFY_WITH_TIMEOUT(state.has_value(), hostLimitMs);
        QCOMPARE(state->isOn(), std::optional<bool>(true));
        // Turned off: the host quits the app itself and the check reads it as stopped.
        flow.review().tryPart(ActionTry::Part::offAction);
        QTRY_VERIFY_WITH_TIMEOUT(!flow.review().isTrying(), hostLimitMs);
        QVERIFY(flow.review().result().has_value());
        QCOMPARE(flow.review().result()->kind(), ClientTestOutcome::Kind::action);
        QVERIFY2(flow.review().result()->ok(), qPrintable(flow.review().result()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(runner.probes().isEmpty(), hostLimitMs);
        // Cleared so the wait below sees the answer to the second check, not the first one.
        state.reset();
        session.client.check(running, this, [&state](const ClientTestOutcome &o) { state = o; });
        QTRY_VERIFY_WITH_TIMEOUT(state.has_value(), hostLimitMs);
        QCOMPARE(state->isOn(), std::optional<bool>(false));
    }

    void aSilentHostGivesNoAnswer()
    {
        Runner runner(Deck{"Desk", {echoButton()}});
        ClientTimings timings = fastTimings();
        // Both timeouts shortened to 300 ms so the missing answer is reported well inside
        // hostLimitMs.
        timings.testDefaultTimeout = 300ms;
        timings.checkTimeout = 300ms;
        Session session(timings);
        QVERIFY(session.open(runner));
        // The host stops answering while its session stays open.
        runner.pause();
        // A flow starting from a finished control, the echo button, over an empty deck, so its
        // review can be tried at once.
        AddActionFlow flow(session.client, {}, echoButton());
        flow.review().tryPart(ActionTry::Part::action);
        QTRY_VERIFY_WITH_TIMEOUT(!flow.review().isTrying(), hostLimitMs);
        QCOMPARE(flow.review().result(),
                 std::optional(ClientTestOutcome::failed("No answer from the host.")));
        // The host is resumed before the test ends, so Runner's destructor deals with a running
        // host again.
        runner.resume();
    }
};

static int runAddActionRealHostTest(int argc, char *argv[])
{
    // A nonzero result from reentering the D-Bus sandbox is returned as the exit status and no
    // test runs.
    if (const int failed = Quorvel::ClientTest::reenterDBusSandbox())
        return failed;
    return Quorvel::Testing::widgetTestMain<AddActionRealHostTest>(argc, argv);
}
QUORVEL_TEST_ENTRY(AddActionRealHostTest, runAddActionRealHostTest)

#include "AddActionRealHostTest.moc"
