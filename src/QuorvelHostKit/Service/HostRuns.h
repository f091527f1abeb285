#pragma once

#include "QuorvelCore/Model/Action.h"
#include "QuorvelCore/Model/StatusCheck.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

#include <qcoro/qcorotask.h>

namespace Quorvel {

class HostActivityLog;
class HostDeckInForce;
class HostDoor;
class HostServer;
class StateMonitor;
class SystemExecutor;

// The runs devices ask for: a control's action (the refusals, the choice of what runs, its answer
// and record, and the re-check that brings the new state to every device) and an action or a
// status check tried in a deck editor. Both count against one limit of runs at once. Observed
// fields notify only when their value changes.
class HostRuns : public QObject {
    Q_OBJECT

public:
    // Runs at once on devices' requests, tests included: more would let devices pile up work
    // on this computer faster than it finishes.
    static constexpr int maxRunningActions = 8;
    // A switched program may take a moment to show its new state: after a switch was turned,
    // its state is checked up to this many times, this many seconds apart, until it shows it.
    static constexpr int defaultRecheckAttempts = 10;
    static constexpr double defaultRecheckDelay = 0.5;

    // What the runs go through and tell; all of it outlives the runs. The deck is the one in
    // force, read again after every wait; the host name is the one the refusals give.
    struct Parts {
        HostServer &server;
        SystemExecutor &executor;
        StateMonitor &monitor;
        const HostDeckInForce &deck;
        const HostDoor &door;
        HostActivityLog &activityLog;
        const QString &hostName;
        int recheckAttempts = defaultRecheckAttempts;
        // Seconds.
        double recheckDelay = defaultRecheckDelay;
    };

    explicit HostRuns(Parts parts, QObject *parent = nullptr);

    // The controls whose action runs now, until their new state is known.
    const QSet<QString> &runningControls() const { return m_runningControls; }

    // Runs the control's action for the client and answers it. The task ends after the re-check.
    QCoro::Task<> trigger(QString requestID, QString controlID, std::optional<bool> desiredState,
                          QUuid client);
    // Tries an action (also when a status check comes with it) or a status check for a deck
    // editor that mayEdit, and answers it; one that may not edit is refused.
    QCoro::Task<> test(QString requestID, std::optional<Action> action,
                       std::optional<StatusCheck> statusCheck, QUuid client, bool mayEdit);

signals:
    void runningControlsChanged();

private:
    QCoro::Task<> runTest(QString requestID, Action action, QUuid client);
    bool atRunLimit() const;

    Parts m_parts;
    QSet<QString> m_runningControls;
    // Tested actions being run now; they count against the same limit as the controls.
    int m_runningTests = 0;
};

} // namespace Quorvel
