#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

namespace Quorvel {

// Starts the status checks that fall due, in the order they fell due, from the event loop and a
// turn at a time: a turn starts checks until it has taken `turnTime`, then lets the loop serve
// what else waits (devices' requests, bus calls) for as long as the turn took before the next.
// The programs themselves start on the `ProgramStarter`'s thread, asked for as background so
// that a run the user waits for goes first; what a check still costs the loop (setting up its
// run, a process check's look-up of running applications) is what the turns bound. The state
// monitor starts and deletes its pollers in the same turns: thousands of either at once held the
// loop too.
class CheckQueue : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds turnTime{5};

    explicit CheckQueue(QObject *parent = nullptr);

    // A turn is measured by the clock's steady time.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Calls start from the event loop after every check already waiting, unless context has gone
    // by then.
    void enqueue(QObject *context, std::function<void()> start);

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> start;
    };

    void takeTurn();

    std::deque<Waiting> m_waiting;
    QTimer m_turn;
    Clock m_clock;
};

} // namespace Quorvel
