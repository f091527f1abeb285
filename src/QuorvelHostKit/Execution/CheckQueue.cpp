#include "QuorvelHostKit/Execution/CheckQueue.h"

#include "QuorvelHostKit/Execution/ProgramStarter.h"

namespace Quorvel {

CheckQueue::CheckQueue(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &CheckQueue::takeTurn);
}

void CheckQueue::enqueue(QObject *context, std::function<void()> start)
{
    m_waiting.push_back(Waiting{context, std::move(start)});
    if (!m_turn.isActive())
        m_turn.start(0);
}

void CheckQueue::takeTurn()
{
    const std::chrono::steady_clock::time_point began = m_clock.steady();
    // At least one start a turn, however long one takes, so that the queue always moves.
    do {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (next.context) {
            // A check asks for its program before its first wait, inside start(): behind every
            // run's.
            const ProgramStarter::Background background;
            next.start();
        }
    } while (!m_waiting.empty() && m_clock.steady() - began < turnTime);
    // The next turn waits as long as this one took: however long a check's setting up takes on a
    // loaded machine, checks hold the loop at most half the time.
    if (!m_waiting.empty())
        m_turn.start(std::chrono::ceil<std::chrono::milliseconds>(m_clock.steady() - began));
}

} // namespace Quorvel
