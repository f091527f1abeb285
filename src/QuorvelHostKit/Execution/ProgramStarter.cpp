/*
 * Starts programs one at a time on a worker thread and hands each outcome back to the event loop.
 * start keeps the callback by id and queues the launch, in the background queue while any
 * Background lives, else in the ordinary one. The worker takes ordinary launches first, runs the
 * launch function, closes the launch's descriptors, queues the outcome and writes to an eventfd
 * that the DescriptorWatcher watches. deliverOutcomes and settle pass outcomes to report, which
 * calls each callback once and skips ids cancelled meanwhile. m_lock guards the queues and the
 * m_starting and m_stopping flags; the worker never touches m_started.
 */
#include "QuorvelHostKit/Execution/ProgramStarter.h"

#include "QuorvelHostKit/Execution/DescriptorWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// Takes the first launch of whichever queue comes first that has one; false when both are empty.
template<typename Queue, typename Item> bool takeFirst(Queue &first, Queue &second, Item &item)
{
    // Second is tried only when first is empty, so every launch in first is taken before any in
    // second.
    Queue &from = first.empty() ? second : first;
    if (from.empty())
        return false;
    item = std::move(from.front());
    from.pop_front();
    return true;
}

// Moves the matching entry out before erasing it, since erase destroys the element in the queue.
template<typename Queue, typename Id>
bool removeFrom(Queue &queue, Id id, typename Queue::value_type &removed)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->id == id) {
            removed = std::move(*it);
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// How many `Background`s live; main thread only.
int backgroundDepth = 0;

} // namespace

ProgramStarter::Background::Background()
{
    // Backgrounds nest: launches go to the background queue until the last one is destroyed.
    ++backgroundDepth;
}

ProgramStarter::Background::~Background()
{
    --backgroundDepth;
}

ProgramStarter &ProgramStarter::instance()
{
    // Built on first use with the real launchProgram; the constructor's Launch parameter is what
    // run() calls.
    static ProgramStarter starter(launchProgram);
    return starter;
}

// The watcher is made first so that it is still there when this goes, at the program's end.
ProgramStarter::ProgramStarter(Launch launch) : m_launch(std::move(launch))
{
    DescriptorWatcher::instance();
}

ProgramStarter::~ProgramStarter()
{
    // The worker exists only once a start has made it run; the flag is set under the lock so its
    // wait cannot miss it.
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Launches never taken still own their output descriptors, so they are closed here; their
    // callbacks are never called.
    for (std::deque<Waiting> *queue : {&m_waiting, &m_background}) {
        for (Waiting &waiting : *queue)
            close(waiting.launch);
    }
    if (m_wakeFd >= 0) {
        DescriptorWatcher::instance().unwatch(m_wakeFd);
        ::close(m_wakeFd);
    }
}

// Each descriptor is set to -1 once closed, so closing the same launch again does nothing.
void ProgramStarter::close(ProgramLaunch &launch)
{
    for (int *fd : {&launch.outFd, &launch.errFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool ProgramStarter::ensureRunning()
{
    if (m_thread.joinable())
        return true;
    // A wake descriptor kept from a failed thread start is reused by the next attempt.
    if (m_wakeFd < 0) {
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        if (!DescriptorWatcher::instance().watch(m_wakeFd, [this] { deliverOutcomes(); })) {
            // errno is saved across close so the caller sees the watch's reason.
            const int error = errno;
            ::close(m_wakeFd);
            m_wakeFd = -1;
            errno = error;
            return false;
        }
    }
    // The thread starts with every signal blocked: this process's handlers run on the threads
    // that expect them, never between a launch's clone and its exec.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // std::thread reports a failure by throwing; its code becomes errno for start's caller, and
    // the old mask is restored on both paths.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error.code().value();
        return false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

ProgramStarter::Id ProgramStarter::start(ProgramLaunch launch, Started started)
{
    if (!ensureRunning()) {
        const int error = errno;
        close(launch);
        errno = error;
        return 0;
    }
    // Ids start at 1, so 0 stays free to mean that no start was queued.
    const Id id = ++m_lastId;
    m_started.emplace(id, std::move(started));
    {
        const std::lock_guard lock(m_lock);
        (backgroundDepth > 0 ? m_background : m_waiting).push_back({id, std::move(launch)});
    }
    m_changed.notify_all();
    return id;
}

bool ProgramStarter::cancel(Id id)
{
    Waiting removed{};
    {
        const std::lock_guard lock(m_lock);
        // Only a launch still queued can be cancelled; one the worker has already taken still
        // delivers its outcome.
        if (!removeFrom(m_waiting, id, removed) && !removeFrom(m_background, id, removed))
            return false;
    }
    close(removed.launch);
    m_started.erase(id);
    return true;
}

void ProgramStarter::run()
{
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(
            lock, [this] { return m_stopping || !m_waiting.empty() || !m_background.empty(); });
        Waiting next{};
        if (m_stopping || !takeFirst(m_waiting, m_background, next))
            return;
        // m_starting tells settle that a launch is under way outside the lock, so it waits for
        // that outcome.
        m_starting = true;
        lock.unlock();
        // The lock is released during the launch so start, cancel and settle are not held up while
        // the child sets itself up.
        const LaunchedProgram program = m_launch(next.launch);
        close(next.launch);
        lock.lock();
        m_outcomes.push_back({next.id, program});
        m_starting = false;
        m_changed.notify_all();
        const std::uint64_t one = 1;
        // The counter only wakes the loop, which takes every outcome queued by then; a counter
        // that cannot grow still has the loop's wake-up pending.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

void ProgramStarter::deliverOutcomes()
{
    // The read only resets the counter; the swap below takes every outcome queued so far.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    std::deque<Outcome> outcomes;
    {
        const std::lock_guard lock(m_lock);
        outcomes.swap(m_outcomes);
    }
    report(std::move(outcomes));
}

void ProgramStarter::settle()
{
    std::deque<Waiting> givenUp;
    std::deque<Outcome> outcomes;
    {
        std::unique_lock lock(m_lock);
        givenUp.swap(m_waiting);
        for (Waiting &waiting : m_background)
            givenUp.push_back(std::move(waiting));
        m_background.clear();
        // Waits out the launch the worker has already taken, so its outcome is reported too.
        m_changed.wait(lock, [this] { return !m_starting; });
        outcomes.swap(m_outcomes);
    }
    for (Waiting &waiting : givenUp) {
        close(waiting.launch);
        // Given-up launches are reported as ECANCELED, after the outcomes already produced.
        outcomes.push_back({waiting.id, {.error = ECANCELED}});
    }
    report(std::move(outcomes));
}

void ProgramStarter::report(std::deque<Outcome> outcomes)
{
    for (Outcome &outcome : outcomes) {
        const auto found = m_started.find(outcome.id);
        if (found == m_started.end())
            continue;
        // The callback is moved out and its entry erased before it runs, so a callback that starts
        // or cancels launches finds its own entry gone.
        const Started started = std::move(found->second);
        m_started.erase(found);
        started(outcome.program);
    }
}

} // namespace Quorvel
