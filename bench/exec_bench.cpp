// Measures what running actions and polling status checks costs beyond the programs themselves,
// each figure beside its floor measured in the same run:
//  1. the median time of SystemExecutor::run for the shell action "true", beside the same program
//     started bare the way the host starts a program (the same clone, its outputs read to their
//     end, its exit collected; BenchSpawn.h) in a small loop (goal: at most 1.10 times the floor);
//  2. the same for a shell_exit_code status check of "true";
//  3. the CPU time the state monitor spends per minute polling 100 checks of "true" every 5 s,
//     against the CPU time of the checks' own processes (goal: under 5 %). Beside it, at the same
//     time, a helper process does for the same checks exactly what the monitor does, bare: each
//     check starts the same program the same way, reads its outputs, reaps it and falls due again
//     an interval after it ended. Its CPU time is the floor of that work.
// Named, the exec_bench of the build to compare runs first with the same runs and window, and
// its figures are printed beside these.
// Usage: exec_bench [runs] [monitor seconds] [exec_bench of the build to compare]

#include "BenchDeck.h"
#include "BenchSpawn.h"
#include "BenchSupport.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;

namespace {

// Runs of each kind for the medians.
constexpr int defaultRuns = 200;
// How long the monitor is watched; its figures are scaled to one minute.
constexpr int defaultMonitorSeconds = 60;
constexpr int monitoredChecks = 100;
constexpr double pollInterval = 5.0;
constexpr double secondsPerMinute = 60.0;
constexpr double microsecondsPerSecond = 1e6;
// The bare poller's checks first fall due half an interval after the monitor's, so that the two
// bursts of a hundred programs do not compete for the processors.
constexpr auto barePhase = std::chrono::milliseconds(2500);
// The host's goal for a program's start against the same start done bare.
constexpr double startGoalTimes = 1.10;
constexpr double monitorGoalPercent = 5.0;
constexpr double percent = 100.0;
// How often the end of the window looks whether the monitor's last checks have been reaped.
constexpr auto settleStep = std::chrono::milliseconds(10);

const char *const barePollerFlag = "--bare-poller";

// User and system time of this process (RUSAGE_SELF, every thread of it) or of its children
// reaped so far (RUSAGE_CHILDREN).
double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &time) {
        return double(time.tv_sec) + double(time.tv_usec) / microsecondsPerSecond;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU time a poller spent in a window, and its programs' (counted once reaped).
struct WindowCpu {
    double own = 0;
    double children = 0;
};

// The one-minute load average, the machine's load the figures were taken under.
double loadAverage()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

// The floor of a program start: the same program started and collected bare.
const char *const floorName = "bare clone-vfork run, zsh -lc true";

void printStart(const char *what, const std::vector<qint64> &ours, const std::vector<qint64> &bare,
                std::optional<double> before)
{
    const double oursMs = median(ours);
    const double bareMs = median(bare);
    printFigure({what, oursMs, "ms", floorName, bareMs, before, "<= 1.10x floor",
                 oursMs <= startGoalTimes * bareMs});
}

QCoro::Task<> compareRuns(SystemExecutor &executor, int runs, const QByteArray &compared)
{
    Action action;
    action.type = Action::Kind::shell;
    action.target = QStringLiteral("true");
    StatusCheck check{StatusCheck::Kind::shellExitCode, QStringLiteral("true"), std::nullopt,
                      std::nullopt};

    std::vector<qint64> actionTimes, checkTimes, bareTimes;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        co_await executor.run(action);
        actionTimes.push_back(timer.nsecsElapsed());
        timer.start();
        co_await executor.status(check);
        checkTimes.push_back(timer.nsecsElapsed());
        bareTimes.push_back(bareRun(zsh, "true"));
    }
    std::printf("exec_bench: program starts, medians of %d\n", runs);
    printStart("action \"true\" run", actionTimes, bareTimes,
               figureIn(compared, "action \"true\":"));
    printStart("status check \"true\"", checkTimes, bareTimes,
               figureIn(compared, "status check \"true\":"));
}

// The helper process: what the state monitor does for its checks, with nothing around it. Each
// check starts the same program the way the host does, reads its outputs to their end, reaps it,
// and falls due again an interval after it ended, as each of the monitor's pollers does; all of
// them first fall due together. Prints its own CPU time and its programs' over the window.
int barePoller(int seconds)
{
    using Clock = std::chrono::steady_clock;
    char *arguments[] = {const_cast<char *>(zsh), const_cast<char *>("-lc"),
                         const_cast<char *>("true"), nullptr};
    struct Check {
        Clock::time_point due;
        std::optional<BareChild> child;
    };
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pollInterval));
    std::this_thread::sleep_for(barePhase);
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<Check> checks(monitoredChecks, Check{Clock::now(), std::nullopt});
    std::vector<pollfd> watched;
    std::vector<Check *> owners;
    for (;;) {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> nextDue;
        for (Check &check : checks) {
            if (!check.child && now < end && check.due <= now) {
                check.child = spawnBare(zsh, arguments);
                if (!check.child)
                    check.due = now + interval;
            }
            if (!check.child && check.due < end)
                nextDue = std::min(nextDue.value_or(check.due), check.due);
        }
        watched.clear();
        owners.clear();
        for (Check &check : checks) {
            if (!check.child)
                continue;
            for (const int fd : {check.child->out, check.child->err, check.child->pidfd}) {
                if (fd >= 0) {
                    watched.push_back({fd, POLLIN, 0});
                    owners.push_back(&check);
                }
            }
        }
        if (watched.empty() && (now >= end || !nextDue))
            break;
        const int wait = nextDue
                             ? int(std::chrono::ceil<std::chrono::milliseconds>(
                                       std::max(*nextDue - Clock::now(), Clock::duration::zero()))
                                       .count())
                             : -1;
        if (::poll(watched.data(), watched.size(), wait) <= 0)
            continue;
        for (size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            BareChild &child = *owners[i]->child;
            if (watched[i].fd == child.pidfd)
                reapBare(child);
            else if (watched[i].fd == child.out)
                readSome(child.out);
            else if (watched[i].fd == child.err)
                readSome(child.err);
        }
        for (Check &check : checks) {
            if (check.child && bareDone(*check.child)) {
                check.child.reset();
                check.due = Clock::now() + interval;
            }
        }
    }
    std::printf("%.6f %.6f\n", cpuSeconds(RUSAGE_SELF) - selfBefore,
                cpuSeconds(RUSAGE_CHILDREN) - childrenBefore);
    return 0;
}

// Starts this program again as the bare poller; its figures come through the returned pipe.
pid_t startBarePoller(int seconds, int *output)
{
    std::array<int, 2> fds{};
    if (::pipe(fds.data()) != 0)
        return 0;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray window = QByteArray::number(seconds);
    char *arguments[] = {const_cast<char *>(self.constData()), const_cast<char *>(barePollerFlag),
                         const_cast<char *>(window.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.constData(), &actions, nullptr, arguments, environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    *output = fds[0];
    return pid;
}

// Reads the bare poller's figures, then reaps it: only after the monitor's own were taken, since
// reaping adds the helper and its programs to this process's children.
WindowCpu finishBarePoller(pid_t pid, int output)
{
    WindowCpu cpu;
    if (FILE *stream = ::fdopen(output, "r")) {
        if (std::fscanf(stream, "%lf %lf", &cpu.own, &cpu.children) != 2)
            cpu = {};
        std::fclose(stream);
    }
    ::waitpid(pid, nullptr, 0);
    return cpu;
}

// Whether this process still has a child other than the bare poller: a check still running or not
// yet reaped. Each thread's children are listed apart, and the programs are started by the
// starter's thread.
bool hasChecksInFlight(pid_t barePoller)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(threads.cbegin(), threads.cend(), [&](const QString &thread) {
        QFile file(tasks.filePath(thread + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> children = file.readAll().simplified().split(' ');
        return std::any_of(children.cbegin(), children.cend(), [barePoller](const QByteArray &pid) {
            return !pid.isEmpty() && pid.toInt() != barePoller;
        });
    });
}

// The monitor's figures beside the bare poller's and the build compared's.
void printWindows(const WindowCpu &ours, const WindowCpu &bare, const QByteArray &compared,
                  double scale)
{
    printFigure({"state monitor's own CPU", ours.own * scale, "s/min", "bare poller's own CPU",
                 bare.own * scale, figureIn(compared, "state monitor"), "", true});
    const double oursShare = percent * ours.own / ours.children;
    const double bareShare = percent * bare.own / bare.children;
    printFigure({"  as a share of its checks' processes", oursShare, "%",
                 "bare poller's, of its checks' processes", bareShare,
                 figureIn(compared, "monitor: own"), "< 5 %", oursShare < monitorGoalPercent});
    printFigure({"  checks' processes (the programs themselves)", ours.children * scale, "s/min",
                 "the bare poller's checks", bare.children * scale,
                 figureIn(compared, "state monitor", "checks' processes"), "", true});
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], barePollerFlag) == 0)
        return barePoller(std::max(1, std::atoi(argv[2])));

    QCoreApplication app(argc, argv);
    // Debug lines are not kept in normal use; printing one per run would be measured instead.
    QLoggingCategory::setFilterRules(QStringLiteral("Quorvel.*.debug=false"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns;
    const int monitorSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultMonitorSeconds;
    const QByteArray compared =
        argc > 3 ? runCompared(QString::fromLocal8Bit(argv[3]),
                               {QString::number(runs), QString::number(monitorSeconds)})
                 : QByteArray();

    SystemExecutor executor;
    QCoro::waitFor(compareRuns(executor, runs, compared));

    const double loadBefore = loadAverage();
    int bareOutput = -1;
    const pid_t bare = startBarePoller(monitorSeconds, &bareOutput);
    StateMonitor monitor(&executor,
                         deckOfChecks(monitoredChecks, ControlType::toggle,
                                      StatusCheck::Kind::shellExitCode, QStringLiteral("true"),
                                      pollInterval),
                         pollInterval);
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    monitor.startPolling([](const QList<ControlState> &) {});

    QTimer settle;
    QObject::connect(&settle, &QTimer::timeout, &app, [&] {
        // Checks started before the end are counted whole: their programs' time only reaches
        // RUSAGE_CHILDREN once they are reaped.
        if (hasChecksInFlight(bare))
            return;
        settle.stop();
        const WindowCpu ours{cpuSeconds(RUSAGE_SELF) - selfBefore,
                             cpuSeconds(RUSAGE_CHILDREN) - childrenBefore};
        const WindowCpu baseline = finishBarePoller(bare, bareOutput);
        std::printf("exec_bench: %d checks of \"true\" every %.0f s for %d s, load average "
                    "%.2f -> %.2f\n",
                    monitoredChecks, pollInterval, monitorSeconds, loadBefore, loadAverage());
        printWindows(ours, baseline, compared, secondsPerMinute / monitorSeconds);
        app.quit();
    });
    QTimer::singleShot(std::chrono::seconds(monitorSeconds), Qt::PreciseTimer, &app, [&] {
        monitor.stop();
        settle.start(settleStep);
    });
    return app.exec();
}
