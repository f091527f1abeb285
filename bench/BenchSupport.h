#pragma once

// Helpers that more than one benchmark program needs, so that their figures are measured and
// summarised the same way and stay comparable.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cctype>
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

// How often a wait looks again at a condition that no event of this thread changes (a file
// another process writes, the step limit).
inline constexpr std::chrono::milliseconds waitLookInterval{10};

// Runs the event loop until the condition holds; false when the step limit passed first. It
// sleeps between events: processEvents() given a time drops WaitForMoreEvents and returns at once
// when nothing is pending, so a loop of it kept a core busy polling, taken from the programs
// measured beside it.
inline bool spinUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds limit = stepLimit)
{
    QDeadlineTimer deadline(limit);
    QTimer look;
    look.start(waitLookInterval);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

// One figure as every benchmark prints it: what was measured; beside it the floor, the same work
// done the cheapest way there is, measured in the same run; the same figure of the build compared
// (when one was named and it has that figure); and the goal, met or not.
struct Figure {
    std::string name;
    double value = 0;
    std::string unit = "ms";
    // What the floor is; empty for a figure that has none.
    std::string floorName;
    double floor = 0;
    std::optional<double> before;
    // Empty for a figure that only shows where the time goes.
    std::string goal;
    bool met = true;
    // Decimals shown: none for a count.
    int decimals = 2;
};

// Whether a build to compare was named: the figures then say where it lacked one.
inline bool &comparing()
{
    static bool named = false;
    return named;
}

inline void printFigure(const Figure &figure)
{
    const char *unit = figure.unit.c_str();
    std::printf("%-46s %10.*f %-5s", figure.name.c_str(), figure.decimals, figure.value, unit);
    if (figure.floorName.empty())
        std::printf(" | floor %-36s %10s      ", "-", "");
    else
        std::printf(" | floor %-36s %10.*f %-5s", figure.floorName.c_str(), figure.decimals,
                    figure.floor, unit);
    if (figure.before)
        std::printf(" | before %10.*f %-5s", figure.decimals, *figure.before, unit);
    else
        std::printf(" | before %10s      ", comparing() ? "(none)" : "-");
    if (!figure.goal.empty())
        std::printf(" | goal %-12s %s", figure.goal.c_str(), figure.met ? "met" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

// Runs the same benchmark of the build compared, with its output passed through to this one's
// standard error, and keeps what it printed; empty when it could not be run.
inline QByteArray runCompared(const QString &program, const QStringList &arguments)
{
    comparing() = true;
    std::fprintf(stderr, "running the build compared: %s %s\n", qPrintable(program),
                 qPrintable(arguments.join(u' ')));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    QByteArray output;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(1000);
        const QByteArray got = process.readAll();
        std::fwrite(got.constData(), 1, size_t(got.size()), stderr);
        output += got;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "the build compared failed; figures it printed are kept\n");
    return output;
}

// The first number after label on the first line of output that starts with it (spaces before
// either aside), or after `after` on that line when given: a figure as the build compared
// printed it.
inline std::optional<double> figureIn(const QByteArray &output, const QByteArray &label,
                                      const QByteArray &after = {})
{
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith(label.trimmed()))
            continue;
        QByteArray rest = trimmed.mid(label.trimmed().size());
        if (!after.isEmpty()) {
            const qsizetype at = rest.indexOf(after);
            if (at < 0)
                return std::nullopt;
            rest = rest.mid(at + after.size());
        }
        qsizetype start = 0;
        while (start < rest.size() && !(std::isdigit(uchar(rest[start])) ||
                                        (rest[start] == '-' && start + 1 < rest.size() &&
                                         std::isdigit(uchar(rest[start + 1])))))
            ++start;
        qsizetype end = start + 1;
        while (end < rest.size() && (std::isdigit(uchar(rest[end])) || rest[end] == '.'))
            ++end;
        bool ok = false;
        const double value = rest.mid(start, end - start).toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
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

} // namespace Quorvel::Bench
