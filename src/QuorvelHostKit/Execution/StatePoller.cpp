#include "QuorvelHostKit/Execution/StatePoller.h"

#include "QuorvelHostKit/Execution/CheckQueue.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"

namespace Quorvel {

StatePoller::StatePoller(StateMonitor *monitor, CheckQueue *queue, const QString &id,
                         std::chrono::milliseconds interval)
    : QObject(queue), m_monitor(monitor), m_queue(queue), m_id(id), m_interval(interval)
{
    connect(&m_timer, &SleepCountingTimer::timeout, this, &StatePoller::poll);
}

void StatePoller::start()
{
    // The first check comes from the event loop, so that starting many pollers at once does not
    // launch all their programs inside the caller.
    m_timer.start(std::chrono::milliseconds(0));
}

void StatePoller::poll()
{
    if (m_ended)
        return;
    m_queue->enqueueCheck(this, [this](CheckQueue::Place place) {
        if (!m_ended)
            QCoro::connect(m_monitor->check(m_id, this, std::move(place)), this,
                           &StatePoller::scheduleNext);
    });
}

void StatePoller::scheduleNext()
{
    if (!m_ended)
        m_timer.start(m_interval);
}

} // namespace Quorvel
