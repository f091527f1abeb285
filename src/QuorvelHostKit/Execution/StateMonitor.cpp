#include "QuorvelHostKit/Execution/StateMonitor.h"

#include "QuorvelHostKit/Execution/CheckQueue.h"
#include "QuorvelHostKit/Execution/PreciseSleep.h"
#include "QuorvelHostKit/Execution/StatePoller.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "QuorvelHostKit/Execution/TimerLimits.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Model/CanonicalText.h"

#include <algorithm>

namespace Quorvel {

namespace {

QString onText(const std::optional<bool> &isOn)
{
    if (!isOn)
        return QStringLiteral("nil");
    return *isOn ? QStringLiteral("Optional(true)") : QStringLiteral("Optional(false)");
}

// Whether a fresh check tells something new: only the on/off state and the detail count, so a
// steady state costs no reports.
bool hasChanged(const std::optional<ControlState> &previous, const ControlState &fresh)
{
    if (!previous)
        return fresh.isOn.has_value() || fresh.detail.has_value();
    return previous->isOn != fresh.isOn || !sameText(previous->detail, fresh.detail);
}

// Whether two status checks ask the same question; how often they are asked does not matter.
bool asksTheSame(const StatusCheck &a, const StatusCheck &b)
{
    return a.type == b.type && sameText(a.target, b.target) && sameText(a.control, b.control);
}

// Whether two decks hold the same ids with the same status checks, in the same order: then each
// id finds the same control and check in both.
bool asksAsBefore(const Deck &before, const Deck &after)
{
    return std::equal(before.controls.cbegin(), before.controls.cend(), after.controls.cbegin(),
                      after.controls.cend(), [](const Control &a, const Control &b) {
                          return a.id == b.id && a.statusCheck == b.statusCheck;
                      });
}

} // namespace

StateMonitor::StateMonitor(SystemExecutor *executor, const Deck &deck, double defaultInterval,
                           QObject *parent)
    : StateMonitor(executor, std::make_shared<const Deck>(deck), ControlIndex(deck),
                   defaultInterval, parent)
{}

StateMonitor::StateMonitor(SystemExecutor *executor, std::shared_ptr<const Deck> deck,
                           ControlIndex index, double defaultInterval, QObject *parent)
    : QObject(parent), m_executor(executor), m_defaultInterval(defaultInterval),
      m_deck(std::move(deck)), m_index(std::move(index)), m_queue(new CheckQueue(this))
{}

const Control *StateMonitor::control(const QString &id) const
{
    const std::optional<qsizetype> position = m_index.position(id);
    return position ? &m_deck->controls[size_t(*position)] : nullptr;
}

StateMonitor::~StateMonitor()
{
    // At the host's end: deleting thousands of pollers (a timer descriptor each) and ending as
    // many checks (a program and its pipes each) in this call held the loop for over 100 ms.
    // Nothing of them reports meanwhile: an ended poller checks no more, and an answer that
    // comes finds the monitor gone.
    stop();
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it)
        m_queue->enqueueDeletion(it.key());
    m_queue->outliveOwner();
}

void StateMonitor::setClock(Clock clock)
{
    m_queue->setClock(clock);
    m_clock = std::move(clock);
}

void StateMonitor::startPolling(ChangeHandler onChange)
{
    m_onChange = std::move(onChange);
    syncPollers();
}

void StateMonitor::stop()
{
    // Ending a poller is a mark; deleting thousands (a timer each, and the children list of the
    // queue searched for each) held the loop.
    for (const Polling &polling : std::as_const(m_pollers)) {
        if (polling.poller)
            endPoller(polling.poller);
    }
    m_pollers.clear();
}

void StateMonitor::update(const Deck &deck)
{
    update(std::make_shared<const Deck>(deck), ControlIndex(deck));
}

void StateMonitor::update(std::shared_ptr<const Deck> deck, ControlIndex index)
{
    // A deck that only renames things asks every check as the one before: its running checks
    // and pollers (when polling) all stay as they are.
    const bool sameChecks = asksAsBefore(*m_deck, *deck);
    m_deck = std::move(deck);
    m_index = std::move(index);
    if (!sameChecks)
        stopDroppedChecks();
    m_states.removeIf([this](const auto &entry) { return !m_index.contains(entry.key()); });
    if (!m_onChange)
        stop();
    else if (!sameChecks || m_pollers.isEmpty())
        syncPollers();
}

void StateMonitor::syncPollers()
{
    // The check each id is polled with: the last control of the id that has one.
    QHash<QString, const StatusCheck *> wanted;
    wanted.reserve(qsizetype(m_deck->controls.size()));
    for (const Control &control : m_deck->controls) {
        if (control.statusCheck)
            wanted.insert(control.id, &*control.statusCheck);
    }
    for (auto it = m_pollers.begin(); it != m_pollers.end();) {
        const auto found = wanted.constFind(it.key());
        if (found != wanted.cend() && asksTheSame(it->check, **found) &&
            it->interval == intervalOf(**found)) {
            wanted.erase(found);
            ++it;
            continue;
        }
        if (it->poller)
            endPoller(it->poller);
        it = m_pollers.erase(it);
    }
    // New pollers start in the deck's order.
    for (const Control &control : m_deck->controls) {
        if (!control.statusCheck)
            continue;
        const auto found = wanted.constFind(control.id);
        if (found == wanted.cend())
            continue;
        startPoller(control.id, **found);
        wanted.erase(found);
    }
}

std::chrono::milliseconds StateMonitor::intervalOf(const StatusCheck &check) const
{
    return std::chrono::milliseconds(timerMilliseconds(check.interval.value_or(m_defaultInterval)));
}

void StateMonitor::startPoller(const QString &id, const StatusCheck &check)
{
    m_pollers.insert(id, Polling{nullptr, check, intervalOf(check)});
    m_queue->enqueue(this, [this, id] { startWaitingPoller(id); });
}

void StateMonitor::endPoller(StatePoller *poller)
{
    poller->end();
    // Queued before the pollers started for the same deck: those that replace them wait behind.
    m_queue->enqueueDeletion(poller);
}

void StateMonitor::startWaitingPoller(const QString &id)
{
    // Dropped meanwhile, or started by an earlier turn asked for the same id.
    const auto found = m_pollers.find(id);
    if (found == m_pollers.end() || found->poller)
        return;
    found->poller = new StatePoller(this, m_queue, id, found->interval);
    found->poller->start();
}

bool StateMonitor::stillAsks(const QString &id, const StatusCheck &check) const
{
    const Control *current = control(id);
    return current && current->statusCheck && asksTheSame(*current->statusCheck, check);
}

void StateMonitor::stopDroppedChecks()
{
    // Their answers would describe nothing in force; a slow check left running would pile up
    // with the next deck's. Deleting the owner stops the program and resumes the check: in the
    // queue's turns, before the checks of the new deck start, as a deck that drops thousands of
    // running checks (a kill and the pipes closed each) held the loop. An answer that comes
    // before is dropped as the answer of a check no longer asked.
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (stillAsks(it->id, it->check)) {
            ++it;
            continue;
        }
        m_queue->enqueueDeletion(it.key());
        it = m_running.erase(it);
    }
}

QList<ControlState> StateMonitor::allStates() const
{
    QList<ControlState> states;
    for (const Control &control : m_deck->controls) {
        const auto found = m_states.constFind(control.id);
        if (found != m_states.cend())
            states.append(*found);
    }
    return states;
}

void StateMonitor::setBusy(bool busy, const QString &id)
{
    ControlState state =
        m_states.value(id, ControlState{id, std::nullopt, std::nullopt, false, {}});
    state.isBusy = busy;
    state.checkedAt = m_clock.utc();
    m_states.insert(id, state);
    if (m_onChange)
        m_onChange({state});
}

QCoro::Task<std::optional<ControlState>> StateMonitor::check(QString id)
{
    return runCheck(std::move(id), nullptr, false, std::nullopt);
}

QCoro::Task<std::optional<ControlState>> StateMonitor::check(QString id, StatePoller *poller,
                                                             CheckQueue::Place place)
{
    return runCheck(std::move(id), poller, true, std::move(place));
}

QCoro::Task<std::optional<ControlState>>
StateMonitor::runCheck(QString id, QPointer<StatePoller> poller, bool polled,
                       std::optional<CheckQueue::Place> place)
{
    const Control *control = this->control(id);
    if (!control || !control->statusCheck || !m_executor)
        co_return std::nullopt;

    QPointer<StateMonitor> self(this);
    const StatusCheck statusCheck = *control->statusCheck;
    // The program's owner: the queue's child, so that the program also ends when the monitor
    // goes.
    const QPointer<QObject> owner = new QObject(m_queue);
    m_running.insert(owner.data(), RunningCheck{id, statusCheck});
    const StatusOutcome outcome = co_await m_executor->status(statusCheck, owner.data());
    // The program has ended: the next check may take the place.
    place.reset();
    if (!self)
        co_return std::nullopt;
    if (owner) {
        m_running.remove(owner.data());
        delete owner.data();
    }
    // The poller that asked has ended: a new deck replaced it (the same question asked at
    // another interval is the new poller's to answer) or polling stopped.
    if (polled && (!poller || poller->ended()))
        co_return std::nullopt;
    // The deck may have been replaced while the check ran. An answer for an action that has gone,
    // or whose check now asks something else, describes nothing in force: it is neither stored
    // nor reported.
    if (!stillAsks(id, statusCheck))
        co_return std::nullopt;

    // Read after the wait, so that a busy mark set while the check ran survives it.
    const auto found = m_states.constFind(id);
    const std::optional<ControlState> previous =
        found == m_states.cend() ? std::nullopt : std::optional(*found);
    const ControlState fresh{id, outcome.isOn, outcome.detail, previous && previous->isBusy,
                             m_clock.utc()};
    m_states.insert(id, fresh);
    if (hasChanged(previous, fresh))
        report(fresh);
    co_return fresh;
}

QCoro::Task<> StateMonitor::recheck(QString app)
{
    // Held as it is now: a new deck may come while a check runs.
    const std::shared_ptr<const Deck> deck = m_deck;
    QPointer<StateMonitor> self(this);
    for (const Control &control : deck->controls) {
        if (!control.statusCheck || control.statusCheck->type != StatusCheck::Kind::appControl ||
            control.statusCheck->target != app)
            continue;
        co_await check(control.id);
        if (!self)
            co_return;
    }
}

QCoro::Task<> StateMonitor::recheckAfterRun(QString id, std::optional<bool> expected, int attempts,
                                            double delay)
{
    const Control *control = this->control(id);
    if (!control || !control->statusCheck)
        co_return;

    const int checks = expected ? attempts : 1;
    const auto pause = std::chrono::milliseconds(timerMilliseconds(delay));
    QPointer<StateMonitor> self(this);
    for (int attempt = 0; attempt < checks; ++attempt) {
        const std::optional<ControlState> state = co_await check(id);
        if (!self || attempt + 1 == checks)
            co_return;
        if (expected && state && state->isOn == expected)
            co_return;
        co_await preciseSleep(pause);
        if (!self)
            co_return;
    }
}

void StateMonitor::report(const ControlState &state)
{
    qCDebug(lcStateMonitor, "%s: on=%s detail=%s", qUtf8Printable(OutsideText::forLog(state.id)),
            qUtf8Printable(onText(state.isOn)),
            qUtf8Printable(OutsideText::forLog(state.detail.value_or(QStringLiteral("-")))));
    if (m_onChange)
        m_onChange({state});
}

} // namespace Quorvel
