// Measures the host as devices see it, over loopback, with the host in a process of its own, each
// figure beside its floor and, when named, the same figure of the build to compare (its
// host_bench serves as its host):
//  1. the host's resident memory when idle with the sample deck, beside the same host serving an
//     empty deck (goal: under 40 MiB);
//  2. the median time from sending trigger_action for the shell button "true" to receiving its
//     action_result, beside the same program started bare the way the host starts a program
//     (BenchSpawn.h) in this process (goal: at most 1.2 times the floor); the two hosts take
//     turns;
//  3. the median time for one state change to reach 50 connected devices (goal: under 20 ms);
//  4. how long the host's event loop keeps a device's request waiting while 200 status checks
//     fall due at once, every second: a device presses an action the deck lacks every 10 ms and
//     times the refusal (goal: none over 50 ms), beside the same host with no checks (the link's
//     own floor) and, when named, the same deck served by the build to compare.
// Usage: host_bench [runs] [host_bench of the build to compare]
// (host_bench --serve is the host itself: it serves QUORVEL_DECK, or the sample deck, with the
// code in QUORVEL_TOKEN from a temporary data folder and prints "port N" once it listens.)

#include "BenchDeck.h"
#include "BenchHost.h"
#include "BenchSpawn.h"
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
#include <optional>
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
// A press's result against the same program started bare; a state change's reach to every device.
constexpr double pressGoalTimes = 1.2;
constexpr double fanOutGoalMs = 20.0;
constexpr double memoryGoalMib = 40.0;
const QString absentID = QStringLiteral("absent");

Message pressMessage(int number)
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

// A host of program serving the bench deck, with one paired device to press its button.
struct PressedHost {
    PressedHost(const QString &deckPath, const PairingToken &code, const QString &program)
        : host(deckPath, code, program)
    {
        if (const std::optional<quint16> listening = host.port()) {
            port = *listening;
            devices.push_back(std::make_unique<Device>(port, code));
        }
    }
    bool paired()
    {
        return !devices.empty() && spinUntil([this] { return devices.front()->paired; });
    }
    // Nanoseconds from a press to its result; -1 when none came.
    qint64 press(int number)
    {
        Device &presser = *devices.front();
        const int before = presser.results;
        QElapsedTimer timer;
        timer.start();
        presser.send(pressMessage(number));
        if (!spinUntil([&] { return presser.results > before; }))
            return -1;
        return timer.nsecsElapsed();
    }

    HostProcess host;
    quint16 port = 0;
    std::vector<std::unique_ptr<Device>> devices;
};

// The median time for one state change to reach every one of fanOutDevices devices; none when
// they did not pair or a change did not reach them all.
std::optional<double> fanOut(PressedHost &target, const PairingToken &code, int firstPress)
{
    std::vector<std::unique_ptr<Device>> &devices = target.devices;
    Device &presser = *devices.front();
    // A few at a time: the host lets only so many connections wait to pair at once.
    while (int(devices.size()) < fanOutDevices) {
        for (int i = 0; i < pairingBatch && int(devices.size()) < fanOutDevices; ++i)
            devices.push_back(std::make_unique<Device>(target.port, code));
        if (!spinUntil([&] {
                return std::all_of(devices.cbegin(), devices.cend(),
                                   [](const auto &device) { return device->paired; });
            }))
            return std::nullopt;
    }
    std::vector<qint64> fanOutTimes;
    QElapsedTimer timer;
    for (int i = 0; i < fanOutChanges; ++i) {
        const int results = presser.results;
        std::vector<int> before;
        for (const auto &device : devices)
            before.push_back(device->busyMarks);
        timer.start();
        presser.send(pressMessage(firstPress + i));
        // The busy mark is the state change: it goes to every device before the run starts.
        const bool reached = spinUntil([&] {
            for (size_t d = 0; d < devices.size(); ++d) {
                if (devices[d]->busyMarks == before[d])
                    return false;
            }
            return true;
        });
        fanOutTimes.push_back(timer.nsecsElapsed());
        if (!reached || !spinUntil([&] { return presser.results > results; }))
            return std::nullopt;
    }
    devices.resize(1);
    return median(fanOutTimes);
}

// The host's resident memory once its first polls have run; none when it did not listen.
std::optional<double> idleMemory(const std::optional<QString> &deckPath, const PairingToken &code,
                                 const QString &program)
{
    HostProcess idle(deckPath, code, program);
    if (!idle.port())
        return std::nullopt;
    spinUntil([timer = QDeadlineTimer(settleTime)] { return timer.hasExpired(); });
    return idle.residentMiB();
}

int fail(const char *what)
{
    std::fprintf(stderr, "host_bench: %s\n", what);
    return 1;
}

int measure(int runs, const QString &baseline)
{
    const PairingToken code = PairingToken::generate();
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir folder;
    const QString deckPath = folder.filePath(QStringLiteral("deck.json"));
    const QString emptyPath = folder.filePath(QStringLiteral("empty.json"));
    if (!writeBenchDeck(deckPath) || !writeCheckDeck(emptyPath, 0))
        return fail("cannot write the bench decks");

    const std::optional<double> memory = idleMemory(std::nullopt, code, self);
    const std::optional<double> emptyMemory = idleMemory(emptyPath, code, self);
    const std::optional<double> memoryBefore =
        baseline.isEmpty() ? std::nullopt : idleMemory(std::nullopt, code, baseline);
    if (!memory || !emptyMemory)
        return fail("the host did not listen");
    printFigure({"idle resident memory, the sample deck", *memory, "MiB",
                 "the same host serving an empty deck", *emptyMemory, memoryBefore, "< 40 MiB",
                 *memory < memoryGoalMib});

    // This build's host and the one compared take turns, each press beside a bare start of the
    // same program, so the three see the same load.
    PressedHost ours(deckPath, code, self);
    std::optional<PressedHost> before;
    if (!baseline.isEmpty())
        before.emplace(deckPath, code, baseline);
    if (!ours.paired() || (before && !before->paired()))
        return fail("a device did not pair");
    std::vector<qint64> pressTimes, bareTimes, beforeTimes;
    for (int i = 0; i < runs; ++i) {
        pressTimes.push_back(ours.press(i));
        bareTimes.push_back(bareRun(zsh, "true"));
        if (before)
            beforeTimes.push_back(before->press(i));
        if (pressTimes.back() < 0 || (before && beforeTimes.back() < 0))
            return fail("no action_result");
    }
    const double pressMs = median(pressTimes);
    const double bareMs = median(bareTimes);
    std::printf("host_bench: a device's press of the shell button \"true\", medians of %d\n", runs);
    printFigure({"trigger-to-result \"true\"", pressMs, "ms", "bare clone-vfork run, zsh -lc true",
                 bareMs, before ? std::optional<double>(median(beforeTimes)) : std::nullopt,
                 "<= 1.2x floor", pressMs <= pressGoalTimes * bareMs});

    const std::optional<double> fanOutMs = fanOut(ours, code, runs);
    const std::optional<double> fanOutBefore = before ? fanOut(*before, code, runs) : std::nullopt;
    if (!fanOutMs || (before && !fanOutBefore))
        return fail("a state change did not reach every device");
    printFigure({"state change to 50 devices", *fanOutMs, "ms", "", 0, fanOutBefore, "< 20 ms",
                 *fanOutMs < fanOutGoalMs});
    before.reset();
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
