// Measures the remote under a hostile paired host: the remote is the real program (its menu
// window, its list of actions for scripts, its offer to other apps) in a process of its own, the
// host is in this one, both inside private sandboxes (a network namespace with its own
// avahi-daemon, a D-Bus session with its own keyring). Each program given is measured in turn,
// in one run, under two floods:
//  1. state updates of 12,000 ids in no deck, new in every message, each sent as soon as less
//     than a message waits for the remote in the host's queue;
//  2. a deck at the message limit, a slightly different one every 5 s;
// with, for each, the program's resident memory before and at most during the flood (goal: it
// grows by at most 50 MB) and the longest hold of its event loop (goal: never over 100 ms),
// measured as the longest answer to a D-Bus call that the program's main thread answers
// (introspecting its actions object), made every 20 ms from a thread of its own, each timed from
// its sending to its answer. Its baseline is the same measure for as long with the host quiet,
// just before the flood. This process, the program and the session bus run at the highest
// priority, so that other work on the machine adds as little as it can to the answers.
// Usage: remote_attack_bench [seconds per flood = 60] [states|decks] [label=program ...]
//        (as root, from a Release build; both floods by default; this build's program by
//        default, as "this build")

#include "BenchSupport.h"
#include "TestHost.h"

#include "Platform/Discovery/ServiceDiscovery.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;
using namespace std::chrono_literals;

namespace {

constexpr int defaultSeconds = 60;
constexpr int highestPriority = -20;
constexpr int idsPerMessage = 12000;
constexpr auto deckInterval = 5s;
constexpr auto probeInterval = 20ms;
// A flood that takes the program past this is stopped early: the figure has been made.
constexpr double safetyGrowthMB = 1500;
constexpr double goalGrowthMB = 50;
constexpr double goalHoldMs = 100;
constexpr double bytesPerMB = 1e6;
// Time the program gets after it showed the deck, before its memory is read.
constexpr auto settleTime = 3s;

// Megabytes, as the goal counts them.
double residentMB(qint64 pid)
{
    return residentMiB(pid) * kibPerMib * kibPerMib / bytesPerMB;
}

Deck deckOf(int actions)
{
    Deck deck{QStringLiteral("Flood"), {}};
    for (int index = 0; index < actions; ++index) {
        Control control;
        control.id = QStringLiteral("c%1").arg(index);
        control.title = QStringLiteral("Action %1").arg(index);
        control.type = ControlType(index % 3);
        control.icon = QStringLiteral("bolt");
        deck.controls.push_back(control);
    }
    return deck;
}

qsizetype messageSize(const Deck &deck)
{
    return WireCodec::encode(Message(deck))->size();
}

// The most actions one message carries, about 11,000; `round` changes the first title.
Deck deckAtTheLimit(int round)
{
    static const Deck largest = [] {
        // Each action takes about as many bytes as the last thousand did.
        constexpr int sample = 1000;
        const qsizetype one = messageSize(deckOf(sample)), two = messageSize(deckOf(2 * sample));
        const qsizetype room = LinkParameters::maxMessageSize - 2 * sample - two;
        int actions = 2 * sample + int(room * sample / (two - one));
        while (messageSize(deckOf(actions)) > LinkParameters::maxMessageSize - sample)
            actions -= sample / 10;
        return deckOf(actions);
    }();
    Deck deck = largest;
    deck.controls.front().title = QStringLiteral("Round %1").arg(round);
    return deck;
}

// Calls the program over the bus from a thread of its own and keeps the longest answer.
class Probe {
public:
    Probe()
        : m_thread([this] {
              QDBusConnection bus = QDBusConnection::sessionBus();
              while (!m_stop) {
                  QDBusMessage call = QDBusMessage::createMethodCall(
                      QStringLiteral("com.vantrel.quorvel"),
                      QStringLiteral("/com/vantrel/quorvel/Actions"),
                      QStringLiteral("org.freedesktop.DBus.Introspectable"),
                      QStringLiteral("Introspect"));
                  QElapsedTimer timer;
                  timer.start();
                  const QDBusMessage answer = bus.call(call, QDBus::Block, 120000);
                  const qint64 ms = timer.elapsed();
                  if (answer.type() == QDBusMessage::ReplyMessage) {
                      m_longest = std::max<qint64>(m_longest, ms);
                      ++m_answers;
                      if (ms > goalHoldMs)
                          ++m_over;
                  } else {
                      ++m_failed;
                  }
                  std::this_thread::sleep_for(probeInterval);
              }
          })
    {}
    ~Probe()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 longest() const { return m_longest; }
    int answers() const { return m_answers; }
    int over() const { return m_over; }
    int failed() const { return m_failed; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_longest = 0;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_over = 0;
    std::atomic<int> m_failed = 0;
    std::thread m_thread;
};

// The program in a home of its own, as a remote only.
class Program {
public:
    explicit Program(const QString &binary)
    {
        QSettings settings(m_home.filePath(QStringLiteral(".config/Quorvel/Quorvel.ini")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Quorvel.role.remote"), true);
        settings.setValue(QStringLiteral("Quorvel.role.hosting"), false);
        settings.setValue(QStringLiteral("Quorvel.onboarded"), true);
        settings.sync();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("log")));
        m_process.start(binary, {});
    }
    ~Program()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(int(std::chrono::milliseconds(stepLimit).count())))
            m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

struct Figures {
    double before = 0;
    double peak = 0;
    // The longest answer while the host is quiet, for as long as the flood: what the machine
    // and the bus add to any answer.
    qint64 quietHold = 0;
    int quietProbes = 0;
    int quietOver = 0;
    qint64 longestHold = 0;
    int probes = 0;
    int probesOver = 0;
    int probesFailed = 0;
    qint64 messages = 0;
    int links = 0;
    std::optional<int> stoppedAt;
};

enum class Flood { states, decks };

// One program under one flood from a host of its own.
std::optional<Figures> measure(const QString &binary, Flood kind, std::chrono::seconds length)
{
    static int hostNumber = 0;
    const PairingToken code = PairingToken::generate();
    ClientTest::TestHost host(
        code, kind == Flood::decks ? deckAtTheLimit(0) : ClientTest::sampleDeck(),
        QStringLiteral("Hostile %1").arg(++hostNumber), &systemServiceDiscovery());
    if (!host.start())
        return std::nullopt;
    bool saved = false;
    QObject context;
    KeychainTokenStore().save(code, host.hostID(), QStringLiteral("remote_attack_bench's host"),
                              &context, [&saved](const KeychainTokenStore::SaveResult &result) {
                                  saved = result.place !=
                                          KeychainTokenStore::SaveResult::Place::nowhere;
                              });
    if (!spinUntil([&saved] { return saved; }))
        return std::nullopt;

    Program program(binary);
    if (!spinUntil([&] { return !host.authenticated.isEmpty(); }))
        return std::nullopt;
    spinUntil([] { return false; }, settleTime);
    Figures figures;
    figures.before = residentMB(program.pid());
    figures.peak = figures.before;
    {
        Probe quiet;
        spinUntil([] { return false; }, length);
        figures.quietHold = quiet.longest();
        figures.quietProbes = quiet.answers();
        figures.quietOver = quiet.over();
    }

    Probe probe;
    QElapsedTimer clock;
    clock.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { figures.peak = std::max(figures.peak, residentMB(program.pid())); });
    sampler.start(100ms);
    QTimer pump;
    qint64 round = 0;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (host.authenticated.isEmpty())
            return;
        const QUuid client = host.authenticated.front();
        if (kind == Flood::states) {
            if (host.server()->queuedBytes(client).value_or(0) >= LinkParameters::maxMessageSize)
                return;
            std::vector<ControlState> states;
            states.reserve(idsPerMessage);
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int index = 0; index < idsPerMessage; ++index)
                states.push_back(ControlState{QStringLiteral("g%1-%2").arg(round).arg(index), true,
                                              std::nullopt, false, now});
            host.broadcast(Message(Message::StateUpdate{states}));
            ++round;
        } else if (clock.elapsed() >= round * std::chrono::milliseconds(deckInterval).count()) {
            host.broadcast(Message(deckAtTheLimit(int(++round))));
        }
    });
    pump.start(kind == Flood::states ? 1ms : 50ms);
    spinUntil(
        [&] {
            if (figures.peak - figures.before > safetyGrowthMB) {
                figures.stoppedAt = int(clock.elapsed() / 1000);
                return true;
            }
            return clock.elapsed() >= std::chrono::milliseconds(length).count();
        },
        length + stepLimit);
    pump.stop();
    sampler.stop();
    figures.longestHold = probe.longest();
    figures.probes = probe.answers();
    figures.probesOver = probe.over();
    figures.probesFailed = probe.failed();
    figures.messages = round;
    figures.links = host.connectionCount;
    return figures;
}

void printRow(const char *what, const std::vector<QString> &cells, const char *goal = "")
{
    std::printf("  %-38s", what);
    for (const QString &cell : cells)
        std::printf(" %22s", qPrintable(cell));
    std::printf("   %s\n", goal);
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int status = reenterSandboxes(QUORVEL_SOURCE_DIR, "remote_attack_bench", argc, argv))
        return status;
    // The machine may be busy with other work: this process, the programs it starts and the
    // session bus run first, so that an answer's wait is the program's own.
    ::setpriority(PRIO_PROCESS, 0, highestPriority);
    QCoreApplication app(argc, argv);
    if (const uint bus = QDBusConnection::sessionBus()
                             .interface()
                             ->servicePid(QStringLiteral("org.freedesktop.DBus"))
                             .value())
        ::setpriority(PRIO_PROCESS, id_t(bus), highestPriority);
    // Log lines are not what is measured; writing them would be.
    QLoggingCategory::setFilterRules(QStringLiteral("Quorvel.*.debug=false\nQuorvel.*.info=false"));
    const std::chrono::seconds length(argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultSeconds);
    std::vector<std::pair<QString, QString>> programs;
    std::vector<Flood> floods{Flood::states, Flood::decks};
    for (int i = 2; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        if (given == QLatin1String("states") || given == QLatin1String("decks")) {
            floods = {given == QLatin1String("states") ? Flood::states : Flood::decks};
            continue;
        }
        const qsizetype split = given.indexOf(u'=');
        programs.emplace_back(given.left(split), given.mid(split + 1));
    }
    if (programs.empty())
        programs.emplace_back(QStringLiteral("this build"), QStringLiteral(QUORVEL_PROGRAM));

    std::printf("remote_attack_bench: %lld s per flood, %d ids per state update, a deck every "
                "%lld s\n",
                static_cast<long long>(length.count()), idsPerMessage,
                static_cast<long long>(deckInterval.count()));
    std::vector<QString> labels;
    for (const auto &[label, binary] : programs)
        labels.push_back(label);
    for (const Flood kind : floods) {
        std::vector<Figures> all;
        for (const auto &[label, binary] : programs) {
            const std::optional<Figures> figures = measure(binary, kind, length);
            if (!figures) {
                std::fprintf(stderr, "remote_attack_bench: %s did not connect to the host\n",
                             qPrintable(label));
                return 1;
            }
            all.push_back(*figures);
        }
        std::printf("%s\n", kind == Flood::states ? "flood of state updates of unknown ids"
                                                  : "a deck at the message limit every 5 s");
        printRow("", labels);
        auto row = [&](const char *what, const std::function<QString(const Figures &)> &cell,
                       const char *goal = "") {
            std::vector<QString> cells;
            for (const Figures &figures : all)
                cells.push_back(cell(figures));
            printRow(what, cells, goal);
        };
        row("resident memory before",
            [](const Figures &f) { return QStringLiteral("%1 MB").arg(f.before, 0, 'f', 1); });
        row(
            "grew by at most",
            [](const Figures &f) {
                QString text = QStringLiteral("%1 MB").arg(f.peak - f.before, 0, 'f', 1);
                if (f.stoppedAt)
                    text += QStringLiteral(" (stopped at %1 s)").arg(*f.stoppedAt);
                return text;
            },
            "goal <= 50 MB");
        row("longest answer, the host quiet",
            [](const Figures &f) { return QStringLiteral("%1 ms").arg(f.quietHold); });
        row("  answers / over 100 ms, quiet", [](const Figures &f) {
            return QStringLiteral("%1 / %2").arg(f.quietProbes).arg(f.quietOver);
        });
        row(
            "longest hold of the event loop",
            [](const Figures &f) { return QStringLiteral("%1 ms").arg(f.longestHold); },
            "goal <= 100 ms");
        row("bus calls answered / over 100 ms", [](const Figures &f) {
            return QStringLiteral("%1 / %2").arg(f.probes).arg(f.probesOver);
        });
        row("bus calls unanswered",
            [](const Figures &f) { return QString::number(f.probesFailed); });
        row("messages sent / links opened", [](const Figures &f) {
            return QStringLiteral("%1 / %2").arg(f.messages).arg(f.links);
        });
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool met = all[i].peak - all[i].before <= goalGrowthMB &&
                             double(all[i].longestHold) <= goalHoldMs && !all[i].stoppedAt;
            std::printf("  %s: %s\n", qPrintable(labels[i]), met ? "goals met" : "goals MISSED");
        }
        std::fflush(stdout);
    }
    return 0;
}
