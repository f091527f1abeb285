#pragma once

#include "QuorvelHostKit/Execution/ProgramStarter.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <sys/types.h>

namespace Quorvel {

// One program started as the leader of its own session and process group (so that a stop can
// reach everything it starts), with its standard input on the null device and its output on
// descriptors the caller gives. It is started off the event loop by the `ProgramStarter`; its
// exit is watched through a process descriptor on the event loop. Started the way posix_spawn
// starts a program, but without its stack mapped and unmapped per program or a separate call for
// the process descriptor, and not with QProcess: a status check costs its poller little more
// than the program itself. Main thread only.
class ChildProcess {
public:
    // onExited gets the exit status, or the number of the signal that ended the program.
    explicit ChildProcess(std::function<void(int exitCode)> onExited);
    // Leaves a program that still runs alone; it is neither stopped nor waited for. A start still
    // waiting is given up; one under way must be let finish first (its onStarted is still to
    // come).
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Asks for program (an absolute path) to be started with arguments in the environment of
    // childEnvironment(), writing to outFd and errFd, which the start owns from now on. onStarted
    // is called from the event loop with 0 once the program runs, or with the system's reason
    // (an errno value; ECANCELED when the start was given up at the end) that it did not start.
    // False at once, and onStarted never called, with the reason in error when the start cannot
    // even be asked for, or the program or an argument holds a NUL character (which no program
    // can be given).
    bool start(const QString &program, const QStringList &arguments, int outFd, int errFd,
               std::function<void(int error)> onStarted, QString *error);
    // Gives up a start still waiting for its turn; true when it was (onStarted never comes).
    bool cancelStart();

    bool isStarting() const { return m_startId != 0; }
    pid_t pid() const { return m_pid; }
    bool isRunning() const { return m_running; }
    // Blocks until the program has exited (and reports it as the event loop would) or the time
    // is up; whether it has exited. For the program's end, when no event loop turns any more.
    bool waitForExit(std::chrono::milliseconds limit);

private:
    void started(LaunchedProgram program, const std::function<void(int)> &onStarted);
    void reap();
    void closeDescriptor();

    std::function<void(int)> m_onExited;
    ProgramStarter::Id m_startId = 0;
    pid_t m_pid = 0;
    int m_pidfd = -1;
    bool m_running = false;
};

} // namespace Quorvel
