#pragma once

#include "QuorvelHostKit/Execution/ProgramLaunch.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Quorvel {

// Starts programs on a thread of its own. Starting a program holds the thread that starts it
// until the child has called exec (it waits for a CLONE_VFORK child), which on a loaded machine
// takes tens of milliseconds; on the event loop's thread two hundred status checks due together
// held the host for seconds. The loop hands a launch over and is told its outcome later.
//
// The two threads share nothing but the queue of launches waiting and the queue of outcomes, each
// handed over whole under one lock; the loop learns of outcomes through an eventfd it watches.
// Launches start in the order they were asked for, those asked for within a `Background` after
// every other: a run the user waits for never waits behind a burst of status checks. Used from
// the main thread.
class ProgramStarter {
public:
    using Id = quint64;
    using Started = std::function<void(LaunchedProgram)>;
    using Launch = std::function<LaunchedProgram(ProgramLaunch &)>;

    // Launches asked for while one of these lives start after every other waiting launch.
    class Background {
    public:
        Background();
        ~Background();
        Background(const Background &) = delete;
        Background &operator=(const Background &) = delete;
    };

    // The one that starts this process's programs.
    static ProgramStarter &instance();
    // One that starts programs with launch, on its thread; launchProgram but in tests.
    explicit ProgramStarter(Launch launch);
    ~ProgramStarter();
    ProgramStarter(const ProgramStarter &) = delete;
    ProgramStarter &operator=(const ProgramStarter &) = delete;

    // Queues launch, whose descriptors it owns from now on (they are closed once the program has
    // its copies, or when it is not started). started is called from the event loop, never
    // from within this call: with the program, or with the reason it was not started (ECANCELED
    // when it was given up). 0 when no launch can be queued, with the reason in errno; the
    // descriptors are closed then too.
    Id start(ProgramLaunch launch, Started started);
    // Gives up a launch still waiting: true when it was, and its started is then never called.
    // False when it is being started or was already: its outcome comes as usual.
    bool cancel(Id id);
    // For the program's end, when no event loop turns any more: gives up every launch still
    // waiting, waits for the one being started, and reports every outcome here and now.
    void settle();

private:
    struct Waiting {
        Id id;
        ProgramLaunch launch;
    };
    struct Outcome {
        Id id;
        LaunchedProgram program;
    };

    bool ensureRunning();
    void run();
    void deliverOutcomes();
    void report(std::deque<Outcome> outcomes);
    static void close(ProgramLaunch &launch);

    const Launch m_launch;

    // Main thread only.
    int m_wakeFd = -1;
    Id m_lastId = 0;
    std::unordered_map<Id, Started> m_started;

    // Shared with the starting thread, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Waiting> m_waiting;
    std::deque<Waiting> m_background;
    std::deque<Outcome> m_outcomes;
    bool m_starting = false;
    bool m_stopping = false;

    std::thread m_thread;
};

} // namespace Quorvel
