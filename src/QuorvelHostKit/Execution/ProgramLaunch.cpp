#include "QuorvelHostKit/Execution/ProgramLaunch.h"

#include "QuorvelHostKit/Execution/ProgramEnvironment.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Quorvel {

namespace {

const char *const nullDevice = "/dev/null";

// Room for the frames of the child between clone and exec, where only system call wrappers run
// (and, at a first call, the dynamic linker binding one): the 32 KiB glibc's posix_spawn gives
// its child beyond the arguments.
constexpr size_t childStackSize = 32 * 1024;
// The exit status of a child that could not set itself up or exec its program, as posix_spawn's
// own child uses; the reason reaches the parent through the memory they share.
constexpr int launchFailureStatus = 127;

// A NULL-terminated array of pointers into entries, which must outlive it.
std::vector<char *> pointersTo(QByteArrayList &entries)
{
    std::vector<char *> pointers;
    pointers.reserve(size_t(entries.size()) + 1);
    for (QByteArray &entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What the child needs to become the program, and where it leaves the reason it could not.
struct ChildSide {
    const char *path;
    char *const *argv;
    char *const *envp;
    int outFd;
    int errFd;
    int error = 0;
};

// The functions below run in the child between clone and exec, in the parent's memory and on a
// stack inside the parent's frame: only async-signal-safe calls, nothing allocated, and no
// sanitizer bookkeeping in shadow memory that the parent's own frames would later trip over.
#define QUORVEL_CHILD_SIDE __attribute__((no_sanitize("address", "undefined")))

// Puts fd on target, like posix_spawn's dup2 action: a descriptor already in place only loses
// its close-on-exec flag.
QUORVEL_CHILD_SIDE bool placeDescriptor(int fd, int target)
{
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// Makes the child the program, as posix_spawn with a new session, default signal handling, an
// empty signal mask, standard input on the null device and the given output descriptors would;
// returns only when that failed, with the reason in errno.
QUORVEL_CHILD_SIDE void becomeProgram(const ChildSide &child)
{
    // The parent's handlers must not run here, where they would act on its memory, nor its
    // ignored signals stay ignored in the program: every disposition goes back to its default.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    if (::setsid() < 0)
        return;
    const int nullFd = ::open(nullDevice, O_RDONLY);
    if (nullFd < 0)
        return;
    if (nullFd != STDIN_FILENO &&
        (::dup2(nullFd, STDIN_FILENO) != STDIN_FILENO || ::close(nullFd) != 0))
        return;
    if (!placeDescriptor(child.outFd, STDOUT_FILENO) ||
        !placeDescriptor(child.errFd, STDERR_FILENO))
        return;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(child.path, child.argv, child.envp);
}

QUORVEL_CHILD_SIDE int launchChild(void *argument)
{
    auto *child = static_cast<ChildSide *>(argument);
    becomeProgram(*child);
    child->error = errno;
    ::_exit(launchFailureStatus);
}

#undef QUORVEL_CHILD_SIDE

} // namespace

LaunchedProgram launchProgram(ProgramLaunch &launch)
{
    std::vector<char *> argv = pointersTo(launch.arguments);
    ChildSide child{argv.front(), argv.data(), launch.environment->envp(), launch.outFd,
                    launch.errFd};

    // What posix_spawn does, without its cost per program: the child borrows the parent's memory
    // until exec (CLONE_VM | CLONE_VFORK, the calling thread waits meanwhile), runs on a stack
    // inside this frame instead of one mapped and unmapped for it, and its process descriptor
    // comes with the clone. All signals stay blocked until the child has reset their handlers,
    // so that none of this process's handlers can run in the child.
    alignas(std::max_align_t) std::array<char, childStackSize> stack;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    int pidfd = -1;
    const pid_t pid = ::clone(launchChild, stack.data() + stack.size(),
                              CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &child, &pidfd);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        return {.error = cloneError};
    if (child.error != 0) {
        ::waitpid(pid, nullptr, 0);
        ::close(pidfd);
        return {.error = child.error};
    }
    return {.pid = pid, .pidfd = pidfd};
}

} // namespace Quorvel
