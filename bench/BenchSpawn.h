#pragma once

// The host's way of starting a program, bare: the same clone that borrows the parent's memory
// until exec (CLONE_VM | CLONE_VFORK, the process descriptor with it), the same set-up in the
// child (default signal handling, a session of its own, standard input on the null device, both
// outputs on pipes) and the same collection (both pipes read to their end, the exit read through
// the process descriptor), with nothing around it: no event loop, no objects, no time-out. What
// the host pays beyond this is what its own code adds to a program start. Written out here rather
// than called from the host, so that a change to the host's start moves the figure and not its
// floor.

#include <QElapsedTimer>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quorvel::Bench {

// A program started bare: its process, its process descriptor and the reading ends of its
// standard output and error.
struct BareChild {
    pid_t pid = -1;
    int pidfd = -1;
    int out = -1;
    int err = -1;
};

namespace Detail {

// Room for the child's frames between clone and exec, as the host gives it.
inline constexpr size_t bareStackSize = 32 * 1024;

struct BareLaunch {
    const char *path;
    char *const *argv;
    int outFd;
    int errFd;
};

// Runs in the child on a stack inside the parent's frame, in the parent's memory: only system
// calls, as the host's child does.
__attribute__((no_sanitize("address", "undefined"))) inline int bareChild(void *argument)
{
    const auto *launch = static_cast<const BareLaunch *>(argument);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    if (::setsid() < 0)
        ::_exit(127);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    if (nullFd < 0 || ::dup2(nullFd, STDIN_FILENO) != STDIN_FILENO ||
        ::dup2(launch->outFd, STDOUT_FILENO) != STDOUT_FILENO ||
        ::dup2(launch->errFd, STDERR_FILENO) != STDERR_FILENO)
        ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(launch->path, launch->argv, environ);
    ::_exit(127);
}

inline bool outputPipe(std::array<int, 2> &fds)
{
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return false;
    return ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0;
}

} // namespace Detail

// Starts path (argv[0] first) as the host starts a program; none when it could not be started.
inline std::optional<BareChild> spawnBare(const char *path, char *const argv[])
{
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    const auto closeAll = [&] {
        for (const int fd : {out[0], out[1], err[0], err[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    };
    if (!Detail::outputPipe(out) || !Detail::outputPipe(err)) {
        closeAll();
        return std::nullopt;
    }
    Detail::BareLaunch launch{path, argv, out[1], err[1]};
    alignas(std::max_align_t) std::array<char, Detail::bareStackSize> stack;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    int pidfd = -1;
    const pid_t pid = ::clone(Detail::bareChild, stack.data() + stack.size(),
                              CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &launch, &pidfd);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(out[1]);
    ::close(err[1]);
    out[1] = err[1] = -1;
    if (pid < 0) {
        closeAll();
        return std::nullopt;
    }
    return BareChild{pid, pidfd, out[0], err[0]};
}

// Reads whatever fd has, dropping it as the host drops output past its cap; false once the pipe
// has ended (and then closes it and sets it to -1).
inline bool readSome(int &fd)
{
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        ::close(fd);
        fd = -1;
        return false;
    }
}

// Reaps a child whose process descriptor said it exited; closes the descriptor.
inline void reapBare(BareChild &child)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child.pid), &info, WEXITED) < 0 && errno == EINTR) {
    }
    ::close(child.pidfd);
    child.pidfd = -1;
}

// Whether the child is done: both outputs ended and its exit reaped.
inline bool bareDone(const BareChild &child)
{
    return child.out < 0 && child.err < 0 && child.pidfd < 0;
}

// Waits (in poll, nothing else to do) until the child's outputs end and it exits, then reaps it.
inline void collectBare(BareChild &child)
{
    while (!bareDone(child)) {
        std::array<pollfd, 3> fds{pollfd{child.out, POLLIN, 0}, pollfd{child.err, POLLIN, 0},
                                  pollfd{child.pidfd, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (child.out >= 0 && fds[0].revents != 0)
            readSome(child.out);
        if (child.err >= 0 && fds[1].revents != 0)
            readSome(child.err);
        if (child.pidfd >= 0 && fds[2].revents != 0)
            reapBare(child);
    }
}

// Nanoseconds for one bare run of "/bin/zsh -lc <command>" from start to collected; -1 when it
// could not be started.
inline qint64 bareRun(const char *shell, const char *command)
{
    char *arguments[] = {const_cast<char *>(shell), const_cast<char *>("-lc"),
                         const_cast<char *>(command), nullptr};
    QElapsedTimer timer;
    timer.start();
    std::optional<BareChild> child = spawnBare(shell, arguments);
    if (!child)
        return -1;
    collectBare(*child);
    return timer.nsecsElapsed();
}

} // namespace Quorvel::Bench
