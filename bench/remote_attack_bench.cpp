// Measures the remote against a hostile paired host and hostile local programs: the remote is the
// real program (its menu window, its list of actions for scripts, its offer to other apps) in a
// process and a home of its own, the host is in this one, speaking the link by hand (RawHost), and
// the local programs are this one's calls and signals on the session bus; everything inside
// private sandboxes (a network namespace with its own avahi-daemon, a D-Bus session with its own
// keyring).
//
// It walks the one table of kinds (tests/QuorvelClientUI/RemoteFloods.h): every message kind a
// host sends, by its type on the wire, and every local entry (links, bus calls, app-control
// notifications), each in three shapes: at its size limit and new in every message, the smallest
// message up to 10,000 a second, and nested 100,000 levels deep; then all of them mixed. Each
// flood runs against a program started for it, after the same time with the host quiet: the
// figures of the quiet time stand beside the flood's. Goals, for every flood:
//  - the longest hold of the program's event loop at most 100 ms, measured as the longest answer
//    to a D-Bus call that its main thread answers (ActionsByIds of no id), made every
//    20 ms from a thread of its own, each timed from its sending to its answer; beside it ("bus
//    ms") the longest Peer.Ping of the same time, which the program's D-Bus library answers
//    without its main thread: the part of each answer that is the bus's (the daemon and the
//    program's reading of what was queued before the call), not the program's loop;
//  - its resident memory at most 50 MB above what it was before the flood;
//  - no file written for a flood of messages that change nothing the program keeps (the
//    smallest message again and again, nested ones, results nobody waits for), and for the
//    others at most one write of each file a second (counted as files put in place in its
//    config and data folders).
// This process, the program and the session bus run at the highest priority, so that other work
// on the machine adds as little as it can to the answers.
//
// Usage: remote_attack_bench [seconds per flood = 60] [quiet seconds = 10] [only=NAME ...]
//                            [label=program ...]
//        (as root, from a Release build; NAME a row's name as printed, "mixed", a shape:
//        "limit", "rapid", "nested", or a row in one shape: "link/rapid"; this build's program by
//        default, as "this build").
//        BENCH_LOG_LINES=N prints the last N lines of each program's log after its figures (by
//        default the last 12, and only when it linked again or was not linked at the end).

#include "BenchSupport.h"
#include "FileWrites.h"
#include "RawHost.h"
#include "RemoteFloods.h"

#include "Platform/Discovery/ServiceDiscovery.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Link/LinkParameters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;
using namespace Quorvel::ClientTest;
using namespace std::chrono_literals;

namespace {

constexpr int defaultSeconds = 60;
constexpr int defaultQuietSeconds = 10;
constexpr int highestPriority = -20;
constexpr auto probeInterval = 20ms;
// A flood that takes the program past this is stopped early: the figure has been made.
constexpr double safetyGrowthMB = 1500;
constexpr double goalGrowthMB = 50;
constexpr qint64 goalHoldMs = 100;
constexpr double bytesPerMB = 1e6;
// Time the program gets after it showed the deck, before its memory is read.
constexpr auto settleTime = 3s;
// The most messages a second of a rapid flood, and how much of them may wait for the remote.
constexpr int rapidRate = 10000;
constexpr qint64 rapidWaiting = 256 * 1024;
// Calls of one local flood that wait for their answers at once.
constexpr int callsInFlight = 64;
// The longest a local flood sends at a turn of this process's loop: signals wait for no answer,
// so a flood behind its rate would send on without end and leave the host unserved (it stopped
// answering the remote's liveness checks, and the remote rightly took it as gone).
constexpr auto pumpTurn = 5ms;
// Signals a second of local floods that have no answer to wait for, by shape.
constexpr int limitSignalsPerSecond = 20;
constexpr int nestedSignalsPerSecond = 60;
// D-Bus takes at most 64 levels of containers in one message; a few are the call's own.
constexpr int busNestingLevels = 60;
constexpr qint64 busLimitText = 1024 * 1024;

const QString appName = QStringLiteral("com.vantrel.quorvel");

// Megabytes, as the goal counts them.
double residentMB(qint64 pid)
{
    return residentMiB(pid) * kibPerMib * kibPerMib / bytesPerMB;
}

// Calls the program over the bus from a thread of its own and keeps the longest answer. By
// default the call is one its main thread answers: ActionsByIds of no id, a slot of the actions
// object, which Qt's D-Bus thread hands to the object's thread and the event loop answers at
// once (Introspect, used before, is answered by that D-Bus thread itself from the object tree,
// so it never waited for the loop: the program's main thread held 8 s showed as 352 ms).
// `Probe::transport()` calls Peer.Ping, which the D-Bus library also answers without the event
// loop: the wait of the bus itself (the daemon and the program's reading), which the main
// thread's answer includes.
class Probe {
public:
    Probe(QString interface = QStringLiteral("com.vantrel.quorvel.Actions"),
          QString member = QStringLiteral("ActionsByIds"))
        : m_thread([this, interface, member] {
              // The ping on a connection of its own, so that neither waits for the other.
              const bool own = member == QLatin1String("Ping");
              QDBusConnection bus =
                  own ? QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                      QStringLiteral("ping-probe"))
                      : QDBusConnection::sessionBus();
              while (!m_stop) {
                  QDBusMessage call = QDBusMessage::createMethodCall(
                      appName, QStringLiteral("/com/vantrel/quorvel/Actions"), interface, member);
                  if (member == QLatin1String("ActionsByIds"))
                      call << QStringList();
                  QElapsedTimer timer;
                  timer.start();
                  const QDBusMessage answer = bus.call(call, QDBus::Block, 120000);
                  const qint64 ms = timer.elapsed();
                  // A refusal while the bus is behind with the program's answers is the
                  // loop's answer too, and counted apart.
                  const bool refused =
                      answer.type() == QDBusMessage::ErrorMessage &&
                      answer.errorName() ==
                          QLatin1String("org.freedesktop.DBus.Error.LimitsExceeded");
                  if (answer.type() == QDBusMessage::ReplyMessage || refused) {
                      m_longest = std::max<qint64>(m_longest, ms);
                      ++m_answers;
                      if (ms > goalHoldMs)
                          ++m_over;
                      if (refused)
                          ++m_refused;
                  } else {
                      ++m_failed;
                  }
                  std::this_thread::sleep_for(probeInterval);
              }
              if (own)
                  QDBusConnection::disconnectFromBus(bus.name());
          })
    {}
    static std::unique_ptr<Probe> transport()
    {
        return std::make_unique<Probe>(QStringLiteral("org.freedesktop.DBus.Peer"),
                                       QStringLiteral("Ping"));
    }
    ~Probe()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 longest() const { return m_longest; }
    int answers() const { return m_answers; }
    int over() const { return m_over; }
    int failed() const { return m_failed; }
    int refused() const { return m_refused; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_longest = 0;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_over = 0;
    std::atomic<int> m_failed = 0;
    std::atomic<int> m_refused = 0;
    std::thread m_thread;
};

// The program in a home of its own, as a remote only, whose one host is `hostID`: a host of an
// earlier flood, still in the mDNS daemon's cache, is never chosen in its place.
class Program {
public:
    Program(const QString &binary, const QString &hostID)
    {
        QDir(m_home.path()).mkpath(configFolder());
        QDir(m_home.path()).mkpath(dataFolder());
        QSettings settings(configFolder() + QStringLiteral("/Quorvel.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Quorvel.role.remote"), true);
        settings.setValue(QStringLiteral("Quorvel.role.hosting"), false);
        settings.setValue(QStringLiteral("Quorvel.onboarded"), true);
        settings.setValue(QStringLiteral("Quorvel.preferredHost"), hostID);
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
    QString configFolder() const { return m_home.filePath(QStringLiteral(".config/Quorvel")); }
    QString dataFolder() const { return m_home.filePath(QStringLiteral(".local/share/Quorvel")); }
    // The last lines the program logged.
    QString logTail() const
    {
        QFile log(m_home.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return QString();
        const QList<QByteArray> lines = log.readAll().split('\n');
        const qsizetype shown = qEnvironmentVariableIntValue("BENCH_LOG_LINES") ?: 12;
        return QString::fromUtf8(
            lines.mid(std::max<qsizetype>(0, lines.size() - shown)).join('\n'));
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

// One flood of the table: a row in a shape, or every row mixed.
struct Flood {
    std::optional<Floods::Row> row;
    Floods::Shape shape = Floods::Shape::rapid;

    QString name() const
    {
        return row ? Floods::rowName(*row) + QStringLiteral(", ") + Floods::shapeName(shape)
                   : QStringLiteral("mixed");
    }
    // Whether the program may write a file for it.
    bool changesNothingOnDisk() const
    {
        if (!row)
            return false;
        if (row->localEntry)
            return true;
        return Floods::changesNothingOnDisk(*row->hostKind, shape);
    }
};

// Sends a host's messages of one kind and shape, as fast as the remote takes them (rapid ones at
// most 10,000 a second).
class HostPump {
public:
    HostPump(RawHost &host, Message::Kind kind, Floods::Shape shape)
        : m_host(host), m_kind(kind), m_shape(shape)
    {
        if (shape != Floods::Shape::atTheLimit)
            m_same = Floods::hostMessage(kind, shape, 0);
        m_clock.start();
    }

    // Sends what the link takes now; returns the messages sent.
    qint64 pump()
    {
        if (!m_host.isPaired())
            return 0;
        qint64 sent = 0;
        if (m_shape == Floods::Shape::rapid) {
            const qint64 due = m_clock.elapsed() * rapidRate / 1000;
            while (m_sent < due && m_host.bytesWaiting() < rapidWaiting && send(m_same))
                ++sent;
            return sent;
        }
        while (m_host.bytesWaiting() < LinkParameters::maxMessageSize) {
            const QString text = m_shape == Floods::Shape::atTheLimit
                                     ? Floods::hostMessage(m_kind, m_shape, m_sent)
                                     : m_same;
            if (!send(text))
                break;
            ++sent;
        }
        return sent;
    }

private:
    bool send(const QString &text)
    {
        if (!m_host.sendText(text))
            return false;
        ++m_sent;
        return true;
    }

    RawHost &m_host;
    Message::Kind m_kind;
    Floods::Shape m_shape;
    QString m_same;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
};

// Sends a local entry's calls or signals on a bus connection of its own.
class LocalPump {
public:
    LocalPump(Floods::LocalEntry entry, Floods::Shape shape, const QString &connectionName)
        : m_entry(entry), m_shape(shape),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        m_clock.start();
    }
    ~LocalPump() { QDBusConnection::disconnectFromBus(m_bus.name()); }

    qint64 pump()
    {
        const qint64 elapsed = m_clock.elapsed();
        const qint64 due = elapsed *
                           (m_shape == Floods::Shape::rapid        ? rapidRate
                            : m_shape == Floods::Shape::atTheLimit ? limitSignalsPerSecond
                                                                   : nestedSignalsPerSecond) /
                           1000;
        const int inFlight = m_shape == Floods::Shape::rapid ? 4 * callsInFlight : callsInFlight;
        qint64 sent = 0;
        QElapsedTimer turn;
        turn.start();
        while (m_sent < due && (isSignal() || *m_waiting < inFlight) &&
               turn.elapsed() < std::chrono::milliseconds(pumpTurn).count()) {
            const QDBusMessage message = next();
            if (isSignal()) {
                m_bus.send(message);
            } else {
                ++*m_waiting;
                auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 120000));
                QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                                 [waiting = m_waiting](QDBusPendingCallWatcher *done) {
                                     --*waiting;
                                     done->deleteLater();
                                 });
            }
            ++m_sent;
            ++sent;
        }
        return sent;
    }

private:
    bool isSignal() const { return m_entry == Floods::LocalEntry::appControl; }

    // A variant in a variant, `levels` deep, around a text.
    static QVariant nestedVariant(int levels)
    {
        QVariant value = QStringLiteral("deep");
        for (int level = 0; level < levels; ++level)
            value = QVariant::fromValue(QDBusVariant(value));
        return value;
    }

    QDBusMessage next() const
    {
        const QString bigText = QStringLiteral("%1 ").arg(m_sent) + QString(busLimitText, u'x');
        switch (m_entry) {
        case Floods::LocalEntry::link: {
            QDBusMessage call = QDBusMessage::createMethodCall(
                appName, QStringLiteral("/com/vantrel/quorvel"),
                QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
            QVariantMap platformData;
            if (m_shape == Floods::Shape::nested)
                platformData.insert(QStringLiteral("nest"), nestedVariant(busNestingLevels));
            const QString link = m_shape == Floods::Shape::atTheLimit
                                     ? QStringLiteral("quorvel://run/") + bigText
                                     : QStringLiteral("quorvel://run/c0");
            call << QStringList{link} << platformData;
            return call;
        }
        case Floods::LocalEntry::busCall: {
            const QString path = QStringLiteral("/com/vantrel/quorvel/Actions");
            const QString interface = QStringLiteral("com.vantrel.quorvel.Actions");
            if (m_shape == Floods::Shape::rapid)
                return QDBusMessage::createMethodCall(appName, path, interface,
                                                      QStringLiteral("ListActions"));
            QDBusMessage call = QDBusMessage::createMethodCall(appName, path, interface,
                                                               QStringLiteral("SearchActions"));
            if (m_shape == Floods::Shape::atTheLimit)
                call << bigText;
            else
                call << nestedVariant(busNestingLevels);
            return call;
        }
        case Floods::LocalEntry::appControl: {
            const QString path = QStringLiteral("/dev/knobwire");
            const QString interface = QStringLiteral("dev.knobwire");
            if (m_shape == Floods::Shape::rapid)
                return QDBusMessage::createSignal(path, interface, QStringLiteral("query"));
            QDBusMessage announce =
                QDBusMessage::createSignal(path, interface, QStringLiteral("announce"));
            announce << (m_shape == Floods::Shape::atTheLimit
                             ? QStringLiteral("{\"app\":\"%1\"}").arg(bigText)
                             : Floods::nestedInside(QStringLiteral("{\"app\":\"x\"}"),
                                                    Floods::nestingLevels));
            return announce;
        }
        }
        return QDBusMessage();
    }

    Floods::LocalEntry m_entry;
    Floods::Shape m_shape;
    QDBusConnection m_bus;
    qint64 m_sent = 0;
    std::shared_ptr<int> m_waiting = std::make_shared<int>(0);
    QElapsedTimer m_clock;
};

struct Figures {
    double before = 0;
    double peak = 0;
    qint64 quietHold = 0;
    int quietProbes = 0;
    int quietOver = 0;
    double quietGrowth = 0;
    int quietWrites = 0;
    qint64 longestHold = 0;
    // The longest Peer.Ping of the same time: the bus's share of the hold.
    qint64 longestPing = 0;
    int probes = 0;
    int probesOver = 0;
    int probesFailed = 0;
    int probesRefused = 0;
    qint64 messages = 0;
    double seconds = 0;
    int links = 0;
    int writes = 0;
    int mostWritesOfAFile = 0;
    QString written;
    bool paired = true;
    std::optional<int> stoppedAt;
    // The program's last log lines when it linked again, which tell why the link ended.
    QString logTail;
};

bool writesMet(const Flood &flood, const Figures &figures)
{
    if (flood.changesNothingOnDisk())
        return figures.writes == 0;
    return figures.mostWritesOfAFile <= int(figures.seconds) + 1;
}

bool met(const Flood &flood, const Figures &figures)
{
    return figures.peak - figures.before <= goalGrowthMB && figures.longestHold <= goalHoldMs &&
           !figures.stoppedAt && writesMet(flood, figures) && figures.paired;
}

// One program under one flood from a host of its own.
std::variant<Figures, QString> measure(const QString &binary, const Flood &flood,
                                       std::chrono::seconds length, std::chrono::seconds quiet)
{
    static int hostNumber = 0;
    const PairingToken code = PairingToken::generate();
    RawHost host(code, QStringLiteral("Hostile %1-%2").arg(::getpid()).arg(++hostNumber),
                 &systemServiceDiscovery());
    host.greeting = {Message(Floods::greetingInfo()), Message(Floods::greetingDeck()),
                     Message(Message::StateUpdate{Floods::greetingStates()})};
    if (!host.start())
        return QStringLiteral("the host could not listen");
    bool saved = false;
    QObject context;
    KeychainTokenStore().save(code, host.hostID(), QStringLiteral("remote_attack_bench's host"),
                              &context, [&saved](const KeychainTokenStore::SaveResult &result) {
                                  saved = result.place !=
                                          KeychainTokenStore::SaveResult::Place::nowhere;
                              });
    if (!spinUntil([&saved] { return saved; }))
        return QStringLiteral("the host's code could not be saved");

    Program program(binary, host.hostID());
    if (!spinUntil([&] { return host.isPaired(); }))
        return QStringLiteral("the program did not pair with the host; its log ends:\n") +
               program.logTail();
    spinUntil([] { return false; }, settleTime);
    FileWrites writes({program.configFolder(), program.dataFolder()});
    Figures figures;
    const double quietBefore = residentMB(program.pid());
    {
        Probe probe;
        spinUntil([] { return false; }, quiet);
        figures.quietHold = probe.longest();
        figures.quietProbes = probe.answers();
        figures.quietOver = probe.over();
    }
    figures.before = residentMB(program.pid());
    figures.quietGrowth = figures.before - quietBefore;
    writes.take();
    figures.quietWrites = writes.total();
    figures.peak = figures.before;
    writes.reset();
    const int linksBefore = host.links();

    std::vector<std::unique_ptr<HostPump>> hostPumps;
    std::vector<std::unique_ptr<LocalPump>> localPumps;
    int pumpNumber = 0;
    const auto addPumps = [&](const Floods::Row &row, Floods::Shape shape) {
        if (row.hostKind)
            hostPumps.push_back(std::make_unique<HostPump>(host, *row.hostKind, shape));
        else
            localPumps.push_back(std::make_unique<LocalPump>(
                *row.localEntry, shape, QStringLiteral("flood-%1").arg(++pumpNumber)));
    };
    if (flood.row) {
        addPumps(*flood.row, flood.shape);
    } else {
        for (const Floods::Row &row : Floods::table())
            for (const Floods::Shape shape : Floods::allShapes)
                addPumps(row, shape);
    }

    Probe probe;
    const std::unique_ptr<Probe> ping = Probe::transport();
    QElapsedTimer clock;
    clock.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { figures.peak = std::max(figures.peak, residentMB(program.pid())); });
    sampler.start(100ms);
    QTimer pump;
    std::size_t turn = 0;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        // Mixed: one pump after the other, a few messages each, so every kind keeps coming.
        if (!hostPumps.empty()) {
            if (flood.row) {
                figures.messages += hostPumps.front()->pump();
            } else {
                for (std::size_t tried = 0; tried < hostPumps.size(); ++tried) {
                    const qint64 sent = hostPumps[turn++ % hostPumps.size()]->pump();
                    figures.messages += sent;
                    if (sent > 0)
                        break;
                }
            }
        }
        for (const auto &local : localPumps)
            figures.messages += local->pump();
    });
    pump.start(1ms);
    spinUntil(
        [&] {
            if (figures.peak - figures.before > safetyGrowthMB || !program.isRunning()) {
                figures.stoppedAt = int(clock.elapsed() / 1000);
                return true;
            }
            return clock.elapsed() >= std::chrono::milliseconds(length).count();
        },
        length + stepLimit);
    pump.stop();
    sampler.stop();
    figures.seconds = double(clock.elapsed()) / 1000;
    // The remote is still linked once what was sent has been taken in.
    figures.paired = spinUntil([&] { return host.isPaired(); }, 10s);
    figures.longestHold = probe.longest();
    figures.longestPing = ping->longest();
    figures.probes = probe.answers();
    figures.probesOver = probe.over();
    figures.probesFailed = probe.failed();
    figures.probesRefused = probe.refused();
    figures.links = host.links() - linksBefore;
    writes.take();
    figures.writes = writes.total();
    figures.mostWritesOfAFile = writes.most();
    figures.written = writes.summary();
    if (figures.links > 0 || !figures.paired || qEnvironmentVariableIsSet("BENCH_LOG_LINES"))
        figures.logTail = program.logTail();
    return figures;
}

void printHeader()
{
    std::printf("%-34s %-12s %9s %16s %18s %9s %12s %22s %6s  %s\n", "flood", "program", "sent/s",
                "memory MB", "longest hold ms", "bus ms", "over 100 ms", "files written", "links",
                "verdict");
    std::printf("%-34s %-12s %9s %16s %18s %9s %12s %22s %6s\n", "", "", "", "(quiet) flood",
                "(quiet) flood", "(ping)", "(quiet) flood", "(quiet) flood [goal]", "");
}

void printFigures(const Flood &flood, const QString &label, const Figures &figures)
{
    const QString memory = QStringLiteral("(%1) %2")
                               .arg(figures.quietGrowth, 0, 'f', 1)
                               .arg(figures.peak - figures.before, 0, 'f', 1);
    const QString hold = QStringLiteral("(%1) %2").arg(figures.quietHold).arg(figures.longestHold);
    const QString over = QStringLiteral("(%1) %2/%3")
                             .arg(figures.quietOver)
                             .arg(figures.probesOver)
                             .arg(figures.probes);
    const QString writes =
        QStringLiteral("(%1) %2 [%3]")
            .arg(figures.quietWrites)
            .arg(figures.writes)
            .arg(flood.changesNothingOnDisk()
                     ? QStringLiteral("0")
                     : QStringLiteral("<=%1/file").arg(int(figures.seconds) + 1));
    QString verdict = met(flood, figures) ? QStringLiteral("met") : QStringLiteral("MISSED");
    if (figures.stoppedAt)
        verdict += QStringLiteral(" (stopped at %1 s)").arg(*figures.stoppedAt);
    if (!figures.paired)
        verdict += QStringLiteral(" (not linked at the end)");
    if (figures.probesFailed)
        verdict += QStringLiteral(" (%1 calls unanswered)").arg(figures.probesFailed);
    if (figures.probesRefused)
        verdict += QStringLiteral(" (%1 calls refused, the bus behind)").arg(figures.probesRefused);
    std::printf("%-34s %-12s %9.0f %16s %18s %9lld %12s %22s %6d  %s\n", qPrintable(flood.name()),
                qPrintable(label), double(figures.messages) / std::max(figures.seconds, 0.001),
                qPrintable(memory), qPrintable(hold), static_cast<long long>(figures.longestPing),
                qPrintable(over), qPrintable(writes), figures.links, qPrintable(verdict));
    if (!figures.written.isEmpty())
        std::printf("%-34s %-12s   written: %s\n", "", "", qPrintable(figures.written));
    if (!figures.logTail.isEmpty())
        std::printf("%-34s %-12s   its log ends:\n%s\n", "", "", qPrintable(figures.logTail));
    std::fflush(stdout);
}

bool chosen(const Flood &flood, const QStringList &only)
{
    if (only.isEmpty())
        return true;
    for (const QString &name : only) {
        if (!flood.row && name == QLatin1String("mixed"))
            return true;
        if (!flood.row)
            continue;
        // "NAME/SHAPE" chooses one row in one shape.
        const qsizetype slash = name.indexOf(u'/');
        const QString rowPart = slash < 0 ? name : name.left(slash);
        const QString shapePart = slash < 0 ? QString() : name.mid(slash + 1);
        const auto isShape = [&flood](const QString &shape) {
            return (shape == QLatin1String("limit") && flood.shape == Floods::Shape::atTheLimit) ||
                   (shape == QLatin1String("rapid") && flood.shape == Floods::Shape::rapid) ||
                   (shape == QLatin1String("nested") && flood.shape == Floods::Shape::nested);
        };
        if (slash >= 0) {
            if (rowPart == Floods::rowName(*flood.row) && isShape(shapePart))
                return true;
            continue;
        }
        if (name == Floods::rowName(*flood.row) || isShape(name))
            return true;
    }
    return false;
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
    std::vector<int> numbers;
    QStringList only;
    std::vector<std::pair<QString, QString>> programs;
    for (int i = 1; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        bool isNumber = false;
        const int number = given.toInt(&isNumber);
        if (isNumber) {
            numbers.push_back(std::max(1, number));
        } else if (given.startsWith(QLatin1String("only="))) {
            only.append(given.mid(5));
        } else {
            const qsizetype split = given.indexOf(u'=');
            programs.emplace_back(given.left(split), given.mid(split + 1));
        }
    }
    const std::chrono::seconds length(numbers.size() > 0 ? numbers[0] : defaultSeconds);
    const std::chrono::seconds quiet(numbers.size() > 1 ? numbers[1] : defaultQuietSeconds);
    if (programs.empty())
        programs.emplace_back(QStringLiteral("this build"), QStringLiteral(QUORVEL_PROGRAM));

    std::vector<Flood> floods;
    for (const Floods::Row &row : Floods::table())
        for (const Floods::Shape shape : Floods::allShapes)
            floods.push_back(Flood{row, shape});
    floods.push_back(Flood{std::nullopt, Floods::Shape::rapid});

    std::printf("remote_attack_bench: %lld s per flood after %lld s quiet; goals: longest hold "
                "<= %lld ms, memory growth <= %.0f MB, files written: none for a flood that "
                "changes nothing, else at most one a second per file\n",
                static_cast<long long>(length.count()), static_cast<long long>(quiet.count()),
                static_cast<long long>(goalHoldMs), goalGrowthMB);
    printHeader();
    int missed = 0;
    int failed = 0;
    for (const Flood &flood : floods) {
        if (!chosen(flood, only))
            continue;
        for (const auto &[label, binary] : programs) {
            const auto result = measure(binary, flood, length, quiet);
            if (const auto *reason = std::get_if<QString>(&result)) {
                std::printf("%-34s %-12s   FAILED: %s\n", qPrintable(flood.name()),
                            qPrintable(label), qPrintable(*reason));
                std::fflush(stdout);
                ++failed;
                continue;
            }
            const Figures &figures = std::get<Figures>(result);
            printFigures(flood, label, figures);
            if (!met(flood, figures))
                ++missed;
        }
    }
    std::printf("remote_attack_bench: %d floods missed a goal, %d could not be measured\n", missed,
                failed);
    return failed == 0 ? 0 : 1;
}
