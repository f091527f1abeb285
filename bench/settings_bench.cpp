// The program's start with a settings file of each size, side by side in one run, in a private
// home and a private D-Bus session; each file turns both roles on:
//   1. an ordinary settings file (the baseline);
//   2. one just under the size the program reads (the most a start can be made to read);
//   3. one of 100 MB, which the program keeps aside unread, and so starts from the default
//      settings, without its roles (goal: up, at its memory peak and quit no later than the
//      baseline, give or take half a second and 20 MiB).
// For each: the time until the program answers on the session bus (it owns its name), the time
// until its host listens (status.json) where the settings it read turn hosting on, the peak
// resident memory then, and the time from SIGTERM to the program's end.
//
// Usage: settings_bench [starts]   (from a Release build)

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int defaultStarts = 3;
// Beyond anything a start takes with the file kept aside; the unread file's start runs into it.
constexpr int stepLimitMs = 180000;
constexpr double timeMarginMs = 500;
constexpr double memoryMarginMib = 20;
constexpr qint64 hugeBytes = 100LL * 1000 * 1000;
// The size the program reads at most, less a line.
constexpr qint64 largestReadBytes = 16LL * 1024 * 1024 - 8192;

// Runs this program again inside the D-Bus sandbox and a private HOME, unless it already is.
int reenterSandbox(int argc, char *argv[])
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") && std::getenv("QUORVEL_SETTINGS_BENCH"))
        return 0;
    ::setenv("QUORVEL_SETTINGS_BENCH", "1", 1);
    const std::string scripts = std::string(QUORVEL_SOURCE_DIR) + "/scripts/";
    const std::string home = scripts + "test-home.sh", dbus = scripts + "sandbox-dbus.sh";
    std::vector<char *> arguments{const_cast<char *>(home.c_str()),
                                  const_cast<char *>(dbus.c_str())};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(home.c_str(), arguments.data());
    std::perror("settings_bench: could not enter the sandbox");
    return 1;
}

// The settings text of both roles on, then lines of size bytes in all.
QByteArray settingsOf(qint64 size)
{
    QByteArray text = "[General]\nQuorvel.onboarded=true\nQuorvel.role.hosting=true\n"
                      "Quorvel.role.remote=true\n";
    const QByteArray line = "knob" + QByteArray(4000, 'x') + "=1\n";
    text.reserve(size + line.size());
    for (int i = 0; text.size() < size; ++i)
        text += "k" + QByteArray::number(i) + line;
    return text;
}

struct Start {
    double upMs = 0;
    std::optional<double> listeningMs;
    double peakMib = 0;
    double quitMs = 0;
};

// One start of the program in a home of its own whose settings file holds settings; hosting
// tells whether it reads them, and so listens.
std::optional<Start> startOnce(const QByteArray &settings, bool hosting)
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config/Quorvel"));
    QDir().mkpath(config);
    QFile file(config + QStringLiteral("/Quorvel.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
        return std::nullopt;
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QUORVEL_TOKEN"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QFile status(home.filePath(QStringLiteral(".local/share/Quorvel/status.json")));

    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QString name = QStringLiteral("com.vantrel.quorvel");
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(QUORVEL_PROGRAM), {});
    Start start;
    for (;;) {
        if (timer.elapsed() > stepLimitMs || program.state() == QProcess::NotRunning)
            return std::nullopt;
        if (start.upMs == 0 && bus->isServiceRegistered(name))
            start.upMs = double(timer.nsecsElapsed()) / 1e6;
        if (hosting && status.open(QIODevice::ReadOnly)) {
            const QString listener =
                QJsonDocument::fromJson(status.readAll()).object().value("listener").toString();
            status.close();
            if (listener.startsWith(QLatin1String("listening on")))
                start.listeningMs = double(timer.nsecsElapsed()) / 1e6;
        }
        if (start.upMs > 0 && (!hosting || start.listeningMs))
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    start.peakMib = Quorvel::Bench::memoryMib(program.processId(), "VmHWM").value_or(0);
    timer.restart();
    program.terminate();
    if (!program.waitForFinished(stepLimitMs))
        return std::nullopt;
    start.quitMs = double(timer.nsecsElapsed()) / 1e6;
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int status = reenterSandbox(argc, argv))
        return status;
    QCoreApplication application(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultStarts;

    struct Case {
        const char *name;
        QByteArray settings;
        bool hosting;
        std::vector<double> up, listening, peak, quit;
    };
    std::vector<Case> cases;
    cases.push_back({"ordinary settings (baseline)", settingsOf(0), true, {}, {}, {}, {}});
    cases.push_back(
        {"16 MiB less a line (read)", settingsOf(largestReadBytes), true, {}, {}, {}, {}});
    cases.push_back({"100 MB (kept aside)", settingsOf(hugeBytes), false, {}, {}, {}, {}});
    // Round after round, so that the machine's load falls alike on every case.
    for (int round = 0; round < starts; ++round) {
        for (Case &each : cases) {
            const std::optional<Start> start = startOnce(each.settings, each.hosting);
            if (!start) {
                std::fprintf(stderr,
                             "settings_bench: %s: the program was not up in time or never "
                             "ended\n",
                             each.name);
                return 1;
            }
            each.up.push_back(start->upMs);
            if (start->listeningMs)
                each.listening.push_back(*start->listeningMs);
            each.peak.push_back(start->peakMib);
            each.quit.push_back(start->quitMs);
        }
    }
    for (const Case &each : cases) {
        const QByteArray listening =
            each.listening.empty() ? QByteArray("(not hosting)")
                                   : QByteArray::number(median(each.listening), 'f', 0) + " ms";
        std::printf("%-30s up %7.0f ms, listening %13s, peak memory %6.1f MiB, quit %6.0f ms "
                    "(medians of %d)\n",
                    each.name, median(each.up), listening.constData(), median(each.peak),
                    median(each.quit), starts);
    }
    const Case &baseline = cases.front();
    const Case &huge = cases.back();
    const bool met = median(huge.up) <= median(baseline.up) + timeMarginMs &&
                     median(huge.peak) <= median(baseline.peak) + memoryMarginMib &&
                     median(huge.quit) <= median(baseline.quit) + timeMarginMs;
    std::printf("100 MB against the baseline: %s (goal: within %.0f ms and %.0f MiB)\n",
                met ? "met" : "not met", timeMarginMs, memoryMarginMib);
    return 0;
}
