#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace Quorvel {

// Starts the status checks that fall due, in the order they fell due, from the event loop and a
// turn at a time: a turn starts checks until it has taken `turnTime`, then lets the loop serve
// what else waits (devices' requests, bus calls) for as long as the turn took before the next.
// The programs themselves start on the `ProgramStarter`'s thread, asked for as background so
// that a run the user waits for goes first; what a check still costs the loop (setting up its
// run, a process check's look-up of running applications) is what the turns bound. The state
// monitor starts and ends its pollers and its checks in the same turns: thousands of either at
// once held the loop too.
//
// At most `mostRunning` checks run at once: each holds a program and its pipes, and thousands
// of checks due together (a new deck of slow checks) exceeded the process's limit of open files.
// A check waiting for a place lets the other work behind it pass, so that ending the checks that
// hold the places never waits for them.
//
// The objects it deletes in its turns may outlive its owner: the queue then belongs to the
// application, deletes them in its turns still, and deletes itself once it is done (or with the
// application, and what is left with it).
class CheckQueue : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds turnTime{5};
    // Checks running at once: a few hundred descriptors, a fraction of the usual limit of 1,024.
    static constexpr int mostRunning = 64;

    // A check's place among those running at once, held while its program runs and given back
    // when destroyed; its check may outlive the queue.
    class Place {
    public:
        Place(Place &&other) noexcept;
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;
        Place &operator=(Place &&) = delete;
        ~Place();

    private:
        friend class CheckQueue;
        explicit Place(CheckQueue *queue) : m_queue(queue) {}

        QPointer<CheckQueue> m_queue;
    };

    explicit CheckQueue(QObject *parent = nullptr);

    // A turn is measured by the clock's steady time.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Calls start from the event loop after everything already waiting, unless context has gone
    // by then.
    void enqueue(QObject *context, std::function<void()> start);
    // The same for a check, once a place among the checks running at once is free: start takes
    // the place and holds it while the check runs.
    void enqueueCheck(QObject *context, std::function<void(Place)> start);
    // Deletes object, a child of the queue, from the event loop after everything already waiting
    // (or with the queue, should that come first).
    void enqueueDeletion(QObject *object);
    // For its owner's end: drops what waits to start (what it was for has gone) and goes on
    // deleting in its turns what waits to be deleted, as the application's child, until it
    // deletes itself. Without an application, or with nothing to delete, it stays its owner's.
    void outliveOwner();

    // Checks whose place is taken.
    int running() const { return m_running; }

private:
    enum class Kind { task, check, deletion };
    struct Waiting {
        Kind kind = Kind::task;
        QPointer<QObject> context;
        std::function<void()> start;
        std::function<void(Place)> startCheck;
        // The order it was enqueued in: a check that waits for a place keeps its order among the
        // checks, and is passed only by other work.
        std::uint64_t order = 0;
    };

    void push(Waiting waiting);
    // Whether something waits that may go now.
    bool hasReady() const;
    // Takes the next that may go: the first enqueued, but a check only while a place is free.
    void takeNext();
    void takeTurn();
    void giveBack();

    std::deque<Waiting> m_waiting;
    std::deque<Waiting> m_checks;
    std::uint64_t m_enqueued = 0;
    int m_running = 0;
    bool m_ownerGone = false;
    QTimer m_turn;
    Clock m_clock;
};

} // namespace Quorvel
