#pragma once

// Helpers that more than one benchmark program needs, so that their figures are measured and
// summarised the same way and stay comparable.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Quorvel::Bench {

inline constexpr double nanosecondsPerMillisecond = 1e6;
// Longest wait for any one step before a benchmark gives up.
inline constexpr std::chrono::seconds stepLimit{30};
inline constexpr double kibPerMib = 1024.0;

// Runs the event loop until the condition holds; false when the step limit passed first.
inline bool spinUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds limit = stepLimit)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs this program again inside the mDNS and D-Bus sandboxes and a private HOME (the scripts
// of the source folder), unless it already is; 0 once inside, else the failure to report.
inline int reenterSandboxes(const char *sourceDir, const char *name, int argc, char *argv[])
{
    if (std::getenv("QUORVEL_MDNS_SANDBOX") && std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return 0;
    const std::string scripts = std::string(sourceDir) + "/scripts/";
    const std::string home = scripts + "test-home.sh", mdns = scripts + "sandbox-mdns.sh",
                      dbus = scripts + "sandbox-dbus.sh";
    std::vector<char *> arguments{const_cast<char *>(home.c_str()),
                                  const_cast<char *>(mdns.c_str()),
                                  const_cast<char *>(dbus.c_str())};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(home.c_str(), arguments.data());
    std::fprintf(stderr, "%s: could not enter the sandboxes\n", name);
    return 1;
}

// The shell the actions run in, and so the program the bare baseline starts.
inline const char *const zsh = "/bin/zsh";

// The median of nanosecond samples, in milliseconds.
inline double median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]) / nanosecondsPerMillisecond;
}

// A memory figure of a process as /proc/<pid>/status gives it ("VmRSS", "VmHWM"), in MiB; none
// when it can't be read.
inline std::optional<double> memoryMib(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

// The resident set of a process in MiB; 0 once it is gone.
inline double residentMiB(qint64 pid)
{
    return memoryMib(pid, "VmRSS").value_or(0);
}

// The baseline: fork, exec and wait, with nothing collected.
inline qint64 bareForkExec()
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(zsh, zsh, "-lc", "true", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return timer.nsecsElapsed();
}

} // namespace Quorvel::Bench
