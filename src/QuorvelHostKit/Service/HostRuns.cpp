/*
 * Serves control presses and editor tests for devices, answering each through the server and
 * recording it in the activity log. trigger refuses unknown, running or over-limit controls and
 * marks the control running before its first wait. It then checks a toggle's state, lets RunChoice
 * pick the action, runs it and awaits the monitor's re-check before clearing the marks. test
 * refuses devices that may not edit, then runs an action through runTest or asks the executor for
 * a status. Running controls and tests share the count behind atRunLimit.
 */
#include "QuorvelHostKit/Service/HostRuns.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Link/HostServer.h"
#include "QuorvelCore/Model/DeckValidator.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostDeckInForce.h"
#include "QuorvelHostKit/Service/HostDoor.h"
#include "QuorvelHostKit/Service/HostRefusals.h"
#include "QuorvelHostKit/Service/RunChoice.h"

#include <QPointer>

namespace Quorvel {

namespace {

// The verb of the activity summary: no wish means the action ran as it stands; true gives "Turned
// on" and false "Turned off".
QString runVerb(std::optional<bool> wanted)
{
    if (!wanted) {
        return QStringLiteral("Ran");
    }
    return *wanted ? QStringLiteral("Turned on") : QStringLiteral("Turned off");
}

// How the problems of a tested action name it: the editor sends the action alone.
const QString testedActionLabel = QStringLiteral("test");

// Wraps one test answer; isOn stays empty except in a status check's answer.
Message testResult(const QString &requestID, bool ok, const std::optional<QString> &output,
                   std::optional<bool> isOn = std::nullopt)
{
    return Message(Message::TestResult{requestID, ok, output, isOn});
}

} // namespace

HostRuns::HostRuns(Parts parts, QObject *parent) : QObject(parent), m_parts(parts) {}

QCoro::Task<> HostRuns::trigger(QString requestID, QString controlID,
                                std::optional<bool> desiredState, QUuid client)
{
    // The deck in force may not hold this id; such a request gets an error message instead of an
    // action result.
    const std::optional<Control> control = m_parts.deck.control(controlID);
    if (!control) {
        m_parts.server.send(Message(Message::Error{Message::ErrorCode::unknownControl, controlID}),
                            client);
        co_return;
    }
    // Every later reply goes through this and carries copies of the request id and the control id
    // the device asked about.
    const auto answer = [this, requestID, controlID, client](bool ok, const QString &output) {
        m_parts.server.send(Message(Message::ActionResult{requestID, controlID, ok, output}),
                            client);
    };
    // A control already in the set is either running or awaiting its re-check; its title names it
    // in the refusal.
    if (m_runningControls.contains(control->id)) {
        answer(false, HostRefusals::stillRunning(control->title));
        co_return;
    }
    // Counted before this control joins the set, so with 8 runs already going this ninth one is
    // refused.
    if (atRunLimit()) {
        answer(false, HostRefusals::tooManyRunning(m_parts.hostName));
        co_return;
    }
    // Taken before the first wait, so that a second request meanwhile is refused.
    insertObserved(this, m_runningControls, control->id, &HostRuns::runningControlsChanged);
    // Removal notifies the watchers of runningControls; every path that returns after the insert,
    // while the object still lives, must call it.
    const auto release = [this, id = control->id] {
        removeObserved(this, m_runningControls, id, &HostRuns::runningControlsChanged);
    };

    // Each wait below may outlast this object; the guard turns null once it is destroyed, and the
    // task then returns without touching members.
    const QPointer<HostRuns> self(this);
    std::optional<bool> freshIsOn;
    if (control->type == ControlType::toggle) {
        // Checked even when a state is asked for, so that devices see the latest state.
        const std::optional<ControlState> fresh = co_await m_parts.monitor.check(control->id);
        if (!self) {
            co_return;
        }
        // An empty check result leaves the state unknown, and RunChoice receives it that way.
        freshIsOn = fresh ? fresh->isOn : std::nullopt;
    }
    const RunChoice choice = RunChoice::choose(*control, desiredState, freshIsOn);
    // No action fits the control and the asked-for state, so the control is freed at once with a
    // refusal.
    if (!choice.action) {
        answer(false, HostRefusals::nothingToRun());
        release();
        co_return;
    }

    // Marked busy before the run and cleared only after the re-check below.
    m_parts.monitor.setBusy(true, control->id);
    const Action &action = *choice.action;
    m_parts.activityLog.setLastLog(control->title + QStringLiteral(": ") + rawValue(action.type) +
                                   QLatin1Char(' ') + action.target);
    const ExecutionOutcome outcome = co_await m_parts.executor.run(action);
    if (!self) {
        co_return;
    }

    // For example, a control titled Lamp that the choice turns on gives "Turned on Lamp".
    const QString summary = runVerb(choice.wanted) + QLatin1Char(' ') + control->title;
    // Set only after a successful run, to the state the choice aimed at; a failed run or an
    // execution error leaves it empty for the re-check.
    std::optional<bool> expected;
    if (const auto *result = std::get_if<ExecutionResult>(&outcome)) {
        const QString text = result->summary();
        // Titles and outputs come from outside, so they pass through forLog before they reach the
        // log.
        qCInfo(lcHostCoordinator, "%s → %s: %s",
               qUtf8Printable(OutsideText::forLog(control->title)), result->ok() ? "ok" : "failed",
               qUtf8Printable(OutsideText::forLog(text)));
        m_parts.activityLog.add(HostActivity::make(
            m_parts.door.deviceName(client), summary,
            result->ok() ? HostActivity::Outcome::ok : HostActivity::Outcome::failed, text));
        answer(result->ok(), text);
        if (result->ok()) {
            expected = choice.wanted;
        }
    } else {
        const QString text = std::get<ExecutionError>(outcome).description();
        qCInfo(lcHostCoordinator, "%s → failed: %s",
               qUtf8Printable(OutsideText::forLog(control->title)),
               qUtf8Printable(OutsideText::forLog(text)));
        m_parts.activityLog.add(HostActivity::make(m_parts.door.deviceName(client), summary,
                                                   HostActivity::Outcome::failed, text));
        answer(false, text);
    }

    // The control stays running until its new state is known, so a press meanwhile is refused.
    co_await m_parts.monitor.recheckAfterRun(control->id, expected, m_parts.recheckAttempts,
                                             m_parts.recheckDelay);
    if (!self) {
        co_return;
    }
    // A control that a new deck removed meanwhile has no state to clear any more.
    if (m_parts.deck.control(control->id)) {
        m_parts.monitor.setBusy(false, control->id);
    }
    // Only after this step is a new press of this control accepted.
    release();
}

QCoro::Task<> HostRuns::test(QString requestID, std::optional<Action> action,
                             std::optional<StatusCheck> statusCheck, QUuid client, bool mayEdit)
{
    // Refused editing is recorded under the device's name and answered with a failed result.
    if (!mayEdit) {
        m_parts.activityLog.add(
            HostActivity::make(m_parts.door.deviceName(client),
                               QStringLiteral("Refused a test: editing from other devices is off"),
                               HostActivity::Outcome::failed));
        m_parts.server.send(
            testResult(requestID, false, HostRefusals::editingOff(m_parts.hostName)), client);
        co_return;
    }
    // An action is tested even when a status check comes with it.
    if (action) {
        // runTest answers the client itself, so nothing more is sent here.
        co_await runTest(requestID, *action, client);
        co_return;
    }
    if (statusCheck) {
        const QPointer<HostRuns> self(this);
        const StatusOutcome outcome = co_await m_parts.executor.status(*statusCheck);
        // The status goes back as a success with its detail and on state; if the object went away
        // meanwhile, no answer is sent.
        if (self) {
            m_parts.server.send(testResult(requestID, true, outcome.detail, outcome.isOn), client);
        }
        co_return;
    }
    // Neither an action nor a status check came, so the answer is a failed result.
    m_parts.server.send(testResult(requestID, false, QStringLiteral("Nothing to test.")), client);
}

QCoro::Task<> HostRuns::runTest(QString requestID, Action action, QUuid client)
{
    // A tried action runs on this computer like a deck's, so it meets the same rules and the
    // same limit of runs at once.
    QStringList problems;
    DeckValidator::checkAction(action, QStringLiteral("action"), testedActionLabel, problems);
    if (!problems.isEmpty()) {
        // Several problems become one text: two problems give "first; second".
        const QString text = problems.join(QStringLiteral("; "));
        m_parts.activityLog.add(
            HostActivity::make(m_parts.door.deviceName(client),
                               QStringLiteral("Refused a test: the action isn't valid"),
                               HostActivity::Outcome::failed, text));
        m_parts.server.send(testResult(requestID, false, text), client);
        co_return;
    }
    // Checked after validation, so an invalid action is refused for its problems even at the
    // limit.
    if (atRunLimit()) {
        m_parts.server.send(
            testResult(requestID, false, HostRefusals::tooManyRunning(m_parts.hostName)), client);
        co_return;
    }

    // Read before the run, so the entry can still name the device afterwards.
    const QString device = m_parts.door.deviceName(client);
    const QString kind = rawValue(action.type);
    qCInfo(lcHostCoordinator, "Test run for %s: %s %s", qUtf8Printable(OutsideText::forLog(device)),
           qUtf8Printable(kind), qUtf8Printable(OutsideText::forLog(action.target)));
    m_parts.activityLog.setLastLog(QStringLiteral("Test from ") + device + QStringLiteral(": ") +
                                   kind + QLatin1Char(' ') + action.target);
    // Counted before the wait so that requests arriving meanwhile see this test in atRunLimit; it
    // is taken off right after the run returns.
    ++m_runningTests;
    const QPointer<HostRuns> self(this);
    const ExecutionOutcome outcome = co_await m_parts.executor.run(action);
    if (!self) {
        co_return;
    }
    --m_runningTests;

    // The entry names the device that asked, also when it has gone while the action ran.
    const QString summary = QStringLiteral("Tried an action in the editor");
    if (const auto *result = std::get_if<ExecutionResult>(&outcome)) {
        const QString text = result->summary();
        m_parts.activityLog.add(HostActivity::make(
            device, summary,
            result->ok() ? HostActivity::Outcome::ok : HostActivity::Outcome::failed, text));
        // The result's ok flag and its summary go back as the test answer.
        m_parts.server.send(testResult(requestID, result->ok(), text), client);
    } else {
        const QString text = std::get<ExecutionError>(outcome).description();
        m_parts.activityLog.add(
            HostActivity::make(device, summary, HostActivity::Outcome::failed, text));
        m_parts.server.send(testResult(requestID, false, text), client);
    }
}

// Running controls and tests add up: 5 controls and 3 tests reach the limit of 8, so the next run
// is refused.
bool HostRuns::atRunLimit() const
{
    return m_runningControls.size() + m_runningTests >= maxRunningActions;
}

} // namespace Quorvel
