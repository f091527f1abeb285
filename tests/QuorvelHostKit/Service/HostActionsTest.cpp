/*
 * Tests how the host handles trigger requests from devices, from the request through to the
 * answer. Each test builds a TestHost around a deck of shell-backed controls, pairs one or more
 * simulated devices and sends TriggerAction messages. It then checks the ActionResult answer, the
 * activity log, the StateUpdate messages sent out and the coordinator's set of running controls.
 * The helpers below build triggers and controls and scan what a device has received. Tests that
 * use RunGate hold a program running so the run limit, stop, teardown and deck replacement can be
 * exercised while the run is still in progress.
 */
#include "HostTestSupport.h"
#include "TestEntry.h"

#include "QuorvelCore/Link/DeviceText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Quorvel;
using namespace Quorvel::HostTest;

namespace {

// Deck name shared by every deck built in this file.
const QString hostedControls = QStringLiteral("Desk");

// Leaving desiredState empty means no state is asked for; for a switch the host then turns it to
// the opposite of its checked state.
Message trigger(const QString &requestID, const QString &controlID,
                std::optional<bool> desiredState = std::nullopt)
{
    return Message(Message::TriggerAction{requestID, controlID, desiredState});
}

// A switch whose state is a file: on creates it, off removes it, the check looks for it.
Control fileSwitch(const QString &id, const QString &file)
{
    return shellToggle(id, QStringLiteral("touch '%1'").arg(file),
                       QStringLiteral("rm -f '%1'").arg(file),
                       QStringLiteral("test -e '%1'").arg(file));
}

// A metric control with only a shell-output status check and no action to run, so triggering it
// ends in the "nothing to run" answer checked in nothingToRun.
Control readout()
{
    Control control;
    control.id = QStringLiteral("gauge");
    control.title = QStringLiteral("Gauge");
    control.type = ControlType::metric;
    control.statusCheck = StatusCheck{StatusCheck::Kind::shellOutput, QStringLiteral("echo 42"),
                                      std::nullopt, std::nullopt};
    return control;
}

// Scans every StateUpdate the device has received so far, not only the latest, so it stays true
// once any past update matched. Passing std::nullopt for isOn matches only states without an
// on/off value, as a button reports.
bool hasState(const Device &device, const QString &id, std::optional<bool> isOn, bool busy)
{
    for (const Message::StateUpdate &update : device.received<Message::StateUpdate>()) {
        for (const ControlState &state : update.states) {
            if (state.id == id && state.isOn == isOn && state.isBusy == busy) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class HostActionsTest : public QObject {
    Q_OBJECT

private slots:
    void buttonRunsAndAnswers();
    void failedRunAnswersItsSummary();
    void switchGoesToTheWantedState_data();
    void switchGoesToTheWantedState();
    void stateChangeReachesOnlyPairedDevices();
    void ninthRunIsRefusedWhileEightRun();
    void controlIsRunningUntilItsRecheckEnds();
    void answerOfDepartedDeviceIsDropped();
    void runOutlivesStop();
    void runOutlivesTheCoordinator();
    void requestOnItsWayAtStopIsNotServed();
    void deckReplacedDuringRun();
    void unknownControlIsAnError();
    void nothingToRun_data();
    void nothingToRun();
};

void HostActionsTest::buttonRunsAndAnswers()
{
    TestHost host(Deck{hostedControls, {shellButton("hello", "echo hi")}});
    // A hundred characters is long enough to be clipped both where the name enters the host and
    // again by the activity entry.
    const QString longName(100, QLatin1Char('x'));
    auto device = host.pairedDevice(longName);
    QVERIFY(device);

    // A button ignores a state asked for.
    device->send(trigger("r1", "hello", false));
    const auto result = device->waitForResult("r1");
    QVERIFY(result);
    // The ActionResult fields are request id, control id, success flag and output; the output is
    // the program's printed text without its trailing newline.
    QCOMPARE(*result, (Message::ActionResult{"r1", "hello", true, QStringLiteral("hi")}));

    HostCoordinator &coordinator = host.coordinator();
    // entries() lists the newest entry first, which is why first() here is the run and not the
    // connection made by pairing.
    const HostActivity entry = coordinator.activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Ran Button hello"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::ok);
    QCOMPARE(entry.detail, QStringLiteral("hi"));
    // The name is clipped where it enters the host, before the activity's own clipping.
    const QString keptName = DeviceText::deviceName(longName);
    // The entry holds the activity clip of the already shortened name, so the two clippings
    // compose rather than one replacing the other.
    QCOMPARE(entry.device, HostActivity::clip(keptName, HostActivity::deviceLimit));
    QVERIFY(entry.device != longName);
    QCOMPARE(coordinator.door().connectedClients().values(), QStringList{keptName});
    QCOMPARE(coordinator.activityLog().lastLog(), QStringLiteral("Button hello: shell echo hi"));
    // Wait until the control is reported free again, then confirm it was also reported busy at
    // some earlier point: the run is announced as busy before it ends.
    QVERIFY(waitFor([&] { return hasState(*device, "hello", std::nullopt, false); }));
    QVERIFY(hasState(*device, "hello", std::nullopt, true));
    QVERIFY(coordinator.runs().runningControls().isEmpty());
}

void HostActionsTest::failedRunAnswersItsSummary()
{
    // The program writes to both stdout and stderr and exits with a non-zero code; the answer
    // below carries only the stderr text "oops", not the stdout text "partial".
    TestHost host(
        Deck{hostedControls, {shellButton("fail", "echo partial; echo oops >&2; exit 3")}});
    auto device = host.pairedDevice();
    QVERIFY(device);

    device->send(trigger("r1", "fail"));
    const auto result = device->waitForResult("r1");
    QVERIFY(result);
    QCOMPARE(*result, (Message::ActionResult{"r1", "fail", false, QStringLiteral("oops")}));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    QCOMPARE(entry.summary, QStringLiteral("Ran Button fail"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::failed);
    QCOMPARE(entry.detail, QStringLiteral("oops"));
    // The running set is cleared after the answer is sent, so it is polled rather than checked
    // once.
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
}

void HostActionsTest::switchGoesToTheWantedState_data()
{
    QTest::addColumn<bool>("initiallyOn");
    // -1: no state asked for; 0: off; 1: on.
    QTest::addColumn<int>("desired");
    QTest::addColumn<bool>("endsOn");
    QTest::addColumn<QString>("summary");

    // With no state asked for, the switch flips from its checked state. With a state asked for,
    // the command for that side runs even when the switch is already there, which is why the last
    // two rows still report a turn.
    QTest::newRow("off, none asked: turns on") << false << -1 << true << "Turned on Switch lamp";
    QTest::newRow("on, none asked: turns off") << true << -1 << false << "Turned off Switch lamp";
    QTest::newRow("off, off asked: runs off") << false << 0 << false << "Turned off Switch lamp";
    QTest::newRow("on, on asked: runs on") << true << 1 << true << "Turned on Switch lamp";
}

void HostActionsTest::switchGoesToTheWantedState()
{
    QFETCH(bool, initiallyOn);
    QFETCH(int, desired);
    QFETCH(bool, endsOn);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    const QString lampFile = dir.filePath("lamp");
    // Creating the file before the host starts makes the status check see the lamp as on; the file
    // is closed when it leaves scope.
    if (initiallyOn) {
        QFile file(lampFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TestHost host(Deck{hostedControls, {fileSwitch("lamp", lampFile)}});
    auto device = host.pairedDevice();
    QVERIFY(device);

    // Maps the desired column to a trigger state: -1 gives std::nullopt, 0 gives false and 1 gives
    // true.
    device->send(trigger("r1", "lamp", desired < 0 ? std::nullopt : std::optional(desired == 1)));
    const auto result = device->waitForResult("r1");
    QVERIFY(result);
    QVERIFY(result->ok);
    QCOMPARE(QFile::exists(lampFile), endsOn);
    QCOMPARE(host.coordinator().activityLog().entries().first().summary, summary);
    // The re-check brings the new state to the device, and the control is free again.
    QVERIFY(waitFor([&] { return hasState(*device, "lamp", endsOn, false); }));
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
    // The deck in force caches the latest checked state of each control, and it must agree with
    // the file on disk.
    QCOMPARE(host.coordinator().deckInForce().latestStates().value("lamp").isOn,
             std::optional(endsOn));
}

void HostActionsTest::stateChangeReachesOnlyPairedDevices()
{
    QTemporaryDir dir;
    TestHost host(Deck{hostedControls, {fileSwitch("lamp", dir.filePath("lamp"))}});
    auto first = host.pairedDevice("First");
    auto second = host.pairedDevice("Second");
    QVERIFY(first && second);
    // The stranger is connected but never pairs, so it only receives a challenge.
    auto stranger = host.connect("Stranger");
    QVERIFY(stranger && stranger->waitForChallenge());

    first->send(trigger("r1", "lamp"));
    QVERIFY(waitFor([&] { return hasState(*first, "lamp", true, false); }));
    QVERIFY(waitFor([&] { return hasState(*second, "lamp", true, false); }));
    // The new state goes to every paired device, but the answer goes only to the device that
    // asked.
    QVERIFY(second->received<Message::ActionResult>().isEmpty());

    // The host's refusal is written after anything it sent the stranger before.
    stranger->hello(QStringLiteral("0000"));
    QVERIFY(waitFor([&] { return stranger->disconnected(); }));
    // The stranger's only message after the challenge is its error; no state update reached it
    // before it was refused.
    QVERIFY(stranger->received<Message::StateUpdate>().isEmpty());
    QCOMPARE(stranger->received<Message::Error>().size(), 1);
}

void HostActionsTest::ninthRunIsRefusedWhileEightRun()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    Deck deck{hostedControls, {shellButton("hello", "echo hi")}};
    // The deck holds hello plus maxRunningActions blocking buttons, block-1 upward, each running
    // the gate's command so it stays running until release().
    for (int i = 1; i <= HostRuns::maxRunningActions; ++i) {
        const QString id = QStringLiteral("block-%1").arg(i);
        deck.controls.push_back(shellButton(id, gate.command(id)));
    }
    TestHost host(deck);
    auto device = host.pairedDevice();
    QVERIFY(device);
    HostCoordinator &coordinator = host.coordinator();

    // Starts one fewer blocker than the limit, leaving exactly one free slot for h1.
    for (int i = 1; i < HostRuns::maxRunningActions; ++i) {
        device->send(trigger(QStringLiteral("b%1").arg(i), QStringLiteral("block-%1").arg(i)));
    }
    QVERIFY(gate.waitForStarted(HostRuns::maxRunningActions - 1));
    // With seven running there is room for one more.
    device->send(trigger("h1", "hello"));
    const auto seventh = device->waitForResult("h1");
    QVERIFY(seventh);
    QVERIFY(seventh->ok);

    // b8 is the last blocker and fills the limit, so the next hello run is refused with a message
    // naming the host.
    device->send(trigger("b8", "block-8"));
    QVERIFY(gate.waitForStarted(HostRuns::maxRunningActions));
    QCOMPARE(coordinator.runs().runningControls().size(), HostRuns::maxRunningActions);
    device->send(trigger("h2", "hello"));
    const auto ninth = device->waitForResult("h2");
    QVERIFY(ninth);
    QCOMPARE(*ninth, (Message::ActionResult{
                         "h2", "hello", false,
                         QStringLiteral("Too many actions are running on %1; try again in a moment")
                             .arg(coordinator.hostName())}));
    // A running control is refused as running, even at the limit.
    device->send(trigger("again", "block-3"));
    const auto again = device->waitForResult("again");
    QVERIFY(again);
    QCOMPARE(again->output, QStringLiteral("Button block-3 is still running"));
    QVERIFY(!again->ok);

    gate.release();
    // Each of b1 to b8 answers ok once released, including b8, which started after the refusals.
    for (int i = 1; i <= HostRuns::maxRunningActions; ++i) {
        const auto result = device->waitForResult(QStringLiteral("b%1").arg(i));
        QVERIFY(result);
        QVERIFY(result->ok);
    }
    QVERIFY(waitFor([&] { return coordinator.runs().runningControls().isEmpty(); }));
    device->send(trigger("h3", "hello"));
    const auto afterwards = device->waitForResult("h3");
    QVERIFY(afterwards && afterwards->ok);
    // Refusals leave no trace in the activity: 8 blocking runs and 2 of hello.
    QCOMPARE(coordinator.activityLog().entries().size(), 1 + HostRuns::maxRunningActions + 2);
}

void HostActionsTest::controlIsRunningUntilItsRecheckEnds()
{
    QTemporaryDir dir;
    const QString shown = dir.filePath("shown");
    // The switch's program says it worked, but its state shows only when the test says so.
    HostCoordinator::Options options = TestHost::quickOptions();
    // A very large number of attempts keeps the re-check polling until the file appears instead of
    // giving up early.
    options.recheckAttempts = 100000;
    TestHost host(
        Deck{hostedControls,
             {shellToggle("slow", "true", "true", QStringLiteral("test -e '%1'").arg(shown))}},
        options);
    auto device = host.pairedDevice();
    QVERIFY(device);

    device->send(trigger("r1", "slow", true));
    const auto first = device->waitForResult("r1");
    QVERIFY(first && first->ok);
    // The first run's program has already ended, but its re-check is still waiting, so the control
    // still counts as running and this second trigger is refused.
    device->send(trigger("r2", "slow", true));
    const auto second = device->waitForResult("r2");
    QVERIFY(second);
    QCOMPARE(*second, (Message::ActionResult{"r2", "slow", false,
                                             QStringLiteral("Switch slow is still running")}));

    QFile file(shown);
    // Creating the file lets the status check report on, which ends the re-check and frees the
    // control.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
    QVERIFY(waitFor([&] { return hasState(*device, "slow", true, false); }));
}

void HostActionsTest::answerOfDepartedDeviceIsDropped()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    TestHost host(Deck{hostedControls, {shellButton("wait", gate.command("wait"))}});
    auto device = host.pairedDevice();
    QVERIFY(device);
    device->send(trigger("r1", "wait"));
    QVERIFY(gate.waitForStarted(1));

    // Destroying the device closes its connection while its program is still held by the gate.
    device.reset();
    QVERIFY(waitFor([&] { return host.coordinator().door().connectedClients().isEmpty(); }));
    gate.release();
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
    const HostActivity entry = host.coordinator().activityLog().entries().first();
    // With the device that asked now gone, the entry names the device generically instead of by
    // its name.
    QCOMPARE(entry.device, QStringLiteral("a paired device"));
    QCOMPARE(entry.outcome, HostActivity::Outcome::ok);
}

void HostActionsTest::runOutlivesStop()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    TestHost host(Deck{hostedControls, {shellButton("wait", gate.command("wait"))}});
    auto device = host.pairedDevice();
    QVERIFY(device);
    device->send(trigger("r1", "wait"));
    QVERIFY(gate.waitForStarted(1));

    HostCoordinator &coordinator = host.coordinator();
    // Stopping disconnects every device while the gated program is still running.
    coordinator.stop();
    QVERIFY(waitFor([&] { return device->disconnected(); }));
    gate.release();
    // The run ends as it would have, recorded and released; its answer has nowhere to go.
    QVERIFY(waitFor([&] { return coordinator.runs().runningControls().isEmpty(); }));
    QCOMPARE(coordinator.activityLog().entries().first().summary,
             QStringLiteral("Ran Button wait"));
    QCOMPARE(coordinator.activityLog().entries().first().outcome, HostActivity::Outcome::ok);
    // The busy flag of the stopped run is cleared in the cached states.
    QVERIFY(!coordinator.deckInForce().latestStates().value("wait").isBusy);
    QVERIFY(device->received<Message::ActionResult>().isEmpty());
}

void HostActionsTest::runOutlivesTheCoordinator()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    auto host = std::make_unique<TestHost>(
        Deck{hostedControls, {shellToggle("lamp", gate.command("lamp"), "true", "true")}});
    auto device = host->pairedDevice();
    QVERIFY(device);
    // The id of the one paired client is taken so that handle() can be called directly instead of
    // through the network.
    const QUuid client = *host->coordinator().door().authenticatedClients().cbegin();

    // The dispatcher's task for a run, kept so that the test can wait for its very end.
    QCoro::Task<> handling = host->coordinator().handle(trigger("r1", "lamp", true), client);
    QVERIFY(gate.waitForStarted(1));
    // Hosting is dropped while the program runs; the run's end must touch nothing of it.
    host.reset();
    gate.release();
    // Drives the task to completion after the TestHost is gone; the device, declared after the
    // host, is still alive to show no answer arrived.
    QCoro::waitFor(std::move(handling));
    QVERIFY(device->received<Message::ActionResult>().isEmpty());
}

void HostActionsTest::requestOnItsWayAtStopIsNotServed()
{
    QTemporaryDir dir;
    const QString ran = dir.filePath("ran");
    TestHost host(
        Deck{hostedControls, {shellButton("mark", QStringLiteral("touch '%1'").arg(ran))}});
    auto device = host.pairedDevice();
    QVERIFY(device);
    HostCoordinator &coordinator = host.coordinator();
    const QUuid client = *coordinator.door().authenticatedClients().cbegin();
    // Baseline entry count, since pairing has already logged an entry.
    const qsizetype entries = coordinator.activityLog().entries().size();

    // The server hands the request over just before hosting is turned off; the coordinator
    // hears of it only afterwards.
    coordinator.server().onMessage(client, trigger("r1", "mark"));
    coordinator.stop();
    // Flushes the queued meta-call events for the coordinator, so the handed-over request is
    // delivered only after stop().
    QCoreApplication::sendPostedEvents(&coordinator, QEvent::MetaCall);
    // Nothing ran and nothing was logged: the request arriving after stop is dropped.
    QVERIFY(coordinator.runs().runningControls().isEmpty());
    QVERIFY(coordinator.activityLog().lastLog().isEmpty());
    QCOMPARE(coordinator.activityLog().entries().size(), entries);
}

void HostActionsTest::deckReplacedDuringRun()
{
    RunGate gate;
    QVERIFY(gate.isValid());
    const Control waiting = shellButton("wait", gate.command("wait"));
    TestHost host(Deck{hostedControls, {waiting, shellButton("hello", "echo hi")}});
    auto device = host.pairedDevice("Phone");
    // Passing true pairs this device as a local editor, which may replace the deck.
    auto editor = host.pairedDevice("This computer", true);
    QVERIFY(device && editor);
    device->send(trigger("r1", "wait"));
    QVERIFY(gate.waitForStarted(1));
    QVERIFY(waitFor([&] { return hasState(*device, "wait", std::nullopt, true); }));

    const Deck without{hostedControls, {shellButton("hello", "echo hi")}};
    // The new deck drops "wait" but keeps "hello".
    editor->send(Message(Message::UpdateDeck{QStringLiteral("u1"), without}));
    QVERIFY(editor->waitForMessage<Message::DeckUpdateResult>());
    // The device received the first deck when it paired and the replacement here, so two decks in
    // total.
    QVERIFY(waitFor([&] { return device->received<Deck>().size() == 2; }));
    // Only state updates sent after the replacement are checked below.
    const qsizetype updatesBefore = device->received<Message::StateUpdate>().size();

    gate.release();
    // The run that began under the old deck still answers the device that asked.
    const auto result = device->waitForResult("r1");
    QVERIFY(result && result->ok);
    QVERIFY(waitFor([&] { return host.coordinator().runs().runningControls().isEmpty(); }));
    // The action that left the deck gets no state back, neither here nor on the devices.
    QVERIFY(!host.coordinator().deckInForce().latestStates().contains("wait"));
    const QList<Message::StateUpdate> updates = device->received<Message::StateUpdate>();
    for (qsizetype i = updatesBefore; i < updates.size(); ++i) {
        for (const ControlState &state : updates[i].states) {
            QVERIFY(state.id != QStringLiteral("wait"));
        }
    }
}

void HostActionsTest::unknownControlIsAnError()
{
    TestHost host(Deck{hostedControls, {shellButton("hello", "echo hi")}});
    auto device = host.pairedDevice();
    QVERIFY(device);
    const qsizetype entries = host.coordinator().activityLog().entries().size();

    device->send(trigger("r1", "missing"));
    const auto error = device->waitForMessage<Message::Error>();
    QVERIFY(error);
    // The error carries the unknownControl code and the unknown id instead of an ActionResult.
    QCOMPARE(*error, (Message::Error{Message::ErrorCode::unknownControl, "missing"}));
    // After the error the connection still serves a valid request.
    device->send(trigger("r2", "hello"));
    QVERIFY(device->waitForResult("r2"));
    QVERIFY(!device->disconnected());
    // Only the r2 run was logged; the unknown control left no entry.
    QCOMPARE(host.coordinator().activityLog().entries().size(), entries + 1);
}

void HostActionsTest::nothingToRun_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("desired");
    QTest::newRow("readout") << "gauge" << -1;
    // The "half" switch has an on command but no off command, so asking for off leaves nothing to
    // run.
    QTest::newRow("switch without off action") << "half" << 0;
}

void HostActionsTest::nothingToRun()
{
    QFETCH(QString, control);
    QFETCH(int, desired);
    TestHost host(
        Deck{hostedControls, {readout(), shellToggle("half", "true", std::nullopt, "true")}});
    auto device = host.pairedDevice();
    QVERIFY(device);
    const qsizetype entries = host.coordinator().activityLog().entries().size();

    device->send(trigger("r1", control, desired < 0 ? std::nullopt : std::optional(desired == 1)));
    const auto result = device->waitForResult("r1");
    QVERIFY(result);
    // The refusal is answered like a failed run, but nothing starts and nothing reaches the
    // activity log.
    QCOMPARE(*result,
             (Message::ActionResult{"r1", control, false, QStringLiteral("nothing to run")}));
    QVERIFY(host.coordinator().runs().runningControls().isEmpty());
    QCOMPARE(host.coordinator().activityLog().entries().size(), entries);
    QVERIFY(host.coordinator().activityLog().lastLog().isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(HostActionsTest)
#include "HostActionsTest.moc"
