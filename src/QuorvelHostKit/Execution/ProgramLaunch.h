#pragma once

#include <QByteArrayList>

#include <memory>
#include <sys/types.h>

namespace Quorvel {

class ProgramEnvironment;

// Everything a program is started with, owned: it can be handed to another thread whole.
struct ProgramLaunch {
    // The program's path (absolute) and its arguments, the path first.
    QByteArrayList arguments;
    std::shared_ptr<const ProgramEnvironment> environment;
    // The descriptors to become the program's standard output and error.
    int outFd = -1;
    int errFd = -1;
};

// What a launch gave: the program's process id and process descriptor, or the system's reason
// (an errno value) that it could not be started.
struct LaunchedProgram {
    pid_t pid = 0;
    int pidfd = -1;
    int error = 0;
};

// Starts the program as the leader of its own session and process group, with its standard input
// on the null device, default signal handling and an empty signal mask. Returns once the child
// has called exec or given up (the calling thread waits for it meanwhile). Safe on any thread; the
// descriptors in launch stay the caller's.
LaunchedProgram launchProgram(ProgramLaunch &launch);

} // namespace Quorvel
