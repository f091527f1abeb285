/*
 * Checks that the sample deck a new host writes loads back equal to Deck::sample(), then runs some
 * of its controls through SystemExecutor on this machine. initTestCase points XDG_DATA_DIRS at an
 * empty folder so no application can be found, points QUORVEL_DECK at deck.json in a temporary
 * folder, and starts a notification daemon through DBusMock on the session bus. QtTest runs the
 * slots in the order they are declared, so writtenSampleDecodesAndPassesTheRules fills m_deck
 * before the tests that read it through sampleControl. The last test points QUORVEL_DECK at a
 * different file for a single load and then sets it back.
 */
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "TestEntry.h"

#include "DBusMock.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using HostTest::DBusMock;

// The deck a new host writes, decoded from its file and run on this machine as far as the
// machine allows: SonoBus is not installed here, and notifications go to a mock notification
// daemon on the sandbox's session bus.
class SampleDeckRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenSampleDecodesAndPassesTheRules();
    void streamSwitchNamesTheMissingApp();
    void helloShowsANotification();
    void uptimeReadsWithoutUsers();
    void olderSampleFileIsKeptAsItIs();

private:
    // Dereferences the control without a check, so the id must exist in the deck that the first
    // test stored in m_deck.
    Control sampleControl(const QString &id) const { return *m_deck.control(id); }

    QTemporaryDir m_dir;
    // Passed to DeckStore::load in both loading tests: the first expects the load to leave
    // deck.json holding the sample, and the last expects an existing file to be left exactly as it
    // was.
    PendingWrite m_sampleFile{PendingWrite::Folder::make, {}};
    std::unique_ptr<DBusMock> m_notifications;
    Deck m_deck;
    SystemExecutor m_executor;
};

void SampleDeckRunTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the fixture's (empty) application folders are searched.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath("system-data")));
    // Set before any load, so every read and write of the deck stays in the temporary folder and
    // never touches the user's own deck file.
    qputenv("QUORVEL_DECK", QFile::encodeName(m_dir.filePath("deck.json")));
    m_notifications =
        std::make_unique<DBusMock>(QDBusConnection::sessionBus(), "org.freedesktop.Notifications",
                                   "/org/freedesktop/Notifications");
    // Starts the daemon with its notification template, so Notify calls are answered and recorded;
    // if it cannot start, the whole case stops here.
    QVERIFY(m_notifications->start({"--template", "notification_daemon"}));
}

void SampleDeckRunTest::writtenSampleDecodesAndPassesTheRules()
{
    QString problem;
    // The load both writes the sample and returns it, and it must report no problem while doing
    // so.
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    QCOMPARE(problem, QString());
    QFile file(m_dir.filePath("deck.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // LoadError has to hold a value before the call; parse replaces it on failure, and QVERIFY2
    // then prints its description.
    DeckStore::LoadError error = DeckStore::LoadError::invalidJSON(QString());
    const std::optional<Deck> written = DeckStore::parse(file.readAll(), &error);
    QVERIFY2(written, qPrintable(error.errorDescription()));
    QCOMPARE(*written, Deck::sample());
    // Kept for the execution tests that follow, which look up their controls in it.
    m_deck = *written;
}

void SampleDeckRunTest::streamSwitchNamesTheMissingApp()
{
    const Control stream = sampleControl("turntable_stream");
    // Both switch actions are expected to give this same result, because the application they name
    // is looked up only in the emptied data folders.
    const ExecutionResult missing{1, QString(), "Unable to find application named 'SonoBus'\n"};
    QCOMPARE(std::get<ExecutionResult>(QCoro::waitFor(m_executor.run(*stream.onAction))), missing);
    QCOMPARE(std::get<ExecutionResult>(QCoro::waitFor(m_executor.run(*stream.offAction))), missing);
    // The status check reports off with the detail "stopped" while the application is not running.
    QCOMPARE(QCoro::waitFor(m_executor.status(*stream.statusCheck)),
             (StatusOutcome{false, "stopped"}));
}

void SampleDeckRunTest::helloShowsANotification()
{
    const ExecutionOutcome outcome =
        QCoro::waitFor(m_executor.run(*sampleControl("say_hello").action));
    QCOMPARE(std::get<ExecutionResult>(outcome).summary(), QStringLiteral("ok"));
    // QTRY waits on the event loop because the daemon may record the call after run has returned;
    // the count must be exactly 1.
    QTRY_COMPARE(m_notifications->callCount("Notify"), 1);
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    QCOMPARE(m_notifications->lastCallArguments("Notify").value(3).toString(),
             QStringLiteral("Hello from the studio"));
}

void SampleDeckRunTest::uptimeReadsWithoutUsers()
{
    const StatusOutcome outcome =
        QCoro::waitFor(m_executor.status(*sampleControl("uptime").statusCheck));
    // The detail is optional, so it must be present before it is dereferenced, and it must not be
    // empty.
    QVERIFY(outcome.detail);
    QVERIFY(!outcome.detail->isEmpty());
    // The sample's uptime command is expected to cut out the count of logged-in users; on failure
    // the detail itself is printed.
    QVERIFY2(!outcome.detail->contains("user"), qPrintable(*outcome.detail));
    // Any one of these time units is enough, since the wording depends on how long the machine has
    // been up.
    QVERIFY2(outcome.detail->contains("minute") || outcome.detail->contains("hour") ||
                 outcome.detail->contains("day") || outcome.detail->contains("week"),
             qPrintable(*outcome.detail));
}

// A deck file written by an earlier version, with the commands of another system, is the user's:
// it is used as it stands and never replaced by the new sample.
void SampleDeckRunTest::olderSampleFileIsKeptAsItIs()
{
    const QByteArray older = R"({"deck_name": "Studio Controls", "controls": [
        {"id": "turntable_stream", "title": "Turntable Stream", "type": "toggle",
         "on_action": {"type": "shell", "target": "open -a SonoBus"},
         "off_action": {"type": "shortcut", "target": "Quit Sonobus", "timeout": 30},
         "status_check": {"type": "process_running", "target": "SonoBus"}},
        {"id": "uptime", "title": "Uptime", "type": "metric",
         "status_check": {"type": "shell_output", "interval": 30,
                          "target": "uptime | sed -E 's/.*up ([^,]*,[^,]*),.*/\\1/'"}}]})";
    const QString path = m_dir.filePath("older.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(older);
    file.close();
    // Only this one load reads the older file.
    qputenv("QUORVEL_DECK", QFile::encodeName(path));

    QString problem;
    const Deck deck = DeckStore::load(m_sampleFile, &problem);
    // The variable is restored before any check, so a failing QCOMPARE, which returns early,
    // cannot leave it pointing at older.json.
    qputenv("QUORVEL_DECK", QFile::encodeName(m_dir.filePath("deck.json")));

    QCOMPARE(problem, QString());
    // The command from the older file comes through unchanged and is not replaced by the sample's
    // command.
    QCOMPARE(deck.control("turntable_stream")->onAction->target, QStringLiteral("open -a SonoBus"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A byte-for-byte match shows that the load did not rewrite the file.
    QCOMPARE(file.readAll(), older);
}

QUORVEL_GUILESS_TEST_MAIN(SampleDeckRunTest)
#include "SampleDeckRunTest.moc"
