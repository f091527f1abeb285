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
//     the same states put into a plain table (goal: within 100 ms).
// Medians of the runs given. The host is not started: no device, listener or check runs, so the
// figures are the work of the deck alone.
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

#include <cstdio>
#include <memory>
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
const QString benchCode = QStringLiteral("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2");

// A deck of readouts, its name telling one version from the next.
QByteArray deckFile(int count, int version)
{
    Deck deck = deckOfChecks(count, ControlType::metric, StatusCheck::Kind::shellOutput,
                             QStringLiteral("echo 1"), checkInterval);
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

// A host of count readouts in a home of its own, not started.
struct Host {
    explicit Host(int count)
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
        coordinator = std::make_unique<HostCoordinator>(options);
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
    return 0;
}
