/*
 * Tests for DeckWatcher. Each test gets a fresh temporary folder with a deck file, builds a
 * watcher whose report callback appends to m_reports, changes the file, then checks the reported
 * bytes and the number of checked signals. The Timings pair (debounce, poll) picks what drives the
 * checks: noPoll leaves only file-system events, and quickPoll adds a 100 ms poll. The initial
 * bytes are the baseline, so a check whose bytes match the baseline reports nothing.
 */
#include "QuorvelHostKit/Service/DeckWatcher.h"
#include "TestEntry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <utime.h>

using namespace std::chrono_literals;
using Quorvel::DeckWatcher;
using Quorvel::FileRead;
using Quorvel::TestFiles::bytesReadByThisProcess;
using Quorvel::TestFiles::makeZeroDevice;
using Quorvel::TestFiles::PermissionsBind;
using Quorvel::TestFiles::writeByRename;
using Quorvel::TestFiles::writeFile;
using Quorvel::TestFiles::writeSparseFile;

namespace {

// Long enough that the poll never fires during a test that is about file-system events.
constexpr auto noPoll = 1h;
// Short, so that event tests finish quickly; bursts in the tests take far less.
constexpr auto shortDebounce = 150ms;
// Long enough that three saves in a row always fall within one burst, even on a busy machine.
constexpr auto burstDebounce = 1s;
// Short, so that poll tests finish quickly.
constexpr auto quickPoll = 100ms;
// Larger than any file the tests write as a deck.
constexpr qsizetype largestDeck = 1000;

} // namespace

// Qt Test runs every private slot as a test, calling init before each one.
class DeckWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void renameOverIsReportedOnce();
    void burstGivesOneReportWithFinalBytes();
    void inPlaceEditIsSeenByEvents();
    void ownSaveIsSilent();
    void touchWithSameBytesIsSilent();
    void deletionIsSilentAndRecreationReported();
    void otherFilesInFolderAreSilent();
    void withoutInitialBytesFirstReadIsReported();
    void pollRunsWhenFolderCannotBeWatched();
    void nothingReportedAfterStop();
    void aFileThatCantBeReadIsToldOnceAndNeverRead_data();
    void aFileThatCantBeReadIsToldOnceAndNeverRead();

private:
    std::unique_ptr<DeckWatcher> makeWatcher(std::optional<QByteArray> initial,
                                             DeckWatcher::Timings timings);

    // Held by pointer so that init can replace it; the old QTemporaryDir removes its folder when
    // destroyed, so no test sees another's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_deckPath;
    // Every byte array handed to the report callback, in the order given; tests compare the whole
    // list, so an extra report fails them.
    QList<QByteArray> m_reports;
};

void DeckWatcherTest::init()
{
    // The path is set here, and a test may change it before makeWatcher reads it, as
    // pollRunsWhenFolderCannotBeWatched does.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_deckPath = m_dir->filePath("deck.json");
    m_reports.clear();
}

std::unique_ptr<DeckWatcher> DeckWatcherTest::makeWatcher(std::optional<QByteArray> initial,
                                                          DeckWatcher::Timings timings)
{
    // The watcher is started before it is returned, so any checks it makes before a test attaches
    // its QSignalSpy go uncounted.
    auto watcher = std::make_unique<DeckWatcher>(
        QUrl::fromLocalFile(m_deckPath), largestDeck, std::move(initial),
        [this](const QByteArray &bytes) { m_reports.append(bytes); }, timings);
    watcher->start();
    return watcher;
}

void DeckWatcherTest::renameOverIsReportedOnce()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, noPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    // ignoreMessage also fails the test if the info line is never logged, so this checks that the
    // change is announced.
    QTest::ignoreMessage(QtInfoMsg, "deck.json changed on disk");
    QVERIFY(writeByRename(m_deckPath, "two"));
    QTRY_COMPARE(m_reports, QList<QByteArray>{"two"});
    // A rename can bring more than one file-system event; exactly one check shows the debounce
    // folds them together.
    QCOMPARE(checks.count(), 1);
}

void DeckWatcherTest::burstGivesOneReportWithFinalBytes()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {burstDebounce, noPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    QVERIFY(writeByRename(m_deckPath, "two"));
    QVERIFY(writeByRename(m_deckPath, "three"));
    QVERIFY(writeByRename(m_deckPath, "four"));
    // Three renames within the 1 s debounce make one burst, so only the last bytes, "four", are
    // read and reported.
    QTRY_COMPARE(checks.count(), 1);
    QCOMPARE(m_reports, QList<QByteArray>{"four"});
}

void DeckWatcherTest::inPlaceEditIsSeenByEvents()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, noPoll});
    // The file is rewritten in place rather than replaced by a rename; events alone must catch
    // this, since the poll never fires.
    QVERIFY(writeFile(m_deckPath, "edited in place"));
    QTRY_COMPARE(m_reports, QList<QByteArray>{"edited in place"});
}

void DeckWatcherTest::ownSaveIsSilent()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, quickPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    QVERIFY(writeByRename(m_deckPath, "saved by the host"));
    // noteSaved comes right after the write and well inside the 150 ms debounce, so the first
    // check already compares against the host's own bytes.
    watcher->noteSaved("saved by the host");
    // With a 100 ms poll, three checks cover the event check and several polls, none of which may
    // report.
    QTRY_VERIFY(checks.count() >= 3);
    QVERIFY(m_reports.isEmpty());
}

void DeckWatcherTest::touchWithSameBytesIsSilent()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, noPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    // A null times argument sets both times to now: the file looks modified but its bytes are
    // still "one".
    QCOMPARE(::utime(QFile::encodeName(m_deckPath).constData(), nullptr), 0);
    QTRY_COMPARE(checks.count(), 1);
    // Replacing the file with identical bytes is checked too, and again gives no report.
    QVERIFY(writeByRename(m_deckPath, "one"));
    QTRY_COMPARE(checks.count(), 2);
    QVERIFY(m_reports.isEmpty());
}

void DeckWatcherTest::deletionIsSilentAndRecreationReported()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, noPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    // A missing file is checked but not reported; the baseline stays "one", so the recreated "two"
    // differs and is reported.
    QVERIFY(QFile::remove(m_deckPath));
    QTRY_COMPARE(checks.count(), 1);
    QVERIFY(m_reports.isEmpty());
    QVERIFY(writeByRename(m_deckPath, "two"));
    QTRY_COMPARE(m_reports, QList<QByteArray>{"two"});
}

void DeckWatcherTest::otherFilesInFolderAreSilent()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, noPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    // A change to another file in the same folder still wakes a check, which finds the deck
    // unchanged.
    QVERIFY(writeByRename(m_dir->filePath("status.json"), "{}"));
    QTRY_COMPARE(checks.count(), 1);
    QVERIFY(m_reports.isEmpty());
}

void DeckWatcherTest::withoutInitialBytesFirstReadIsReported()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    // With no baseline, the first bytes read count as a change, so "one" is reported even though
    // the file never changed.
    auto watcher = makeWatcher(std::nullopt, {shortDebounce, quickPoll});
    QTRY_COMPARE(m_reports, QList<QByteArray>{"one"});
}

void DeckWatcherTest::pollRunsWhenFolderCannotBeWatched()
{
    // The folder does not exist yet, so the watcher logs that it can't watch it and only the 100
    // ms poll can notice the file later.
    m_deckPath = m_dir->filePath("not-yet/deck.json");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Can't watch .*not-yet"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, quickPoll});
    QVERIFY(QDir(m_dir->path()).mkdir("not-yet"));
    QVERIFY(writeFile(m_deckPath, "two"));
    QTRY_COMPARE(m_reports, QList<QByteArray>{"two"});
}

void DeckWatcherTest::nothingReportedAfterStop()
{
    QVERIFY(writeFile(m_deckPath, "one"));
    auto watcher = makeWatcher(QByteArray("one"), {shortDebounce, quickPoll});
    QSignalSpy checks(watcher.get(), &DeckWatcher::checked);
    QVERIFY(writeByRename(m_deckPath, "two"));
    // stop comes before the 150 ms debounce ends, so the pending check from the rename must be
    // dropped as well.
    watcher->stop();
    QVERIFY(writeByRename(m_deckPath, "three"));
    // A second watcher on the same file shows when the events and polls have had their turn.
    auto witness = makeWatcher(QByteArray("three"), {shortDebounce, quickPoll});
    QSignalSpy witnessChecks(witness.get(), &DeckWatcher::checked);
    // Three witness checks mean about 300 ms have passed, past the debounce and several poll
    // periods the stopped watcher would have used.
    QTRY_VERIFY(witnessChecks.count() >= 3);
    QCOMPARE(checks.count(), 0);
    QVERIFY(m_reports.isEmpty());
}

void DeckWatcherTest::aFileThatCantBeReadIsToldOnceAndNeverRead_data()
{
    QTest::addColumn<QString>("form");
    // Whether the unreadable form is already in place before the watcher starts; it is also passed
    // to onRefused.
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("problem");
    // 1000 is largestDeck and 1073741824 is the sparse file's size, 1 << 30, as the message shows
    // them.
    const QString tooLarge = QStringLiteral("larger than 1000 bytes (1073741824 bytes)");
    QTest::newRow("too large, made so after the start") << "huge" << false << tooLarge;
    QTest::newRow("too large at the start, as the owner knows") << "huge" << true << tooLarge;
    // Before, only a regular file's size was looked at: each check read 16 MiB of the device.
    QTest::newRow("a link to a device") << "device" << false << "a device, not a file";
    QTest::newRow("a named pipe without a writer") << "pipe" << false << "a named pipe, not a file";
    QTest::newRow("a folder") << "folder" << false << "a folder, not a file";
    QTest::newRow("no permission to read it") << "mode 000" << false << "Permission denied";
}

// A file that can't be read as it stands is told once, however often it is checked, and never
// read; whatever the file holds once it can be read again is reported, also the bytes it held
// before.
void DeckWatcherTest::aFileThatCantBeReadIsToldOnceAndNeverRead()
{
    QFETCH(QString, form);
    QFETCH(bool, atStart);
    QFETCH(QString, problem);
    // Written as a sparse file, so it reports 1 GiB without using that much disk.
    constexpr qint64 huge = qint64(1) << 30;
    // Made beside it and renamed over it, as an editor or a script would, so that no check sees
    // it half made.
    const QString beside = m_dir->filePath("beside");
    const auto place = [&] {
        if (form == QLatin1String("huge"))
            return writeSparseFile(beside, huge);
        if (form == QLatin1String("device")) {
            const QString device = m_dir->filePath("zero");
            // The watched path becomes a symbolic link to a device node made in the temporary
            // folder.
            return makeZeroDevice(device) && QFile::link(device, beside);
        }
        if (form == QLatin1String("pipe"))
            return ::mkfifo(QFile::encodeName(beside).constData(), 0600) == 0;
        if (form == QLatin1String("folder"))
            return QDir().mkpath(beside);
        // Any other form is the "mode 000" row: a normal file with every permission bit cleared.
        return writeFile(beside, "one") && QFile::setPermissions(beside, {});
    };
    const auto putInPlace = [&] {
        // A folder can't be renamed over a file: the file goes first.
        if (form == QLatin1String("folder"))
            QFile::remove(m_deckPath);
        return place() && ::rename(QFile::encodeName(beside).constData(),
                                   QFile::encodeName(m_deckPath).constData()) == 0;
    };
    // Creating a device node needs root, so the row is skipped for other users.
    if (form == QLatin1String("device") && ::geteuid() != 0)
        QSKIP("devices are made by root alone");
    if (atStart)
        QVERIFY(putInPlace());
    else
        QVERIFY(writeFile(m_deckPath, "one"));
    const PermissionsBind permissions;
    QVERIFY(permissions.bound());
    // Built directly rather than through makeWatcher so that onRefused can be registered before
    // start; with atStart there is no baseline.
    DeckWatcher watcher(QUrl::fromLocalFile(m_deckPath), largestDeck,
                        atStart ? std::nullopt : std::optional<QByteArray>("one"),
                        [this](const QByteArray &bytes) { m_reports.append(bytes); },
                        {shortDebounce, quickPoll});
    QStringList told;
    // With atStart true the list must stay empty, so a file refused at start is not told;
    // otherwise exactly one problem is told.
    watcher.onRefused([&told](const FileRead &refused) { told.append(refused.problem()); },
                      atStart);
    QSignalSpy checks(&watcher, &DeckWatcher::checked);
    // Measured before start so that the check below covers every read the watcher makes of the
    // refused file.
    const qint64 readBefore = bytesReadByThisProcess();
    watcher.start();
    if (!atStart) {
        QTest::ignoreMessage(QtInfoMsg, "deck.json changed on disk and can't be read as it stands");
        QVERIFY(putInPlace());
    }
    // Four or more checks, at least one from the 100 ms poll, show that repeated checks of the
    // same unreadable file still tell it only once.
    QTRY_VERIFY(checks.count() >= 4);
    QCOMPARE(told, atStart ? QStringList() : QStringList{problem});
    QVERIFY(m_reports.isEmpty());
    // Under 64 KiB read shows that neither the 1 GiB file nor the device was read.
    QVERIFY(bytesReadByThisProcess() - readBefore < 64 * 1024);

    QTest::ignoreMessage(QtInfoMsg, "deck.json changed on disk");
    // An editor's save replaces what is there (a link among them, which it would write through).
    if (form == QLatin1String("folder"))
        QVERIFY(QDir(m_deckPath).removeRecursively());
    else
        QVERIFY(QFile::remove(m_deckPath));
    QVERIFY(writeByRename(m_deckPath, "one"));
    // "one" matches the old baseline yet is still reported, since the refusal in between leaves
    // the watcher not taking the last bytes it read as current.
    QTRY_COMPARE(m_reports, QList<QByteArray>{"one"});
}

QUORVEL_GUILESS_TEST_MAIN(DeckWatcherTest)
#include "DeckWatcherTest.moc"
