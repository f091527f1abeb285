#pragma once

#include "QuorvelHostKit/Execution/SleepCountingTimer.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace Quorvel {

class CheckQueue;
class StateMonitor;

// Checks one action again and again: the first check right after start, each later one an
// interval after the previous check finished, time asleep counted; each check, when due, waits
// its turn and its place in the queue. end() stops it at once: no check starts from then on, and
// the answer of one running is dropped; the object itself may go later (deleting thousands takes
// time). Deleting the poller cancels it too. A child of the queue, which may delete it after the
// monitor has gone.
class StatePoller : public QObject {
    Q_OBJECT

public:
    StatePoller(StateMonitor *monitor, CheckQueue *queue, const QString &id,
                std::chrono::milliseconds interval);

    void start();
    void end() { m_ended = true; }
    bool ended() const { return m_ended; }
    const QString &id() const { return m_id; }

private:
    void poll();
    void scheduleNext();

    StateMonitor *m_monitor;
    CheckQueue *m_queue;
    QString m_id;
    std::chrono::milliseconds m_interval;
    SleepCountingTimer m_timer;
    bool m_ended = false;
};

} // namespace Quorvel
