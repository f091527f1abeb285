// Measures the host putting a large deck in force, in this process, each figure beside its floor
// and, when named, the same figure of the build to compare (its deck_bench):
//  1. an edit of the deck file of 3,500 and 7,000 readouts taken as the host takes it (the file
//     parsed, the deck put in force keeping the state of every action it still holds, the state
//     monitor given the deck, the devices sent it, the status file written), beside the same
//     file parsed alone (goal: at most 2.5 times the file parsed alone, which reads the file and
//     encodes the deck once, as its size is checked as a message; putting it in force does that,
//     encodes it again for the devices and copies it for the monitor and the message); and how
//     the work beyond parsing grows from 3,500 readouts to 7,000 (goal: at most 3 times, where
//     work that grows with the deck's size takes twice and work that grows with its square four
//     times; the parse alone grows by more than twice on this machine, its caches filling);
//  2. the states of 7,000 readouts reported one at a time, as the monitor reports them, beside
//     the same states put into a plain table (goal: within 100 ms);
//  3. the longest wait of a running host's event loop while it takes an edit of its deck file of
//     7,000 readouts that only renames the deck, timed as a call queued to the loop every 10 ms
//     from a thread of its own, from the file's write until 5 s after the deck is in force,
//     beside the same host left alone as long (goal: at most 100 ms). Its checks are real
//     programs (echo standing in for the shell, so that 7,000 of them start quickly), each run
//     once before the edit;
//  4. the same with an edit that changes every readout's check: each of the 7,000 pollers ends
//     and a new one starts and checks at once, timed until 5 s after every new check answered
//     (goal: at most 100 ms); and then that host stopped and destroyed, as turning hosting off
//     does, in one call (goal: at most 100 ms), and the longest wait of its loop from the call
//     until 5 s after, while what the host left to end (its pollers) ends in turns of the loop
//     (goal: at most 100 ms).
// Medians of the runs given. For 1 and 2 the host is not started: no device, listener or check
// runs, so the figures are the work of the deck alone.
// Usage: deck_bench [runs = 7] [deck_bench of the build to compare]

#include "BenchDeck.h"
#include "BenchSupport.h"
#include "FakeServiceNetwork.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;

namespace {

constexpr int defaultRuns = 7;
constexpr int fewerReadouts = 3500;
constexpr int readouts = 7000;
constexpr double goalMs = 100;
// Putting a deck in force beside reading its file (see above).
constexpr double goalTimesFloor = 2.5;
constexpr double goalGrowth = 3;
// Twice the work for twice the readouts.
constexpr double linearGrowth = 2;
// Long enough that no check would fall due while measured, were the host started.
constexpr double checkInterval = 3600;
// How often the loop is timed, and how long it is watched after an edit and alone.
constexpr auto probeInterval = std::chrono::milliseconds(10);
constexpr auto quietTime = std::chrono::seconds(5);
const QString benchCode = QStringLiteral("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2");

// The command of every readout's check; an edit that changes the checks asks the other one.
const QString firstCheck = QStringLiteral("echo 1");
const QString otherCheck = QStringLiteral("echo 2");

// A deck of readouts, its name telling one version from the next.
QByteArray deckFile(int count, int version, const QString &check = firstCheck)
{
    Deck deck = deckOfChecks(count, ControlType::metric, StatusCheck::Kind::shellOutput, check,
                             checkInterval);
    deck.deckName = QStringLiteral("Readouts %1").arg(version);
    return *WireCodec::prettyEncoder(true).encode(deck);
}

QList<ControlState> statesOf(const Deck &deck, int round)
{
    QList<ControlState> states;
    for (const Control &control : deck.controls)
        states.append(ControlState{control.id, std::nullopt, QString::number(round), false,
                                   QDateTime::currentDateTimeUtc()});
    return states;
}

struct Medians {
    double inForce = 0;
    double parsed = 0;
    bool kept = true;
};

// Times the event loop from a thread of its own: a call queued to it every 10 ms, each timed from
// its sending to its run, the longest kept.
class LoopProbe {
public:
    LoopProbe()
        : m_thread([this] {
              while (!m_stop) {
                  QElapsedTimer timer;
                  timer.start();
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(), [] {}, Qt::BlockingQueuedConnection);
                  m_longest = std::max<qint64>(m_longest, timer.nsecsElapsed());
                  std::this_thread::sleep_for(probeInterval);
              }
              m_done = true;
          })
    {}
    // The longest wait in milliseconds; the loop runs until the thread has ended.
    double stop()
    {
        m_stop = true;
        spinUntil([this] { return m_done.load(); });
        m_thread.join();
        return double(m_longest) / nanosecondsPerMillisecond;
    }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_done = false;
    std::atomic<qint64> m_longest = 0;
    std::thread m_thread;
};

// A host of count readouts in a home of its own, not started.
struct Host {
    explicit Host(int count, const std::optional<ExecutorTools> &tools = std::nullopt)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        const QString deckPath = home.filePath(QStringLiteral("deck.json"));
        qputenv("QUORVEL_DECK", QFile::encodeName(deckPath));
        QFile file(deckPath);
        const QByteArray bytes = deckFile(count, 0);
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        file.close();
        HostCoordinator::Options options;
        options.discovery = &network;
        options.executorTools = tools;
        coordinator = std::make_unique<HostCoordinator>(options);
    }

    // Replaces the deck file as an editor saving it does.
    bool rewrite(const QByteArray &bytes)
    {
        const QString deckPath = home.filePath(QStringLiteral("deck.json"));
        QFile file(deckPath + QStringLiteral(".new"));
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        file.close();
        return ok && std::rename(QFile::encodeName(file.fileName()).constData(),
                                 QFile::encodeName(deckPath).constData()) == 0;
    }

    QTemporaryDir home;
    bool written = false;
    Testing::FakeServiceNetwork network;
    std::unique_ptr<HostCoordinator> coordinator;
};

// Edits of a deck file of count readouts taken by a host that knows every readout's state.
Medians putInForce(int count, int runs)
{
    Host host(count);
    if (!host.written)
        return {};
    HostDeckInForce &inForce = host.coordinator->deckInForce();
    inForce.takeStates(statesOf(inForce.deck(), 0));

    int applied = 0;
    QObject::connect(&inForce, &HostDeckInForce::applied, [&applied] { ++applied; });

    std::vector<qint64> inForceTimes, parseTimes;
    Medians medians;
    for (int run = 1; run <= runs; ++run) {
        const QByteArray bytes = deckFile(count, run);
        QElapsedTimer timer;
        timer.start();
        const std::optional<Deck> parsed = DeckStore::parse(bytes);
        parseTimes.push_back(timer.nsecsElapsed());
        timer.start();
        inForce.takeFileEdit(bytes);
        // An edit may be parsed aside: it is in force once the host says so.
        if (!spinUntil([&applied, run] { return applied == run; }))
            return {};
        inForceTimes.push_back(timer.nsecsElapsed());
        medians.kept = medians.kept && parsed && inForce.deck() == *parsed &&
                       inForce.latestStates().size() == count;
    }
    medians.inForce = median(inForceTimes);
    medians.parsed = median(parseTimes);
    return medians;
}

// The states of count readouts reported one at a time, and the same put into a plain table.
std::pair<double, double> statesOneByOne(int count, int runs)
{
    Host host(count);
    if (!host.written)
        return {};
    HostDeckInForce &inForce = host.coordinator->deckInForce();

    std::vector<qint64> reported, plain;
    for (int run = 1; run <= runs; ++run) {
        const QList<ControlState> states = statesOf(inForce.deck(), run);
        QElapsedTimer timer;
        timer.start();
        for (const ControlState &state : states)
            inForce.takeStates({state});
        reported.push_back(timer.nsecsElapsed());
        QHash<QString, ControlState> table;
        timer.start();
        for (const ControlState &state : states)
            table.insert(state.id, state);
        plain.push_back(timer.nsecsElapsed());
    }
    return {median(reported), median(plain)};
}

struct Held {
    double edit = 0;
    double quiet = 0;
    // The host stopped and destroyed.
    double ended = 0;
    // The longest wait of the loop from then until 5 s after.
    double ending = 0;
    bool taken = false;
    // Why not, when not.
    const char *failed = nullptr;
};

// The longest waits of a running host's loop: left alone, and taking an edit that renames the deck
// or, with everyCheck, one that also changes every readout's check.
Held heldByAnEdit(int count, bool everyCheck)
{
    ExecutorTools tools;
    tools.zsh = QStringLiteral("/bin/echo");
    Host host(count, tools);
    if (!host.written)
        return {.failed = "the deck file was not written"};
    HostCoordinator &coordinator = *host.coordinator;
    coordinator.start();
    HostDeckInForce &inForce = coordinator.deckInForce();
    // Every readout checked once (echo's answer is its detail).
    if (!spinUntil([&inForce, count] { return inForce.latestStates().size() == count; },
                   std::chrono::minutes(5)))
        return {.failed = "not every readout was checked before the edit"};
    Held held;
    LoopProbe quiet;
    QElapsedTimer alone;
    alone.start();
    spinUntil([&alone] { return alone.elapsed() >= quietTime.count(); });
    held.quiet = quiet.stop();

    // Made before the loop is timed: encoding the file holds this thread as long as parsing it.
    const QByteArray bytes = deckFile(count, 1, everyCheck ? otherCheck : firstCheck);
    // A check of the edit answers something else than echo's answer before it (echo answers
    // with its arguments; a check that could not start on the loaded machine, with its error).
    // One whose first check failed may fail again alike: it is not waited for.
    QHash<QString, std::optional<QString>> before;
    for (const ControlState &state : inForce.latestStates()) {
        if (state.detail.value_or(QString()).endsWith(firstCheck))
            before.insert(state.id, state.detail);
    }
    const auto everyCheckAnswered = [&inForce, &before] {
        const QHash<QString, ControlState> &states = inForce.latestStates();
        return std::all_of(states.cbegin(), states.cend(), [&before](const ControlState &state) {
            const auto echoed = before.constFind(state.id);
            return echoed == before.cend() || state.detail != *echoed;
        });
    };
    LoopProbe probe;
    if (!host.rewrite(bytes))
        return {.failed = "the edit was not written"};
    const QString renamed = QStringLiteral("Readouts 1");
    held.taken = spinUntil([&inForce, &renamed] { return inForce.deck().deckName == renamed; });
    if (!held.taken)
        held.failed = "the edit was not put in force";
    else if (everyCheck && !spinUntil(everyCheckAnswered, std::chrono::minutes(5)))
        held.failed = "not every changed check answered";
    QElapsedTimer after;
    after.start();
    spinUntil([&after] { return after.elapsed() >= quietTime.count(); });
    held.edit = probe.stop();
    if (!held.failed && inForce.latestStates().size() != count)
        held.failed = "states were lost";
    held.taken = !held.failed;
    LoopProbe whileEnding;
    QElapsedTimer ending;
    ending.start();
    coordinator.stop();
    host.coordinator.reset();
    held.ended = double(ending.nsecsElapsed()) / nanosecondsPerMillisecond;
    // What the host left to end in turns of the loop (its pollers deleted, their timers closed)
    // is done by then.
    QElapsedTimer afterEnd;
    afterEnd.start();
    spinUntil([&afterEnd] { return afterEnd.elapsed() >= quietTime.count(); });
    held.ending = whileEnding.stop();
    return held;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false"));
    qputenv("QUORVEL_TOKEN", benchCode.toUtf8());
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns;
    QByteArray compared;
    if (argc > 2)
        compared = runCompared(QString::fromLocal8Bit(argv[2]), {QString::number(runs)});
    const auto before = [&compared](const QByteArray &label) -> std::optional<double> {
        if (compared.isEmpty())
            return std::nullopt;
        return figureIn(compared, label);
    };

    const Medians fewer = putInForce(fewerReadouts, runs);
    const Medians all = putInForce(readouts, runs);
    const auto [reported, plain] = statesOneByOne(readouts, runs);
    const Held held = heldByAnEdit(readouts, false);
    const Held changed = heldByAnEdit(readouts, true);
    if (!fewer.kept || !all.kept) {
        std::fprintf(stderr, "deck_bench: a deck put in force lost a state or was not the edit\n");
        return 1;
    }

    printFigure({"3,500 readouts put in force", fewer.inForce, "ms", "the deck file parsed alone",
                 fewer.parsed, before("3,500 readouts put in force"), ""});
    printFigure({"7,000 readouts put in force", all.inForce, "ms", "the deck file parsed alone",
                 all.parsed, before("7,000 readouts put in force"), "<= 2.5x floor",
                 all.inForce <= goalTimesFloor * all.parsed});
    const double growth = (all.inForce - all.parsed) / (fewer.inForce - fewer.parsed);
    printFigure({"twice the readouts: work beyond parsing", growth, "x",
                 "work that grows with the deck", linearGrowth,
                 before("twice the readouts: work beyond parsing"), "<= 3", growth <= goalGrowth});
    printFigure({"7,000 states reported one at a time", reported, "ms", "a plain table", plain,
                 before("7,000 states reported one at a time"), "<= 100 ms", reported <= goalMs});
    for (const Held *edit : {&held, &changed}) {
        if (!edit->taken) {
            std::fprintf(stderr, "deck_bench: the running host did not take the edit%s whole: %s\n",
                         edit == &changed ? " of every check" : "",
                         edit->failed ? edit->failed : "?");
            return 1;
        }
    }
    printFigure({"7,000 readouts: longest wait of a running host", held.edit, "ms",
                 "the same host left alone", held.quiet,
                 before("7,000 readouts: longest wait of a running host"), "<= 100 ms",
                 held.edit <= goalMs});
    printFigure({"7,000 readouts, every check changed: longest wait", changed.edit, "ms",
                 "the same host left alone", changed.quiet,
                 before("7,000 readouts, every check changed: longest wait"), "<= 100 ms",
                 changed.edit <= goalMs});
    printFigure({"7,000 readouts: host stopped and destroyed", changed.ended, "ms", "", 0,
                 before("7,000 readouts: host stopped and destroyed"), "<= 100 ms",
                 changed.ended <= goalMs});
    printFigure({"7,000 readouts: longest wait while the host ends", changed.ending, "ms", "", 0,
                 before("7,000 readouts: longest wait while the host ends"), "<= 100 ms",
                 changed.ending <= goalMs});
    return 0;
}
