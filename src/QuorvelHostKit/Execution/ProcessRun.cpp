#include "QuorvelHostKit/Execution/ProcessRun.h"

#include "QuorvelHostKit/Execution/CappedPipeReader.h"
#include "QuorvelHostKit/Execution/ChildProcess.h"
#include "QuorvelHostKit/Execution/ProgramStarter.h"
#include "QuorvelHostKit/Execution/TimerLimits.h"
#include "QuorvelHostKit/Execution/Utf8Repair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace Quorvel {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

// A pipe for one output stream. Both ends close on exec, so no other program inherits them; the
// program gets its writing end as stdout or stderr by dup2, which clears that flag on the copy.
// Only the reading end is non-blocking: the program's writes must block on a full pipe, not fail.
bool makeOutputPipe(Pipe &pipe)
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return false;
    if (::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    pipe = {fds[0], fds[1]};
    return true;
}

void closeWritingEnd(Pipe &pipe)
{
    if (pipe.write >= 0)
        ::close(pipe.write);
    pipe.write = -1;
}

void closePipe(Pipe &pipe)
{
    closeWritingEnd(pipe);
    if (pipe.read >= 0)
        ::close(pipe.read);
    pipe.read = -1;
}

// How long a killed program is waited for: it ends at once, only the kernel's bookkeeping is left.
constexpr std::chrono::milliseconds killedWait{1000};

// Every run whose program was started and that still exists, on the main thread.
QList<ProcessRun *> &liveRuns()
{
    static QList<ProcessRun *> runs;
    return runs;
}

std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

ProcessRun::ProcessRun(const QString &program, const QStringList &arguments, double timeoutSeconds,
                       ProcessTimings timings, QObject *owner)
    : m_program(program), m_arguments(arguments), m_timeoutSeconds(timeoutSeconds),
      m_timings(timings), m_owner(owner)
{}

ProcessRun::~ProcessRun()
{
    liveRuns().removeOne(this);
}

void ProcessRun::stopEveryRun(std::chrono::milliseconds grace)
{
    struct Stopping {
        QPointer<ProcessRun> run;
        pid_t pid;
        bool group;
    };
    // Programs still waiting to start never start; the one being started is waited for, and
    // stopped with the rest.
    ProgramStarter::instance().settle();
    std::vector<Stopping> stopping;
    for (ProcessRun *run : std::as_const(liveRuns())) {
        if (run->m_process->isRunning()) {
            const pid_t pid = run->m_process->pid();
            const bool group = ::getpgid(pid) == pid;
            ::kill(group ? -pid : pid, SIGTERM);
            stopping.push_back({run, pid, group});
        } else if (run->m_killTimer != 0) {
            // Stopped at its time-out: only the forced stop of what it started was still to come.
            stopping.push_back({run, run->m_stoppedPid, run->m_stoppedGroup});
        }
    }
    const QDeadlineTimer deadline(grace);
    for (const Stopping &each : stopping) {
        if (each.run && each.run->m_process->isRunning())
            each.run->m_process->waitForExit(remainingOf(deadline));
    }
    for (const Stopping &each : stopping) {
        const bool leaderRuns = each.run && each.run->m_process->isRunning();
        if (each.group)
            ::kill(-each.pid, SIGKILL);
        else if (leaderRuns)
            ::kill(each.pid, SIGKILL);
        if (leaderRuns)
            each.run->m_process->waitForExit(killedWait);
        // Its forced stop has been done: nothing is left to come but the reaping, after which
        // the run deletes itself.
        if (each.run) {
            each.run->stopTimer(each.run->m_killTimer);
            each.run->deleteWhenSettled();
        }
    }
}

qsizetype ProcessRun::runsLeft()
{
    return liveRuns().size();
}

void ProcessRun::start(Done done)
{
    m_done = std::move(done);

    Pipe out;
    Pipe err;
    if (!makeOutputPipe(out) || !makeOutputPipe(err)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        closePipe(out);
        closePipe(err);
        failToStart(ExecutionError::launchFailed(reason));
        return;
    }
    m_process = std::make_unique<ChildProcess>([this](int exitCode) { exited(exitCode); });
    // The start takes the writing ends: the program gets its own copies of them, and end of file
    // comes when it and everything it started have closed those.
    QString reason;
    if (!m_process->start(
            m_program, m_arguments, out.write, err.write,
            [this, outRead = out.read, errRead = err.read](int error) {
                started(error, outRead, errRead);
            },
            &reason)) {
        ::close(out.read);
        ::close(err.read);
        failToStart(ExecutionError::launchFailed(reason));
        return;
    }
    liveRuns().append(this);
    if (m_owner)
        connect(m_owner, &QObject::destroyed, this, &ProcessRun::abandoned);
}

void ProcessRun::started(int error, int outFd, int errFd)
{
    if (error != 0) {
        ::close(outFd);
        ::close(errFd);
        // Given up at the end, before its turn came: nobody is left to want it.
        failToStart(error == ECANCELED ? ExecutionError::stopped()
                                       : ExecutionError::launchFailed(
                                             QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    m_stdout = std::make_unique<CappedPipeReader>(outFd, outputCap, [this] { finishIfDrained(); });
    m_stderr = std::make_unique<CappedPipeReader>(errFd, outputCap, [this] { finishIfDrained(); });
    if (m_gate.outcome() == ExitGate::Outcome::abandoned) {
        // Its owner went while it was being started: stopped as it would have been running.
        m_stdout->close();
        m_stderr->close();
        stopProcessGroup();
        return;
    }
    m_timeoutTimer = startTimer(timerMilliseconds(m_timeoutSeconds), Qt::PreciseTimer);
}

void ProcessRun::failToStart(ExecutionError error)
{
    m_processGone = true;
    if (m_done)
        deliver(std::move(error), true);
    else
        deleteWhenSettled();
}

void ProcessRun::timerEvent(QTimerEvent *event)
{
    const int timer = event->timerId();
    if (timer == m_timeoutTimer)
        timeoutFired();
    else if (timer == m_drainTimer)
        finishDrained();
    else if (timer == m_killTimer)
        forceStop();
}

void ProcessRun::stopTimer(int &timer)
{
    if (timer != 0)
        killTimer(timer);
    timer = 0;
}

void ProcessRun::exited(int exitCode)
{
    m_processGone = true;
    if (!m_gate.resolve(ExitGate::Outcome::exited)) {
        deleteWhenSettled();
        return;
    }
    stopTimer(m_timeoutTimer);
    m_exitCode = exitCode;
    if (m_stdout->isFinished() && m_stderr->isFinished()) {
        finishDrained();
        return;
    }
    m_drainTimer = startTimer(m_timings.drainLimit, Qt::PreciseTimer);
}

void ProcessRun::timeoutFired()
{
    stopTimer(m_timeoutTimer);
    stopEarly(ExitGate::Outcome::timedOut,
              ExecutionError::timedOut(clampedTimerSeconds(m_timeoutSeconds)));
}

void ProcessRun::abandoned()
{
    stopEarly(ExitGate::Outcome::abandoned, ExecutionError::stopped());
}

void ProcessRun::stopEarly(ExitGate::Outcome outcome, ExecutionError error)
{
    if (!m_done || !m_gate.resolve(outcome))
        return;
    if (m_process->isStarting()) {
        // Still waiting for its turn, it is simply not started; one being started is stopped as
        // soon as it runs.
        if (m_process->cancelStart()) {
            m_processGone = true;
            deliver(std::move(error), true);
        } else {
            deliver(std::move(error), false);
        }
        return;
    }
    stopTimer(m_timeoutTimer);
    // Output of a program stopped early is discarded, and nothing may keep the run waiting.
    m_stdout->close();
    m_stderr->close();
    stopProcessGroup();
    deliver(std::move(error), false);
}

void ProcessRun::finishIfDrained()
{
    if (m_gate.outcome() == ExitGate::Outcome::exited && m_stdout->isFinished() &&
        m_stderr->isFinished())
        finishDrained();
}

void ProcessRun::finishDrained()
{
    stopTimer(m_drainTimer);
    if (!m_done)
        return;
    // A background program the run started may still hold the pipes; it gets a broken pipe if it
    // writes later. What was written before the drain ended is kept, read or not.
    m_stdout->takeWaiting();
    m_stderr->takeWaiting();
    m_stdout->close();
    m_stderr->close();
    deliver(ExecutionResult{m_exitCode, repairedUtf8(m_stdout->bytes()),
                            repairedUtf8(m_stderr->bytes())},
            true);
}

void ProcessRun::stopProcessGroup()
{
    const pid_t pid = m_process->pid();
    // Every program is started as the leader of its own group, so the group holds the programs
    // it started, which must stop with it. The leader is not reaped before it has exited, so its
    // group id cannot have passed to another process yet.
    m_stoppedPid = pid;
    m_stoppedGroup = ::getpgid(pid) == pid;
    ::kill(m_stoppedGroup ? -pid : pid, SIGTERM);
    m_killTimer = startTimer(m_timings.killGrace, Qt::PreciseTimer);
}

void ProcessRun::forceStop()
{
    stopTimer(m_killTimer);
    if (m_stoppedGroup)
        ::kill(-m_stoppedPid, SIGKILL);
    else if (m_process->isRunning())
        ::kill(m_stoppedPid, SIGKILL);
    deleteWhenSettled();
}

void ProcessRun::deliver(ExecutionOutcome outcome, bool finished)
{
    Done done = std::exchange(m_done, nullptr);
    // Delivered from the event loop, never from inside this object's own handlers: the receiver
    // may run anything, including nested event loops.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [run = QPointer<ProcessRun>(finished ? this : nullptr), done = std::move(done),
         outcome = std::move(outcome)] {
            delete run.data();
            done(outcome);
        },
        Qt::QueuedConnection);
}

void ProcessRun::deleteWhenSettled()
{
    if (m_processGone && m_killTimer == 0 && !m_done)
        deleteLater();
}

} // namespace Quorvel
