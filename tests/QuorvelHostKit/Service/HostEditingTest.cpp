/*
 * Tests how a running host answers two editing requests from paired devices. A Test runs one
 * action or status check without touching the deck. An UpdateDeck is checked, then saved, with the
 * old file copied into the history folder, and the new deck is sent to every device. Each slot
 * builds a TestHost around a small deck, pairs devices, sends a message and waits for the answer
 * carrying its requestID. It then compares the answer, the activity log, the file on disk and the
 * deck in force. Races with outside edits, a stop and start, or the host's end are staged with
 * PoolHold, which keeps the update's check waiting on Qt's pool until release.
 */
#include "HostTestSupport.h"
#include "PoolHold.h"
#include "TestEntry.h"

#include "ModelBuilders.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostSettings.h"

#include "QuorvelCore/Model/WireCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using namespace Quorvel::HostTest;
using Quorvel::TestFiles::writeByRename;
using Quorvel::Testing::PoolHold;

namespace {

// The deck every host here starts with; tests compare the deck in force and the devices' received
// decks against it to show that nothing was taken.
Deck editedFirstDeck()
{
    return Deck{QStringLiteral("Desk"), {shellButton("hello", "echo hi")}};
}

// The deck sent in updates. Its two controls let invalidUpdateAnswersEveryProblem make a duplicate
// id by renaming the second one to "hello".
Deck editedSecondDeck()
{
    return Deck{QStringLiteral("Studio"),
                {shellButton("hello", "echo hello"), shellButton("bye", "echo bye")}};
}

// Deck file edited on this computer.
Deck editedDeck()
{
    // The pretty-encoded bytes of this deck are what the outside edits write, so finding
    // editedDeck in force or received proves that the edit was taken.
    return Deck{QStringLiteral("Edited"), {shellButton("edited", "echo edited")}};
}

// Action and check are each optional, so test(id, std::nullopt) builds the empty request that the
// host answers with "Nothing to test."
Message test(const QString &requestID, const std::optional<Action> &action,
             const std::optional<StatusCheck> &check = std::nullopt)
{
    return Message(Message::Test{requestID, action, check});
}

// Carries the whole deck, not a change to it; the host checks and saves it as one unit.
Message update(const QString &requestID, const Deck &deck)
{
    return Message(Message::UpdateDeck{requestID, deck});
}

// Matches on requestID, so answers to other requests that arrive first are skipped. An empty
// optional fails the QVERIFY that follows each call.
std::optional<Message::TestResult> waitForTestResult(Device &device, const QString &requestID)
{
    return device.waitForMessage<Message::TestResult>(
        [&](const Message::TestResult &result) { return result.requestID == requestID; });
}

// Same matching as waitForTestResult, for the answer to an UpdateDeck.
std::optional<Message::DeckUpdateResult> waitForUpdateResult(Device &device,
                                                             const QString &requestID)
{
    return device.waitForMessage<Message::DeckUpdateResult>(
        [&](const Message::DeckUpdateResult &result) { return result.requestID == requestID; });
}

// Names of the copies of replaced deck files. validUpdateIsSavedAndSentToEveryDevice shows that a
// saved update leaves exactly one, holding the old bytes, so an empty list means no save happened.
QStringList editingHistoryCopies()
{
    return QDir(DeckStore::historyFolderPath()).entryList(QDir::Files);
}

// Puts a file over the largest deck file read at path, renamed over what was there (sparse: it
// takes no room).
bool writeTooLargeFile(const QString &path)
{
    // Building the file under a sibling name and renaming it means the path goes straight from the
    // old deck to the oversized file, with no half-written state in between.
    const QString made = path + QStringLiteral(".large");
    QFile file(made);
    // resize extends the empty file without writing data. One byte past largestFileBytes is the
    // smallest size over the limit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.resize(DeckStore::largestFileBytes + 1))
        return false;
    file.close();
    // std::rename returns 0 on success. The Qt paths are converted with QFile::encodeName because
    // the C call takes local 8-bit names.
    return std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) ==
           0;
}

} // namespace

// Each slot builds its own TestHost, so no deck, device or spy is shared between slots. The _data
// slots feed rows to the slot of the same name.
class HostEditingTest : public QObject {
    Q_OBJECT

private slots:
    void testIsRefusedWithoutEditingRights();
    void localEditorMayTestWithEditingOff();
    void testRunsTheActionOnly();
    void failedTestAnswersItsSummary();
    void statusCheckTestAnswersItsFindings();
    void emptyTestHasNothingToTest();
    void invalidTestActionIsRefusedWithItsProblems_data();
    void invalidTestActionIsRefusedWithItsProblems();
    void testRunsCountAgainstTheLimit();
    void testOfDepartedEditorNamesIt();
    void updateWithoutEditingRightsLeavesTheFile();
    void invalidUpdateAnswersEveryProblem();
    void validUpdateIsSavedAndSentToEveryDevice();
    void editOfTheFileOvertakingAnUpdateStands_data();
    void editOfTheFileOvertakingAnUpdateStands();
    void editNotYetSeenIsNotSavedOver();
    void updateAcrossAStopIsNotApplied();
    void fileIsTakenAgainAtTheNextStart_data();
    void fileIsTakenAgainAtTheNextStart();
    void hostEndedWhileAnUpdateIsCheckedLeavesNothing();
};

void HostEditingTest::testIsRefusedWithoutEditingRights()
{
    TestHost host(editedFirstDeck());
    // With no arguments this is a remote device, not the local editor, so the editing setting
    // applies to it.
    auto device = host.pairedDevice();
    QVERIFY(device);

    device->send(test("t1", shellAction("echo tried")));
    const auto result = waitForTestResult(*device, "t1");
    QVERIFY(result);
    // The refusal comes back as a failed TestResult carrying the reason as its output, not as an
    // Error message, which the last check confirms.
    QCOMPARE(*result, (Message::TestResult{
                          "t1", false,
                          QStringLiteral("Editing actions from other devices is turned off on %1.")
                              .arg(host.coordinator().hostName()),
                          std::nullopt}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Refused a test: editing from other devices is off"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    // lastLog stays empty because nothing ran. The refusal only adds an activity entry.
    QVERIFY(host.coordinator().activityLog().lastLog().isEmpty());
    QVERIFY(device->received<Message::Error>().isEmpty());

    // Allowed from outside the application: counts at the next test.
    TestHost::writeEditingSetting(true);
    device->send(test("t2", shellAction("echo tried")));
    const auto allowed = waitForTestResult(*device, "t2");
    QVERIFY(allowed);
    QCOMPARE(allowed->output, QStringLiteral("tried"));
    // The setting written from outside is now reported as allowed, without any restart of the
    // host.
    QVERIFY(host.coordinator().editingSetting().allowed());
}

void HostEditingTest::localEditorMayTestWithEditingOff()
{
    TestHost host(editedFirstDeck());
    // The second argument marks the device as the local editor, which may test even though editing
    // stays off, as the check below shows.
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);

    editor->send(test("t1", shellAction("echo local")));
    const auto result = waitForTestResult(*editor, "t1");
    QVERIFY(result);
    QCOMPARE(*result, (Message::TestResult{"t1", true, QStringLiteral("local"), std::nullopt}));
    QVERIFY(!host.coordinator().editingSetting().allowed());
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Tried an action in the editor"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::ok);
    QCOMPARE(entry.detail, QStringLiteral("local"));
    // Unlike a refusal, a test that ran writes lastLog, naming the device, the action's kind and
    // its target.
    QCOMPARE(host.coordinator().activityLog().lastLog(),
             QStringLiteral("Test from This computer: shell echo local"));
}

void HostEditingTest::testRunsTheActionOnly()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto device = host.pairedDevice();
    QVERIFY(device);

    // A check sent along with an action: the answer carries only the action's output and no
    // finding, so the check is not run.
    const StatusCheck check{StatusCheck::Kind::shellOutput, "echo checked", std::nullopt,
                            std::nullopt};
    device->send(test("t1", shellAction("echo acted"), check));
    const auto result = waitForTestResult(*device, "t1");
    QVERIFY(result);
    QCOMPARE(*result, (Message::TestResult{"t1", true, QStringLiteral("acted"), std::nullopt}));
    // Trying changes nothing of the deck's controls.
    QVERIFY(host.coordinator().runs().runningControls().isEmpty());
    QCOMPARE(host.coordinator().deckInForce().deck(), editedFirstDeck());
}

void HostEditingTest::failedTestAnswersItsSummary()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto device = host.pairedDevice();
    QVERIFY(device);

    Action slow = shellAction("sleep 30");
    // A 0.2 second limit against a 30 second sleep. The summary "timed out after 0s" shows the
    // limit printed in whole seconds, with 0.2 becoming 0.
    slow.timeout = 0.2;
    device->send(test("t1", slow));
    const auto result = waitForTestResult(*device, "t1");
    QVERIFY(result);
    QCOMPARE(*result, (Message::TestResult{"t1", false, QStringLiteral("timed out after 0s"),
                                           std::nullopt}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Tried an action in the editor"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    QCOMPARE(entry.detail, QStringLiteral("timed out after 0s"));
}

void HostEditingTest::statusCheckTestAnswersItsFindings()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto device = host.pairedDevice();
    QVERIFY(device);
    // Counted before, so that the check further down shows that status-check-only tests add no
    // activity entry.
    const qsizetype entries = host.coordinator().activityLog().entries().size();

    device->send(
        test("t1", std::nullopt,
             StatusCheck{StatusCheck::Kind::shellExitCode, "exit 1", std::nullopt, std::nullopt}));
    const auto silent = waitForTestResult(*device, "t1");
    QVERIFY(silent);
    // A check-only test answers ok with no output. For a shellExitCode check the finding sits in
    // the last field, and exit 1 gives false.
    QCOMPARE(*silent, (Message::TestResult{"t1", true, std::nullopt, false}));

    device->send(
        test("t2", std::nullopt,
             StatusCheck{StatusCheck::Kind::shellOutput, "echo 21%", std::nullopt, std::nullopt}));
    const auto told = waitForTestResult(*device, "t2");
    QVERIFY(told);
    // For a shellOutput check the finding is the command's text, "21%", and the last field stays
    // empty.
    QCOMPARE(*told, (Message::TestResult{"t2", true, QStringLiteral("21%"), std::nullopt}));
    QCOMPARE(host.coordinator().activityLog().entries().size(), entries);
    QVERIFY(host.coordinator().activityLog().lastLog().isEmpty());
}

void HostEditingTest::emptyTestHasNothingToTest()
{
    TestHost host(editedFirstDeck());
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);
    // Counted before, to show that an empty test leaves the activity log as it was.
    const qsizetype entries = host.coordinator().activityLog().entries().size();

    editor->send(test("t1", std::nullopt));
    const auto result = waitForTestResult(*editor, "t1");
    QVERIFY(result);
    QCOMPARE(*result,
             (Message::TestResult{"t1", false, QStringLiteral("Nothing to test."), std::nullopt}));
    QCOMPARE(host.coordinator().activityLog().entries().size(), entries);
}

void HostEditingTest::invalidTestActionIsRefusedWithItsProblems_data()
{
    // Each row holds an invalid action and the exact text the host answers: every problem is
    // prefixed "test: " and they are joined with "; ".
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("problems");

    QTest::newRow("empty target") << shellAction("  ") << "test: action target is empty";
    Action negative = shellAction("echo never");
    negative.timeout = -1;
    QTest::newRow("negative time-out") << negative << "test: action timeout must be positive";
    // An app control with no target and the value "loud" breaks three rules at once. The answer
    // lists all three in order, so checking goes on past the first problem.
    const Action control =
        actionOf(Action::Kind::appControl, "", {.value = QStringLiteral("loud")});
    QTest::newRow("app control") << control
                                 << "test: action target is empty; test: action needs the app's "
                                    "control; test: action value must be on, off, press, or a "
                                    "level from 0 to 1";
}

void HostEditingTest::invalidTestActionIsRefusedWithItsProblems()
{
    QFETCH(Action, action);
    QFETCH(QString, problems);
    TestHost host(editedFirstDeck());
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);

    editor->send(test("t1", action));
    const auto result = waitForTestResult(*editor, "t1");
    QVERIFY(result);
    // The problems come back in the output field of a failed result.
    QCOMPARE(*result, (Message::TestResult{"t1", false, problems, std::nullopt}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    QCOMPARE(entry.detail, problems);
    // Nothing ran.
    QVERIFY(host.coordinator().activityLog().lastLog().isEmpty());
}

void HostEditingTest::testRunsCountAgainstTheLimit()
{
    // gate.command(id) gives a shell command that stays running until gate.release(). This lets
    // the test fill the running-action limit and hold it full.
    RunGate gate;
    QVERIFY(gate.isValid());
    Deck deck{QStringLiteral("Desk"), {shellButton("hello", "echo hi")}};
    // Counting from 1 adds maxRunningActions - 1 blocking controls, and the test at the bottom of
    // the setup makes one more. With a limit of 8 that gives seven controls, block-1 to block-7,
    // plus one test.
    for (int i = 1; i < HostRuns::maxRunningActions; ++i) {
        const QString id = QStringLiteral("block-%1").arg(i);
        deck.controls.push_back(shellButton(id, gate.command(id)));
    }
    TestHost host(deck);
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);
    const QString tooMany =
        QStringLiteral("Too many actions are running on %1; try again in a moment")
            .arg(host.coordinator().hostName());

    for (int i = 1; i < HostRuns::maxRunningActions; ++i) {
        // Request ids b1, b2 and so on are separate from the control ids block-1 and up; results
        // are matched by request id.
        editor->send(Message(Message::TriggerAction{
            QStringLiteral("b%1").arg(i), QStringLiteral("block-%1").arg(i), std::nullopt}));
    }
    editor->send(test("t1", shellAction(gate.command("test"))));
    // Waits until all maxRunningActions commands have started, so the refusals below come from the
    // limit and not from timing.
    QVERIFY(gate.waitForStarted(HostRuns::maxRunningActions));

    // Seven controls and one test fill the limit, for controls and tests alike.
    editor->send(Message(Message::TriggerAction{"h1", "hello", std::nullopt}));
    const auto refusedRun = editor->waitForResult("h1");
    QVERIFY(refusedRun);
    // A refused control run answers with the same tooMany text as the refused test below, so both
    // kinds share one count.
    QCOMPARE(refusedRun->output, tooMany);
    editor->send(test("t2", shellAction("echo never")));
    const auto refusedTest = waitForTestResult(*editor, "t2");
    QVERIFY(refusedTest);
    QCOMPARE(*refusedTest, (Message::TestResult{"t2", false, tooMany, std::nullopt}));

    gate.release();
    // Once released, the blocked test finishes and answers ok.
    const auto tested = waitForTestResult(*editor, "t1");
    QVERIFY(tested);
    QVERIFY(tested->ok);
    // Waits for the blocked controls to end, so the last test finds room under the limit.
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
    editor->send(test("t3", shellAction("echo again")));
    const auto again = waitForTestResult(*editor, "t3");
    QVERIFY(again);
    QCOMPARE(again->output, QStringLiteral("again"));
}

void HostEditingTest::testOfDepartedEditorNamesIt()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    TestHost host(editedFirstDeck());
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);
    editor->send(test("t1", shellAction(gate.command("test"))));
    QVERIFY(gate.waitForStarted(1));

    // Dropping the device closes its link while its test is still held running.
    editor.reset();
    // Waits until the host has seen the device leave, so the test ends after its device is gone.
    QVERIFY(waitFor([&] { return host.coordinator().door().connectedClients().isEmpty(); }));
    gate.release();
    // The entry names the device that asked, as it was known when the test began.
    QVERIFY(waitFor([&] {
        // The entry appears only when the test ends, after the release, so its summary is polled
        // for.
        return host.coordinator().activityLog().entries().first().summary ==
               QStringLiteral("Tried an action in the editor");
    }));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.device, QStringLiteral("This computer"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::ok);
}

void HostEditingTest::updateWithoutEditingRightsLeavesTheFile()
{
    TestHost host(editedFirstDeck());
    auto device = host.pairedDevice();
    QVERIFY(device);
    // Kept so that the end of the slot can show the file was left byte for byte.
    const QByteArray before = readFile(host.deckPath());

    // QTest expects this info message and keeps it out of the output; the test fails if it is not
    // logged.
    QTest::ignoreMessage(QtInfoMsg,
                         "Refused deck update from Phone: editing from other devices is off");
    device->send(update("u1", editedSecondDeck()));
    const auto result = waitForUpdateResult(*device, "u1");
    QVERIFY(result);
    QVERIFY(!result->ok);
    // The refusal of an update, unlike that of a test, tells how to turn editing on, naming the
    // settings file path.
    QCOMPARE(result->problems,
             QStringList{QStringLiteral("Editing actions from other devices is turned off on %1. "
                                        "Turn it on in Quorvel's settings there, or set "
                                        "allowRemoteDeckEditing=true in %2.")
                             .arg(host.coordinator().hostName(), HostSettings::filePath())});
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary,
             QStringLiteral("Refused changes to the actions: editing from other devices is off"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    QCOMPARE(readFile(host.deckPath()), before);
    QVERIFY(editingHistoryCopies().isEmpty());
    QCOMPARE(host.coordinator().deckInForce().deck(), editedFirstDeck());
    // The device has heard only the one deck it got at pairing; no deck follows a refused update.
    QCOMPARE(device->received<Deck>().size(), 1);
}

void HostEditingTest::invalidUpdateAnswersEveryProblem()
{
    TestHost host(editedFirstDeck());
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(editor);
    const QByteArray before = readFile(host.deckPath());

    Deck broken = editedSecondDeck();
    // A name of a single space counts as empty. The duplicate id below is a second problem, and
    // both come back in one answer, title first.
    broken.deckName = QStringLiteral(" ");
    broken.controls[1].id = QStringLiteral("hello");
    editor->send(update("u1", broken));
    const auto result = waitForUpdateResult(*editor, "u1");
    QVERIFY(result);
    const QStringList problems{QStringLiteral("the title is empty"),
                               QStringLiteral("\"hello\": id is used more than once")};
    QCOMPARE(*result, (Message::DeckUpdateResult{"u1", false, problems}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Refused changes to the actions"));
    // The activity detail joins the problems with a space, not a list separator.
    QCOMPARE(entry.detail, problems.join(QLatin1Char(' ')));
    QCOMPARE(readFile(host.deckPath()), before);
    QCOMPARE(host.coordinator().deckInForce().deck(), editedFirstDeck());
}

void HostEditingTest::validUpdateIsSavedAndSentToEveryDevice()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto sender = host.pairedDevice("Sender");
    auto watcher = host.pairedDevice("Watcher");
    QVERIFY(sender && watcher);
    const QByteArray before = readFile(host.deckPath());

    // Expects the info log that names the sending device.
    QTest::ignoreMessage(QtInfoMsg, "Deck replaced by Sender");
    sender->send(update("u1", editedSecondDeck()));
    const auto result = waitForUpdateResult(*sender, "u1");
    QVERIFY(result);
    QCOMPARE(*result, (Message::DeckUpdateResult{"u1", true, {}}));
    // Both devices, the sender included, receive the new deck as their second Deck message, after
    // the one from pairing.
    for (Device *device : {sender.get(), watcher.get()}) {
        QVERIFY(waitFor([&] { return device->received<Deck>().size() == 2; }));
        QCOMPARE(device->received<Deck>().last(), editedSecondDeck());
    }

    HostCoordinator &coordinator = host.coordinator();
    QCOMPARE(coordinator.deckInForce().deck(), editedSecondDeck());
    // The saved file parses back to exactly the deck that was sent.
    QCOMPARE(DeckStore::parse(readFile(host.deckPath())), std::optional(editedSecondDeck()));
    const QStringList copies = editingHistoryCopies();
    // One history copy, whose name carries the sender's name and whose bytes are the file from
    // before the update.
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first().contains("Sender"));
    QCOMPARE(readFile(QDir(DeckStore::historyFolderPath()).filePath(copies.first())), before);
    QCOMPARE(coordinator.activityLog().lastLog(), QStringLiteral("Actions updated by Sender"));
    QCOMPARE(coordinator.activityLog().entries().first().summary,
             QStringLiteral("Changed the actions"));
    // The host's own save is not taken for an edit made outside.
    QSignalSpy checks(coordinator.deckFile().watcher(), &DeckWatcher::checked);
    // Waits for at least one watcher check after the save. Had the watcher taken the host's own
    // write for an outside edit, a different entry would now be first.
    QVERIFY(waitFor([&] { return checks.count() >= 1; }));
    QCOMPARE(coordinator.activityLog().entries().first().summary,
             QStringLiteral("Changed the actions"));
}

void HostEditingTest::editOfTheFileOvertakingAnUpdateStands_data()
{
    // Columns: the deck sent; the bytes written to the file while its check waits, where empty
    // means an oversized file; the answer expected; and the activity summary expected for Sender.
    QTest::addColumn<Deck>("deck");
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<Message::DeckUpdateResult>("answer");
    QTest::addColumn<QString>("activity");
    Deck broken = editedSecondDeck();
    broken.deckName = QStringLiteral(" ");
    const QByteArray valid = *WireCodec::prettyEncoder(true).encode(editedDeck());
    const Message::DeckUpdateResult notSaved{
        "u1", false, {QStringLiteral("Couldn't save the actions: ") + HostDeckFile::editedHere()}};
    QTest::newRow("a valid edit") << editedSecondDeck() << valid << notSaved
                                  << "Couldn't save the actions";
    // Truncated JSON, so the file holds no deck and the edit is refused as the file's problem.
    QTest::newRow("an edit that is no deck")
        << editedSecondDeck() << QByteArray("{\"deckName\": ") << notSaved
        << "Couldn't save the actions";
    // Empty: a file over the largest deck file read.
    QTest::newRow("a file too large to read")
        << editedSecondDeck() << QByteArray() << notSaved << "Couldn't save the actions";
    // The deck fails its own check, so the answer lists that problem instead of a refused save,
    // and the outside edit still stands.
    QTest::newRow("an invalid deck")
        << broken << valid << Message::DeckUpdateResult{"u1", false, {"the title is empty"}}
        << "Refused changes to the actions";
}

// An edit of the deck file that the host takes while a device's deck is being checked is newer
// than what the device saw: it stands, on disk and in force, and the device hears that its deck
// was not saved; an edit refused (no deck, a file too large to read) stays shown as the file's
// problem, and the deck in force stays the one before.
void HostEditingTest::editOfTheFileOvertakingAnUpdateStands()
{
    QFETCH(Deck, deck);
    QFETCH(QByteArray, edit);
    QFETCH(Message::DeckUpdateResult, answer);
    QFETCH(QString, activity);
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto sender = host.pairedDevice("Sender");
    QVERIFY(sender);
    HostDeckInForce &inForce = host.coordinator().deckInForce();
    // Held before sending, so the update's check waits on the pool until release.
    PoolHold hold;
    QVERIFY(hold.holding(std::chrono::milliseconds(waitMilliseconds)));
    sender->send(update("u1", deck));
    // The device's deck waits to be checked.
    QVERIFY(waitFor([&] { return inForce.takingFileEdit(); }));
    // An empty edit column selects the oversized file.
    const bool tooLarge = edit.isEmpty();
    QVERIFY(tooLarge ? writeTooLargeFile(host.deckPath()) : writeByRename(host.deckPath(), edit));
    // Taken by the host while the device's deck waits.
    DeckWatcher *watcher = host.coordinator().deckFile().watcher();
    QVERIFY(waitFor([&] {
        // For the oversized file, taking it shows as a problem; otherwise the watcher's known
        // bytes become the edit.
        return tooLarge ? inForce.problem().has_value() : watcher->knownBytes() == edit;
    }));
    hold.release();

    const auto result = waitForUpdateResult(*sender, "u1");
    QVERIFY(result);
    QCOMPARE(*result, answer);
    QVERIFY(waitFor([&] { return !inForce.takingFileEdit(); }));
    // Whether the edit parses decides the rest. A deck edit is put in force and sent to the sender
    // as its second Deck. Anything else leaves the first deck in force, with a problem shown.
    const bool editIsDeck = DeckStore::parse(edit).has_value();
    QList<Deck> heard{editedFirstDeck()};
    if (editIsDeck)
        heard.append(editedDeck());
    QVERIFY(waitFor([&] { return sender->received<Deck>().size() == heard.size(); }));
    QCOMPARE(sender->received<Deck>(), heard);
    QCOMPARE(inForce.deck(), editIsDeck ? editedDeck() : editedFirstDeck());
    QCOMPARE(inForce.problem().has_value(), !editIsDeck);
    if (tooLarge)
        QCOMPARE(QFileInfo(host.deckPath()).size(), DeckStore::largestFileBytes + 1);
    else
        QCOMPARE(readFile(host.deckPath()), edit);
    // No copy in the history, because nothing was saved.
    QVERIFY(editingHistoryCopies().isEmpty());
    const QList<HostActivity> entries = host.coordinator().activityLog().entries();
    // Searched with any_of, since the Sender's entry need not be the first one.
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [&activity](const HostActivity &entry) {
        return entry.summary == activity && entry.device == QStringLiteral("Sender");
    }));
}

// An edit saved while a device's deck is checked, which the watcher has not read yet, is not
// written over: the save compares the file with what the host last took of it.
void HostEditingTest::editNotYetSeenIsNotSavedOver()
{
    HostCoordinator::Options options = TestHost::quickOptions();
    // The watcher reads nothing during the test.
    options.deckWatcher = {std::chrono::hours(1), std::chrono::hours(1)};
    TestHost host(editedFirstDeck(), options);
    TestHost::writeEditingSetting(true);
    auto sender = host.pairedDevice("Sender");
    QVERIFY(sender);
    const QByteArray before = readFile(host.deckPath());
    HostDeckInForce &inForce = host.coordinator().deckInForce();
    PoolHold hold;
    QVERIFY(hold.holding(std::chrono::milliseconds(waitMilliseconds)));
    sender->send(update("u1", editedSecondDeck()));
    QVERIFY(waitFor([&] { return inForce.takingFileEdit(); }));
    const QByteArray edit = *WireCodec::prettyEncoder(true).encode(editedDeck());
    // Written while the check is held and never read by the watcher.
    QVERIFY(writeByRename(host.deckPath(), edit));
    hold.release();

    const auto result = waitForUpdateResult(*sender, "u1");
    QVERIFY(result);
    // The same answer as when the watcher had taken the edit, though here the host never read it.
    QCOMPARE(*result,
             (Message::DeckUpdateResult{
                 "u1",
                 false,
                 {QStringLiteral("Couldn't save the actions: ") + HostDeckFile::editedHere()}}));
    QCOMPARE(readFile(host.deckPath()), edit);
    QVERIFY(editingHistoryCopies().isEmpty());
    QCOMPARE(inForce.deck(), editedFirstDeck());
    QCOMPARE(sender->received<Deck>(), QList<Deck>{editedFirstDeck()});
    // Still news to the watcher, which takes it once it reads the file.
    QCOMPARE(host.coordinator().deckFile().watcher()->knownBytes(), std::optional(before));
}

// A device's deck checked while the host stopped and started again is neither saved nor put in
// force: the file and the deck in force still agree.
void HostEditingTest::updateAcrossAStopIsNotApplied()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto sender = host.pairedDevice("Sender");
    QVERIFY(sender);
    const QByteArray before = readFile(host.deckPath());
    HostDeckInForce &inForce = host.coordinator().deckInForce();
    // Counts the times a deck is put in force. Zero at the end shows that the held update was
    // dropped.
    QSignalSpy applied(&inForce, &HostDeckInForce::applied);
    PoolHold hold;
    QVERIFY(hold.holding(std::chrono::milliseconds(waitMilliseconds)));
    sender->send(update("u1", editedSecondDeck()));
    QVERIFY(waitFor([&] { return inForce.takingFileEdit(); }));
    // Stopped and started while the update's check is still held.
    host.coordinator().stop();
    host.coordinator().start();
    hold.release();

    // Waits for the held update to finish before checking that nothing changed.
    QVERIFY(waitFor([&] { return !inForce.takingFileEdit(); }));
    QCOMPARE(inForce.deck(), editedFirstDeck());
    QCOMPARE(applied.count(), 0);
    QCOMPARE(readFile(host.deckPath()), before);
    QVERIFY(editingHistoryCopies().isEmpty());
}

void HostEditingTest::fileIsTakenAgainAtTheNextStart_data()
{
    // change is what happens to the file while stopped. whileTaken means the edit was written and
    // read before the stop, with its taking still held in the pool.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("whileTaken");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("an edit while stopped") << "edit" << false;
    QTest::newRow("an edit made ready as the host stopped") << "edit" << true;
    QTest::newRow("a file too large while stopped") << "too large" << false;
}

// What the file holds when the host starts again is taken, if the deck in force did not come
// from it: an edit made while hosting was off, or one dropped as it stopped.
void HostEditingTest::fileIsTakenAgainAtTheNextStart()
{
    QFETCH(QString, change);
    QFETCH(bool, whileTaken);
    TestHost host(editedFirstDeck());
    HostCoordinator &coordinator = host.coordinator();
    HostDeckInForce &inForce = coordinator.deckInForce();
    QSignalSpy applied(&inForce, &HostDeckInForce::applied);
    const QByteArray edit = *WireCodec::prettyEncoder(true).encode(editedDeck());
    // Optional, so the pool is held only in the whileTaken row.
    std::optional<PoolHold> hold;
    if (whileTaken) {
        hold.emplace();
        QVERIFY(hold->holding(std::chrono::milliseconds(waitMilliseconds)));
        QVERIFY(writeByRename(host.deckPath(), edit));
        QVERIFY(waitFor([&] { return coordinator.deckFile().watcher()->knownBytes() == edit; }));
        // The watcher has read the edit, but taking it waits on the held pool when the host stops.
        QVERIFY(inForce.takingFileEdit());
    }
    coordinator.stop();
    // In the other rows the change is made while the host is stopped.
    if (change == "edit" && !whileTaken) {
        QVERIFY(writeByRename(host.deckPath(), edit));
    } else if (change == "too large") {
        QVERIFY(writeTooLargeFile(host.deckPath()));
    }
    coordinator.start();
    // Released only after the start, so the taking from before the stop could still come back.
    if (hold)
        hold->release();

    if (change == "edit") {
        QVERIFY(waitFor([&] { return inForce.deck() == editedDeck(); }));
        // Applied exactly once: taken at the start, and not a second time by the taking that was
        // dropped at the stop.
        QCOMPARE(applied.count(), 1);
    } else if (change == "too large") {
        QVERIFY(waitFor([&] { return inForce.problem().has_value(); }));
        // The problem text for the oversized file mentions "larger".
        QVERIFY(inForce.problem()->contains(QStringLiteral("larger")));
    }
    QVERIFY(waitFor([&] { return !inForce.takingFileEdit(); }));
    // Without an edit, the first deck stays in force and nothing is applied.
    if (change != "edit") {
        QCOMPARE(inForce.deck(), editedFirstDeck());
        QCOMPARE(applied.count(), 0);
    }
}

// The host ended while a device's deck waits for Qt's pool to be checked: its end waits for no
// thread of the pool, the request's handling ends with it (its coroutine, its place among the
// link's requests and the deck it holds are freed; run under LeakSanitizer to see it), and
// nothing of the request runs afterwards: no save, no copy in the history.
void HostEditingTest::hostEndedWhileAnUpdateIsCheckedLeavesNothing()
{
    TestHost host(editedFirstDeck());
    TestHost::writeEditingSetting(true);
    auto sender = host.pairedDevice("Sender");
    QVERIFY(sender);
    const QByteArray before = readFile(host.deckPath());
    HostDeckInForce &inForce = host.coordinator().deckInForce();
    // Holds the pool before sending, so the host is ended while the deck waits to be checked.
    PoolHold hold;
    QVERIFY(hold.holding(std::chrono::milliseconds(waitMilliseconds)));
    sender->send(update("u1", editedSecondDeck()));
    QVERIFY(waitFor([&] { return inForce.takingFileEdit(); }));

    // endCoordinator runs while the pool is still held. QVERIFY2 fails with that message if it
    // does not come back within waitMilliseconds.
    QVERIFY2(hold.whileHeld([&host] { host.endCoordinator(); },
                            std::chrono::milliseconds(waitMilliseconds)),
             "the host's end waited for the pool");
    hold.release();
    // Lets the held job finish, so anything it would do happens before the checks below.
    QThreadPool::globalInstance()->waitForDone();
    // What the pool's job would have posted back.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(readFile(host.deckPath()), before);
    QVERIFY(editingHistoryCopies().isEmpty());
    // No answer reaches the sender, because the request's handling ended with the host.
    QVERIFY(sender->received<Message::DeckUpdateResult>().isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(HostEditingTest)
#include "HostEditingTest.moc"
