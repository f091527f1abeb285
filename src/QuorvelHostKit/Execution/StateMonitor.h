#pragma once

#include "Platform/Clock.h"
#include "QuorvelCore/Model/ControlIndex.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelHostKit/Execution/CheckQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace Quorvel {

class StatePoller;
class SystemExecutor;

// Keeps the live state of every action of the deck in force: polls each status check on its own
// schedule, marks actions busy while they run, checks again after a run and reports every state
// whose on/off state or detail changed (busy marks always) to one change handler. Used from the
// main thread; checks of different actions, and of the same one, may overlap. A check's program
// ends, with everything it started, when nothing is left to take its answer: when the monitor is
// destroyed, or a new deck drops the check. Programs are ended, and pollers deleted, in the check
// queue's turns, also after the monitor has gone: thousands of either in one call held the loop.
class StateMonitor : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const QList<ControlState> &)>;

    // defaultInterval: seconds between checks of a status check that sets no interval.
    StateMonitor(SystemExecutor *executor, const Deck &deck, double defaultInterval,
                 QObject *parent = nullptr);
    // The same for a deck that others hold too, with its index: both kept as they are, shared.
    StateMonitor(SystemExecutor *executor, std::shared_ptr<const Deck> deck, ControlIndex index,
                 double defaultInterval, QObject *parent = nullptr);
    // Ends every poller and running check at once, as stop() ends the pollers; the queue deletes
    // them, ending the checks' programs, in its turns after the monitor.
    ~StateMonitor() override;

    // Gives the moment a state is stored (the clock's UTC time) and the length of the check
    // queue's turns (its steady time); the current time unless a test says otherwise.
    void setClock(Clock clock);

    // Stores the handler and starts one poller per action with a status check. Pollers start in
    // the check queue's turns, in the deck's order, so that thousands of them don't hold the loop
    // (each takes a timer of its own); each checks at once when it starts.
    void startPolling(ChangeHandler onChange);
    // Ends every poller at once: none checks or reports from then on, and the answers of their
    // checks still running are dropped. States, deck and handler stay, and checks not asked for
    // by a poller still store their answers. The ended pollers are deleted in the queue's turns,
    // which go on after the monitor has gone.
    void stop();
    // Puts a new deck in force: drops the states of actions it lacks, stops the running checks of
    // those actions and of checks that now ask something else, and, when a handler was given,
    // polls what the deck checks. The work follows what changed: the poller of a check the deck
    // still asks, as often, runs on with its schedule; a check that is new, asks something else
    // or another interval gets a new poller, started in the queue's turns and checked once
    // started; the poller it replaces, and a dropped one's, ends at once (as stop() ends them)
    // and is deleted in the queue's turns, before the new ones start.
    void update(const Deck &deck);
    // The same for a deck that others hold too, with its index: both kept as they are, shared.
    void update(std::shared_ptr<const Deck> deck, ControlIndex index);

    // The stored states in deck order; actions never checked nor marked are left out.
    QList<ControlState> allStates() const;

    // Marks an action busy or idle and reports it, changed or not.
    void setBusy(bool busy, const QString &id);

    // Runs the action's status check and stores the result; none when the action is unknown or
    // has no status check, and when a new deck removed the action or changed its check meanwhile.
    QCoro::Task<std::optional<ControlState>> check(QString id);
    // The same for a poller's check, holding its place among the checks running at once until
    // it ends: none also when the poller has ended (or gone) by the time the answer comes.
    QCoro::Task<std::optional<ControlState>> check(QString id, StatePoller *poller,
                                                   CheckQueue::Place place);
    // Checks, one after another, the actions whose app_control check reads the application app.
    QCoro::Task<> recheck(QString app);
    // Checks an action after a run: once when no state is expected, else up to attempts times,
    // delay seconds apart, until it shows the expected state.
    QCoro::Task<> recheckAfterRun(QString id, std::optional<bool> expected, int attempts,
                                  double delay);

private:
    // A check whose program runs; it is stopped when its owner, a child of the queue, goes.
    struct RunningCheck {
        QString id;
        StatusCheck check;
    };
    // One poller and what it polls; no poller while it waits for its turn to start.
    struct Polling {
        StatePoller *poller = nullptr;
        StatusCheck check;
        std::chrono::milliseconds interval{};
    };

    // A check; polled: asked for by poller, whose end drops the answer, holding place (one of
    // the checks running at once) until its program has ended.
    QCoro::Task<std::optional<ControlState>> runCheck(QString id, QPointer<StatePoller> poller,
                                                      bool polled,
                                                      std::optional<CheckQueue::Place> place);
    void report(const ControlState &state);
    // Whether the deck in force still asks check of the action id.
    bool stillAsks(const QString &id, const StatusCheck &check) const;
    // Ends, in the queue's turns, the running checks the deck in force no longer asks.
    void stopDroppedChecks();
    // Makes the pollers match the deck: each action id with a status check gets one (the last
    // control of that id decides, as in the deck's order), keeping those that poll the same.
    void syncPollers();
    void startPoller(const QString &id, const StatusCheck &check);
    // Ends poller at once and deletes it in the queue's turns.
    void endPoller(StatePoller *poller);
    // The poller of id, when it still waits to start.
    void startWaitingPoller(const QString &id);
    std::chrono::milliseconds intervalOf(const StatusCheck &check) const;
    // The first control canonically equal to id, as Deck::control finds it, through the index:
    // every poll looks its control up.
    const Control *control(const QString &id) const;

    QPointer<SystemExecutor> m_executor;
    double m_defaultInterval;
    // Shared with the deck in force: a deck of thousands of actions is never copied.
    std::shared_ptr<const Deck> m_deck;
    ControlIndex m_index;
    QHash<QString, ControlState> m_states;
    // Where the pollers' checks wait to start, so that many due at once don't hold the loop.
    CheckQueue *m_queue;
    QHash<QString, Polling> m_pollers;
    QHash<QObject *, RunningCheck> m_running;
    ChangeHandler m_onChange;
    Clock m_clock;
};

} // namespace Quorvel
