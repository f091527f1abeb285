// The application as a user meets it, inside private sandboxes (a network namespace with its own
// avahi-daemon, a D-Bus session with its own keyring), with a real host in this process; each
// figure beside its floor measured in the same run and, when named, the same figure of the
// program of the build to compare, which takes its turn beside this one:
//   1. `quorvel` started with both roles on until its menu shows the paired host's deck, beside
//      a bare Qt program showing one window until it has painted (bare_window; goal: at most
//      500 ms);
//   2. the program's resident memory, idle, both roles on, with one remote connected to its own
//      host, beside the bare Qt program's with its window shown (goal: at most 80 MiB);
//   3. the host restarted on a new port: time until the menu shows the deck again, beside the
//      host's own time to come back plus a bare TLS-PSK connect and hello to it (goal: 3 s).
//
// Usage: app_bench [starts] [quorvel of the build to compare]   (as root, from a Release build)

#include "BenchSupport.h"

#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Quorvel;

namespace {

constexpr int defaultStarts = 5;
constexpr int bareConnects = 20;
// Beyond anything the measured steps take; a step that runs into it has failed.
constexpr int stepLimitMs = 30000;
// Time for the program to settle after its last connection before its memory is read.
constexpr int idleSettleMs = 3000;
constexpr double startGoalMs = 500;
constexpr double memoryGoalMib = 80;
constexpr double reconnectGoalMs = 3000;
const QByteArray deckShownLine = "The menu shows the deck of";
// What the bare Qt program prints once its window has painted.
const QByteArray windowShownLine = "shown";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A link that answers the host's challenge and waits for the deck: what any remote must do.
class BareRemote {
public:
    BareRemote(quint16 port, const PairingToken &code)
        : m_connection(QStringLiteral("127.0.0.1"), port, QStringLiteral("Bench"), code)
    {
        QObject::connect(&m_connection, &HostConnection::eventOccurred, &m_connection,
                         [this, code](const HostConnection::Event &event) {
                             const Message *message = std::get_if<Message>(&event);
                             if (!message)
                                 return;
                             if (const auto *challenge = message->as<Message::Challenge>()) {
                                 Message::Hello hello;
                                 hello.clientName = QStringLiteral("Bench");
                                 hello.protocolVersion = 2;
                                 hello.auth = code.proof(challenge->nonce);
                                 m_connection.send(Message(hello));
                             } else if (message->as<Deck>()) {
                                 m_hasDeck = true;
                             }
                         });
        m_connection.start();
    }
    bool waitForDeck()
    {
        return Bench::spinUntil([this] { return m_hasDeck; });
    }

private:
    HostConnection m_connection;
    bool m_hasDeck = false;
};

// A program in a home of its own (for Quorvel: its roles both on), its log read as it comes for
// the line that says it has shown what is waited for.
class Program {
public:
    Program(const QString &binary, const QByteArray &shownLine)
        : m_binary(binary), m_shownLine(shownLine)
    {
        QSettings settings(m_home.filePath(QStringLiteral(".config/Quorvel/Quorvel.ini")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Quorvel.role.remote"), true);
        settings.setValue(QStringLiteral("Quorvel.role.hosting"), true);
        settings.setValue(QStringLiteral("Quorvel.onboarded"), true);
    }
    ~Program() { stop(); }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("Quorvel.App.debug=true"));
        environment.remove(QStringLiteral("QUORVEL_TOKEN"));
        m_process.setProcessEnvironment(environment);
        m_log.clear();
        m_shown = 0;
        m_process.start(m_binary, {});
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(stepLimitMs);
    }
    // Waits until it has shown once more than it had.
    bool waitForShown()
    {
        const int wanted = m_shown + 1;
        return Bench::spinUntil([this, wanted] { return shownCount() >= wanted; });
    }
    // How often it has said it has shown, its log read so far.
    int shownCount()
    {
        m_log += m_process.readAllStandardError();
        m_shown = int(m_log.count(m_shownLine));
        return m_shown;
    }
    qint64 pid() const { return m_process.processId(); }
    QString dataFolder() const { return m_home.filePath(QStringLiteral(".local/share/Quorvel")); }

private:
    QString m_binary;
    QByteArray m_shownLine;
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_log;
    int m_shown = 0;
};

bool startHost(std::unique_ptr<HostCoordinator> &host)
{
    host = std::make_unique<HostCoordinator>();
    host->start();
    return Bench::spinUntil([&host] {
        return host->port().has_value() &&
               host->localNetwork().status() == LocalNetworkMonitor::Status::discoverable;
    });
}

int fail(const char *what)
{
    std::fprintf(stderr, "app_bench: %s\n", what);
    return 1;
}

// Milliseconds from its start until program has shown; none when it never did.
std::optional<double> timeStart(Program &program)
{
    QElapsedTimer timer;
    timer.start();
    program.start();
    if (!program.waitForShown())
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Connects one remote to the program's own host (so that it idles as a host with a remote does)
// and returns it; none when the program's own host did not come up.
std::unique_ptr<BareRemote> connectToOwnHost(const Program &program)
{
    QFile status(program.dataFolder() + u'/' + QLatin1String(HostStatusFile::fileName));
    QFile token(program.dataFolder() + QStringLiteral("/pairing-token"));
    if (!Bench::spinUntil([&] { return status.exists() && token.exists(); }) ||
        !status.open(QIODevice::ReadOnly) || !token.open(QIODevice::ReadOnly))
        return nullptr;
    const int ownPort = QJsonDocument::fromJson(status.readAll()).object().value("port").toInt();
    const std::optional<PairingToken> ownCode =
        PairingToken::parse(QString::fromUtf8(token.readAll()).trimmed());
    if (!ownPort || !ownCode)
        return nullptr;
    auto remote = std::make_unique<BareRemote>(quint16(ownPort), *ownCode);
    if (!remote->waitForDeck())
        return nullptr;
    return remote;
}

std::optional<double> medianOf(const std::vector<double> &values)
{
    return values.empty() ? std::nullopt : std::optional<double>(median(values));
}

// What a program left running shows: its memory, idle with one remote connected to its own host,
// and how long it takes to show the deck again once the host comes back on a new port.
struct Settled {
    double memoryMib = 0;
    double hostBackMs = 0;
    double reconnectMs = 0;
};

// Starts the program, lets it settle, reads its memory, restarts the host and waits for the
// program to show the deck again; stops the program. None when a step failed.
std::optional<Settled> settle(Program &program, std::unique_ptr<HostCoordinator> &host)
{
    program.start();
    if (!program.waitForShown())
        return std::nullopt;
    const std::unique_ptr<BareRemote> ownRemote = connectToOwnHost(program);
    if (!ownRemote)
        return std::nullopt;
    QTimer::singleShot(idleSettleMs, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    const std::optional<double> memory = Bench::memoryMib(program.pid(), "VmRSS");
    if (!memory)
        return std::nullopt;
    host->stop();
    host.reset();
    QElapsedTimer restart;
    restart.start();
    if (!startHost(host))
        return std::nullopt;
    const double hostBackMs = double(restart.nsecsElapsed()) / 1e6;
    if (!program.waitForShown())
        return std::nullopt;
    const double reconnectMs = double(restart.nsecsElapsed()) / 1e6;
    program.stop();
    return Settled{*memory, hostBackMs, reconnectMs};
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int status = Bench::reenterSandboxes(QUORVEL_SOURCE_DIR, "app_bench", argc, argv))
        return status;
    QCoreApplication application(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultStarts;
    const QString compared = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Bench::comparing() = !compared.isEmpty();

    const PairingToken code = PairingToken::generate();
    qputenv("QUORVEL_TOKEN", code.normalized().toUtf8());
    std::unique_ptr<HostCoordinator> host;
    if (!startHost(host))
        return fail("the host did not come up");
    bool saved = false;
    QObject context;
    KeychainTokenStore().save(
        code, host->hostID(), QStringLiteral("Quorvel: app_bench's host"), &context,
        [&saved](const KeychainTokenStore::SaveResult &result) { saved = result.saved(); });
    if (!Bench::spinUntil([&saved] { return saved; }))
        return fail("the pairing code was not saved");

    // The bare window, this program and the one compared take turns, one at a time (two copies
    // of the program share the sandbox's session bus, where the second gives way), so all see
    // the same load.
    Program bare(QStringLiteral(QUORVEL_BARE_WINDOW), windowShownLine);
    Program program(QStringLiteral(QUORVEL_PROGRAM), deckShownLine);
    std::unique_ptr<Program> before;
    if (!compared.isEmpty())
        before = std::make_unique<Program>(compared, deckShownLine);
    std::vector<double> bareTimes, startTimes, beforeTimes;
    for (int i = 0; i < starts; ++i) {
        const std::optional<double> bareMs = timeStart(bare);
        if (!bareMs)
            return fail("the bare window never showed");
        bareTimes.push_back(*bareMs);
        if (i + 1 < starts)
            bare.stop();
        const std::optional<double> startMs = timeStart(program);
        program.stop();
        if (!startMs)
            return fail("the program never showed the deck");
        startTimes.push_back(*startMs);
        if (before) {
            const std::optional<double> beforeMs = timeStart(*before);
            before->stop();
            if (beforeMs)
                beforeTimes.push_back(*beforeMs);
            else
                std::fprintf(stderr, "app_bench: the program compared never showed the deck\n");
        }
    }
    QTimer::singleShot(idleSettleMs, &application, &QCoreApplication::quit);
    application.exec();
    const std::optional<double> bareMemory = Bench::memoryMib(bare.pid(), "VmRSS");
    bare.stop();
    if (!bareMemory)
        return fail("the bare window's memory could not be read");

    const quint16 firstPort = *host->port();
    const std::optional<Settled> ours = settle(program, host);
    if (!ours)
        return fail("the program did not settle or never showed the deck again");
    const std::optional<Settled> theirs = before ? settle(*before, host) : std::nullopt;
    if (before && !theirs)
        std::fprintf(stderr, "app_bench: the program compared did not settle\n");
    std::vector<double> connects;
    for (int i = 0; i < bareConnects; ++i) {
        QElapsedTimer timer;
        timer.start();
        BareRemote remote(*host->port(), code);
        if (!remote.waitForDeck())
            return fail("the bare connection got no deck");
        connects.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double startMs = median(startTimes);
    const auto theirsOf = [&theirs](double Settled::*field) {
        return theirs ? std::optional<double>((*theirs).*field) : std::nullopt;
    };
    std::printf("app_bench: medians of %d starts; the bare Qt program shows one window\n", starts);
    Bench::printFigure({"start to deck shown", startMs, "ms", "bare Qt program, window shown",
                        median(bareTimes), medianOf(beforeTimes), "<= 500 ms",
                        startMs <= startGoalMs});
    Bench::printFigure({"idle resident memory, both roles, one remote", ours->memoryMib, "MiB",
                        "bare Qt program, window shown", *bareMemory, theirsOf(&Settled::memoryMib),
                        "<= 80 MiB", ours->memoryMib <= memoryGoalMib});
    std::printf("host restarted (port %u -> %u), back after %.0f ms; a bare connect to it takes "
                "%.1f ms (median of %d)\n",
                firstPort, *host->port(), ours->hostBackMs, median(connects), bareConnects);
    Bench::printFigure({"host restarted: deck shown again", ours->reconnectMs, "ms",
                        "host back + bare TLS-PSK connect", ours->hostBackMs + median(connects),
                        theirsOf(&Settled::reconnectMs), "<= 3000 ms",
                        ours->reconnectMs <= reconnectGoalMs});
    host->stop();
    return 0;
}
