#include "QuorvelHostKit/Execution/CheckQueue.h"

#include "QuorvelHostKit/Execution/ProgramStarter.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace Quorvel {

CheckQueue::Place::Place(Place &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}

CheckQueue::Place::~Place()
{
    if (m_queue)
        m_queue->giveBack();
}

CheckQueue::CheckQueue(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &CheckQueue::takeTurn);
}

void CheckQueue::enqueue(QObject *context, std::function<void()> start)
{
    push(Waiting{Kind::task, context, std::move(start), nullptr, 0});
}

void CheckQueue::enqueueCheck(QObject *context, std::function<void(Place)> start)
{
    push(Waiting{Kind::check, context, nullptr, std::move(start), 0});
}

void CheckQueue::enqueueDeletion(QObject *object)
{
    push(Waiting{Kind::deletion, object, nullptr, nullptr, 0});
}

void CheckQueue::push(Waiting waiting)
{
    waiting.order = m_enqueued++;
    (waiting.kind == Kind::check ? m_checks : m_waiting).push_back(std::move(waiting));
    if (!m_turn.isActive() && hasReady())
        m_turn.start(0);
}

void CheckQueue::outliveOwner()
{
    std::erase_if(m_waiting, [](const Waiting &waiting) { return waiting.kind != Kind::deletion; });
    m_checks.clear();
    QCoreApplication *application = QCoreApplication::instance();
    if (m_waiting.empty() || !application)
        return;
    m_ownerGone = true;
    // The owner's clock may have gone with it (a test's).
    m_clock = Clock();
    setParent(application);
}

bool CheckQueue::hasReady() const
{
    return !m_waiting.empty() || (!m_checks.empty() && m_running < mostRunning);
}

void CheckQueue::takeNext()
{
    const bool checkMayStart = !m_checks.empty() && m_running < mostRunning;
    std::deque<Waiting> &from =
        !m_waiting.empty() && (!checkMayStart || m_waiting.front().order < m_checks.front().order)
            ? m_waiting
            : m_checks;
    Waiting next = std::move(from.front());
    from.pop_front();
    if (next.kind == Kind::deletion) {
        delete next.context.data();
        return;
    }
    if (!next.context)
        return;
    // A check asks for its program before its first wait, inside start(): behind every run's.
    const ProgramStarter::Background background;
    if (next.kind == Kind::task) {
        next.start();
        return;
    }
    ++m_running;
    next.startCheck(Place(this));
}

void CheckQueue::takeTurn()
{
    if (hasReady()) {
        const std::chrono::steady_clock::time_point began = m_clock.steady();
        // At least one a turn, however long one takes, so that the queue always moves.
        do {
            takeNext();
        } while (hasReady() && m_clock.steady() - began < turnTime);
        // The next turn waits as long as this one took: however long a check's setting up takes
        // on a loaded machine, checks hold the loop at most half the time.
        if (hasReady()) {
            m_turn.start(std::chrono::ceil<std::chrono::milliseconds>(m_clock.steady() - began));
            return;
        }
    }
    if (m_ownerGone && m_waiting.empty())
        deleteLater();
}

void CheckQueue::giveBack()
{
    --m_running;
    if (!m_turn.isActive() && hasReady())
        m_turn.start(0);
}

} // namespace Quorvel
