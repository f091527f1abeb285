#include "QuorvelHostKit/Execution/ChildProcess.h"

#include "QuorvelHostKit/Execution/DescriptorWatcher.h"
#include "QuorvelHostKit/Execution/EnvironmentBlock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quorvel {

namespace {

EnvironmentBlock environmentBlock;

// The exit status reported for a program whose status could not be read.
constexpr int unknownExitStatus = -1;

// A program's path and arguments reach it as C strings, which end at the first NUL: the rest of
// a command would silently not run.
const QString nulInCommand = QStringLiteral("a command can't hold a NUL character");

bool holdsNul(const QString &text)
{
    return text.contains(QChar(0));
}

void closeBoth(int outFd, int errFd)
{
    ::close(outFd);
    if (errFd != outFd)
        ::close(errFd);
}

} // namespace

ChildProcess::ChildProcess(std::function<void(int exitCode)> onExited)
    : m_onExited(std::move(onExited))
{}

ChildProcess::~ChildProcess()
{
    cancelStart();
    closeDescriptor();
}

void ChildProcess::closeDescriptor()
{
    if (m_pidfd < 0)
        return;
    DescriptorWatcher::instance().unwatch(m_pidfd);
    ::close(m_pidfd);
    m_pidfd = -1;
}

bool ChildProcess::start(const QString &program, const QStringList &arguments, int outFd, int errFd,
                         std::function<void(int error)> onStarted, QString *error)
{
    if (holdsNul(program) || std::any_of(arguments.cbegin(), arguments.cend(), holdsNul)) {
        closeBoth(outFd, errFd);
        *error = nulInCommand;
        return false;
    }
    ProgramLaunch launch{{QFile::encodeName(program)}, environmentBlock.current(), outFd, errFd};
    for (const QString &argument : arguments)
        launch.arguments.append(argument.toLocal8Bit());
    m_startId = ProgramStarter::instance().start(
        std::move(launch), [this, onStarted = std::move(onStarted)](LaunchedProgram program) {
            started(program, onStarted);
        });
    if (m_startId == 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool ChildProcess::cancelStart()
{
    if (m_startId == 0 || !ProgramStarter::instance().cancel(m_startId))
        return false;
    m_startId = 0;
    return true;
}

void ChildProcess::started(LaunchedProgram program, const std::function<void(int)> &onStarted)
{
    m_startId = 0;
    if (program.error != 0) {
        onStarted(program.error);
        return;
    }
    m_pid = program.pid;
    m_pidfd = program.pidfd;
    m_running = true;
    if (!DescriptorWatcher::instance().watch(m_pidfd, [this] { reap(); })) {
        // Without a way to see it exit, the program cannot be run as a run must be.
        const int watchError = errno;
        closeDescriptor();
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_running = false;
        onStarted(watchError);
        return;
    }
    onStarted(0);
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (m_running && m_pidfd >= 0) {
        pollfd exit{m_pidfd, POLLIN, 0};
        const int ready = ::poll(&exit, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        reap();
    }
    return !m_running;
}

void ChildProcess::reap()
{
    if (!m_running)
        return;
    siginfo_t info{};
    int reaped;
    do {
        reaped = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0 && info.si_pid == 0)
        return;

    closeDescriptor();
    m_running = false;
    // For a program ended by a signal the status is that signal's number. Should anything else
    // in this process have reaped it, its status is lost: it still ended.
    m_onExited(reaped == 0 ? info.si_status : unknownExitStatus);
}

} // namespace Quorvel
