/*
 * Runs the host runner program as a child process, using a deck file and home directory inside a
 * directory the object owns, and turns its first output line into a listing a client can connect
 * to. The constructor writes the deck, runs the optional preparation, then starts the runner with
 * the deck path, pairing code and home in its environment. listing reads the port the runner
 * reports. pause and resume stop and continue the process by signal, and the destructor resumes it
 * before terminating.
 */
#include "RunnerHost.h"

#include "ClientTestSupport.h"

#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTest>

#include <csignal>

namespace Quorvel::ClientTest {

namespace {

const QString runnerName = QStringLiteral("Runner Host");

// The runner's version of the protocol, as its advertisement would carry it.
constexpr int runnerProtocolVersion = 2;

} // namespace

RunnerHost::RunnerHost(const Deck &deck, const Preparation &prepare)
    : m_deckPath(m_dir.filePath(QStringLiteral("deck.json")))
{
    // The preparation runs only after the deck is written. A failure of either is kept in m_ready,
    // so listing then gives nothing even though the runner still starts.
    m_ready = writeDeck(deck) && (!prepare || prepare(*this));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_DECK"), m_deckPath);
    environment.insert(QStringLiteral("QUORVEL_TOKEN"), firstCode().normalized());
    environment.insert(QStringLiteral("QUORVEL_RUNNER_HOME"), home());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(HOST_RUNNER), {QStringLiteral("--allow-deck-editing")});
}

RunnerHost::~RunnerHost()
{
    // A stopped process does not act on the terminate request until it is continued, so it is
    // resumed first; a runner still running after limitMs is killed.
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(limitMs))
        m_process.kill();
}

std::optional<DiscoveredHost> RunnerHost::listing()
{
    static_cast<void>(QTest::qWaitFor(
        [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
        limitMs));
    // A first line "port 51234" gives port 51234, taken from the text after the five-character
    // prefix. Any other line, or none before limitMs or the process ending, gives no listing.
    const QByteArray line = m_process.readLine().trimmed();
    if (!m_ready || !line.startsWith("port "))
        return std::nullopt;
    DiscoveredHost host;
    host.name = runnerName;
    host.id = runnerName + QStringLiteral("._quorvel._tcp.local.");
    host.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), quint16(line.mid(5).toUInt())};
    host.protocolVersion = runnerProtocolVersion;
    return host;
}

QString RunnerHost::home() const
{
    return filePath(QStringLiteral("home"));
}

QString RunnerHost::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool RunnerHost::writeDeck(const Deck &deck) const
{
    const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(deck);
    QSaveFile file(m_deckPath);
    // QSaveFile replaces the deck file only on commit, so the runner does not see a partly written
    // deck.
    return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() &&
           file.commit();
}

std::optional<Deck> RunnerHost::readDeck() const
{
    QFile file(m_deckPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DeckStore::parse(file.readAll());
}

int RunnerHost::historyCopies() const
{
    return int(
        QDir(home() + QStringLiteral("/data/Quorvel/deck-history")).entryList(QDir::Files).size());
}

void RunnerHost::turnEditingOff() const
{
    QSettings settings(home() + QStringLiteral("/config/Quorvel/Quorvel.ini"),
                       QSettings::IniFormat);
    settings.setValue(QLatin1String(HostEditingSetting::settingKey), false);
    // Flushes the setting to the runner's config file now rather than when settings goes out of
    // scope.
    settings.sync();
}

void RunnerHost::pause()
{
    signal(SIGSTOP);
}

void RunnerHost::resume()
{
    signal(SIGCONT);
}

// Only ever the runner itself: without a process there is no id to signal.
void RunnerHost::signal(int number)
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), number);
}

} // namespace Quorvel::ClientTest
