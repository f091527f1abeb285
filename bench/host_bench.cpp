// Measures the host as devices see it, over loopback, with the host in a process of its own:
//  1. the median time from sending trigger_action for the shell button "true" to receiving its
//     action_result, next to the median of a bare fork and exec of "/bin/zsh -lc true", and
//     their ratio (goal: at most 1.2);
//  2. the median time for one state change to reach 50 connected devices (goal: under 20 ms);
//  3. the host's resident memory when idle with the sample deck (goal: under 40 MiB);
//  4. how long the host's event loop keeps a device's request waiting while 200 status checks
//     fall due at once, every second: a device presses an action the deck lacks every 10 ms and
//     times the refusal (goal: none over 50 ms), beside the same host with no checks (the link's
//     own floor) and, when named, the same deck served by the build to compare.
// Usage: host_bench [runs] [host_bench of the build to compare]
// (host_bench --serve is the host itself: it serves QUORVEL_DECK, or the sample deck, with the
// code in QUORVEL_TOKEN from a temporary data folder and prints "port N" once it listens.)

#include "BenchHost.h"
#include "BenchDeck.h"
#include "BenchSupport.h"
#include "FakeServiceNetwork.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;
using namespace std::chrono_literals;

namespace {

// Presses timed for the medians.
constexpr int defaultRuns = 200;
// Devices that receive every state change in the fan-out.
constexpr int fanOutDevices = 50;
// Devices that connect at once, well below the host's limit of connections waiting to pair.
constexpr int pairingBatch = HostServer::maxWaitingToPair / 2;
// State changes timed for the fan-out median.
constexpr int fanOutChanges = 50;
// Time the host gets after it listens before its memory is read: its first polls have run.
constexpr auto settleTime = 3s;
// The check-heavy deck: this many status checks, all due together every second.
constexpr int dueChecks = 200;
constexpr double checkInterval = 1.0;
// A device's requests during the checks: one every so often, for so long.
constexpr auto probeSpacing = 10ms;
constexpr auto probeTime = 10s;
// The longest a request may wait on the host's event loop.
constexpr double holdGoalMs = 50.0;
const QString absentID = QStringLiteral("absent");

Message press(int number)
{
    return Message(Message::TriggerAction{QString::number(number), buttonID, std::nullopt});
}

bool writeBenchDeck(const QString &path)
{
    Control button;
    button.id = buttonID;
    button.title = QStringLiteral("True");
    button.action = Action{Action::Kind::shell, QStringLiteral("true"), std::nullopt, std::nullopt,
                           std::nullopt};
    const std::optional<QByteArray> bytes =
        WireCodec::prettyEncoder(true).encode(Deck{QStringLiteral("Bench"), {button}});
    QFile file(path);
    return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size();
}

// A deck of readouts that each start a shell to read "1".
bool writeCheckDeck(const QString &path, int checks)
{
    const Deck deck = deckOfChecks(checks, ControlType::metric, StatusCheck::Kind::shellOutput,
                                   QStringLiteral("echo 1"), checkInterval);
    const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(deck);
    QFile file(path);
    return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size();
}

struct Waits {
    double median = 0;
    double p99 = 0;
    double longest = 0;
    int overGoal = 0;
    int probes = 0;
};

// Times a device's refused presses against a host serving deckPath from program.
std::optional<Waits> measureWaits(const QString &program, const QString &deckPath,
                                  const PairingToken &code)
{
    HostProcess host(deckPath, code, program);
    const std::optional<quint16> port = host.port();
    if (!port)
        return std::nullopt;
    Device device(*port, code);
    if (!spinUntil([&] { return device.paired; }))
        return std::nullopt;
    std::vector<qint64> waits;
    QElapsedTimer running, wait;
    running.start();
    for (int i = 0; std::chrono::nanoseconds(running.nsecsElapsed()) < probeTime; ++i) {
        const int before = device.errors;
        wait.start();
        device.send(Message(Message::TriggerAction{QString::number(i), absentID, std::nullopt}));
        if (!spinUntil([&] { return device.errors > before; }))
            return std::nullopt;
        waits.push_back(wait.nsecsElapsed());
        // The next request goes when the next one is due, not at once: the device asks at a
        // steady pace, as a remote does, and the host's checks run between.
        const auto rest = probeSpacing - std::chrono::nanoseconds(wait.nsecsElapsed());
        if (rest > 0ns)
            std::this_thread::sleep_for(rest);
    }
    std::sort(waits.begin(), waits.end());
    Waits result;
    result.probes = int(waits.size());
    result.median = double(waits[waits.size() / 2]) / nanosecondsPerMillisecond;
    result.p99 = double(waits[waits.size() * 99 / 100]) / nanosecondsPerMillisecond;
    result.longest = double(waits.back()) / nanosecondsPerMillisecond;
    result.overGoal = int(std::count_if(waits.cbegin(), waits.cend(), [](qint64 ns) {
        return double(ns) / nanosecondsPerMillisecond > holdGoalMs;
    }));
    return result;
}

void printWaits(const char *what, const Waits &waits, bool withGoal)
{
    std::printf("  %-34s median %6.2f ms, p99 %7.2f ms, longest %7.2f ms, over %.0f ms: %d of %d",
                what, waits.median, waits.p99, waits.longest, holdGoalMs, waits.overGoal,
                waits.probes);
    if (withGoal)
        std::printf(" (goal: longest <= %.0f ms) %s", holdGoalMs,
                    waits.longest <= holdGoalMs ? "met" : "MISSED");
    std::printf("\n");
}

int measureChecks(const PairingToken &code, const QString &baseline)
{
    QTemporaryDir folder;
    const QString checksPath = folder.filePath(QStringLiteral("checks.json"));
    const QString floorPath = folder.filePath(QStringLiteral("floor.json"));
    if (!writeCheckDeck(checksPath, dueChecks) || !writeCheckDeck(floorPath, 0)) {
        std::fprintf(stderr, "host_bench: cannot write the check decks\n");
        return 1;
    }
    std::printf(
        "a device's request every %lld ms for %lld s, %d checks due at once every %.0f s:\n",
        static_cast<long long>(probeSpacing.count()), static_cast<long long>(probeTime.count()),
        dueChecks, checkInterval);
    const QString self = QCoreApplication::applicationFilePath();
    const std::optional<Waits> floor = measureWaits(self, floorPath, code);
    const std::optional<Waits> ours = measureWaits(self, checksPath, code);
    const std::optional<Waits> before =
        baseline.isEmpty() ? std::nullopt : measureWaits(baseline, checksPath, code);
    if (!floor || !ours || (!baseline.isEmpty() && !before)) {
        std::fprintf(stderr, "host_bench: a request went unanswered\n");
        return 1;
    }
    printWaits("no checks (the link's floor):", *floor, false);
    printWaits("200 checks:", *ours, true);
    if (before)
        printWaits("200 checks, the build compared:", *before, true);
    return 0;
}

int measure(int runs, const QString &baseline)
{
    const PairingToken code = PairingToken::generate();

    {
        HostProcess idle(std::nullopt, code);
        if (!idle.port()) {
            std::fprintf(stderr, "host_bench: the host with the sample deck did not listen\n");
            return 1;
        }
        spinUntil([timer = QDeadlineTimer(settleTime)] { return timer.hasExpired(); });
        std::printf("idle resident memory with the sample deck: %.1f MiB (goal < 40 MiB)\n",
                    idle.residentMiB());
    }

    QTemporaryDir folder;
    const QString deckPath = folder.filePath(QStringLiteral("deck.json"));
    if (!writeBenchDeck(deckPath)) {
        std::fprintf(stderr, "host_bench: cannot write the bench deck\n");
        return 1;
    }
    HostProcess host(deckPath, code);
    const std::optional<quint16> port = host.port();
    if (!port) {
        std::fprintf(stderr, "host_bench: the host did not listen\n");
        return 1;
    }

    std::vector<std::unique_ptr<Device>> devices;
    devices.push_back(std::make_unique<Device>(*port, code));
    Device &presser = *devices.front();
    if (!spinUntil([&] { return presser.paired; })) {
        std::fprintf(stderr, "host_bench: the device did not pair\n");
        return 1;
    }
    std::vector<qint64> pressTimes, bareTimes;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        const int before = presser.results;
        timer.start();
        presser.send(press(i));
        if (!spinUntil([&] { return presser.results > before; })) {
            std::fprintf(stderr, "host_bench: no action_result\n");
            return 1;
        }
        pressTimes.push_back(timer.nsecsElapsed());
        bareTimes.push_back(bareForkExec());
    }
    const double pressMs = median(pressTimes);
    const double bareMs = median(bareTimes);
    std::printf("trigger-to-result \"true\": median %.3f ms; bare fork-exec of /bin/zsh -lc true: "
                "median %.3f ms; ratio %.3f (goal <= 1.2)\n",
                pressMs, bareMs, pressMs / bareMs);

    // A few at a time: the host lets only so many connections wait to pair at once.
    while (int(devices.size()) < fanOutDevices) {
        for (int i = 0; i < pairingBatch && int(devices.size()) < fanOutDevices; ++i) {
            devices.push_back(std::make_unique<Device>(*port, code));
        }
        if (!spinUntil([&] {
                return std::all_of(devices.cbegin(), devices.cend(),
                                   [](const auto &device) { return device->paired; });
            })) {
            std::fprintf(stderr, "host_bench: not every device paired\n");
            return 1;
        }
    }
    std::vector<qint64> fanOutTimes;
    for (int i = 0; i < fanOutChanges; ++i) {
        const int results = presser.results;
        std::vector<int> before;
        for (const auto &device : devices) {
            before.push_back(device->busyMarks);
        }
        timer.start();
        presser.send(press(runs + i));
        // The busy mark is the state change: it goes to every device before the run starts.
        const bool reached = spinUntil([&] {
            for (size_t d = 0; d < devices.size(); ++d) {
                if (devices[d]->busyMarks == before[d]) {
                    return false;
                }
            }
            return true;
        });
        fanOutTimes.push_back(timer.nsecsElapsed());
        if (!reached || !spinUntil([&] { return presser.results > results; })) {
            std::fprintf(stderr, "host_bench: a state change did not reach every device\n");
            return 1;
        }
    }
    std::printf("state change to %d devices: median %.3f ms over %d changes (goal < 20 ms)\n",
                fanOutDevices, median(fanOutTimes), fanOutChanges);
    devices.clear();
    return measureChecks(code, baseline);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Log lines are not what is measured; writing them would be.
    QLoggingCategory::setFilterRules(QStringLiteral("Quorvel.*.debug=false\nQuorvel.*.info=false"));
    if (app.arguments().value(1) == serveFlag) {
        return serve();
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns;
    return measure(runs, app.arguments().value(2));
}
