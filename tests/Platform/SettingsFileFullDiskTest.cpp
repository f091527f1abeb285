/*
 * Runs only in the small-disk sandbox, where SmallDiskFiller leaves a set number of pages free,
 * and checks that settings changed while the disk is full are later written by SettingsFile's
 * retries alone. A LogCapture around each step shows what SettingsFile reported: a "can't write"
 * line when a change fails and a "Wrote" line once the file reaches the disk, and the file's bytes
 * are compared before and after. initTestCase shortens the retry timings for every test function,
 * and each function starts by removing the settings folder.
 */
#include "LogCapture.h"
#include "SettingsOnDisk.h"
#include "SmallDiskFiller.h"
#include "TestEntry.h"

#include "Platform/Files/SettingsFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <optional>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using namespace std::chrono_literals;

namespace {

// Quick enough for a test; the longest is reached after three doublings.
constexpr PendingWrite::Timings quickTimings{10ms, 80ms};
// How long a row waits for the retries to write the file and log it.
constexpr int diskWaitMilliseconds = 5000;

} // namespace

// Settings changed while the disk is full reach the disk once there is room, while the program
// runs and without any later change or read of the settings: no handle stays open meanwhile.
class SettingsFileFullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("QUORVEL_SMALL_DISK"), "runs in the small-disk sandbox");
        // Set before any settings are opened, so every retry in this file runs at these timings.
        SettingsFile::setRetryTimings(quickTimings);
    }

    void changesCatchUpOnceThereIsRoom_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QList<int>>("pagesLeft");
        QTest::newRow("first start, 0 KiB free") << false << QList<int>{0};
        QTest::newRow("first start, 4 KiB free") << false << QList<int>{1};
        QTest::newRow("existing file, 0 KiB free") << true << QList<int>{0};
        QTest::newRow("existing file, 4 KiB free") << true << QList<int>{1};
        QTest::newRow("first start, 0 KiB, then 4 KiB free") << false << QList<int>{0, 1};
    }

    void changesCatchUpOnceThereIsRoom()
    {
        QFETCH(bool, existing);
        QFETCH(QList<int>, pagesLeft);
        QVERIFY(QDir(SettingsFile::folderPath()).removeRecursively());
        QVariantMap wanted;
        // With room, the value goes straight to disk, so the full-disk steps start from a written
        // file.
        if (existing) {
            SettingsFile::open()->setValue(QStringLiteral("lastHostName"),
                                           QStringLiteral("Studio"));
            wanted.insert(QStringLiteral("lastHostName"), QStringLiteral("Studio"));
            QCOMPARE(settingsOnDisk(SettingsFile::filePath()), wanted);
        }
        // The file's bytes before the disk fills; every failed change must leave them exactly so.
        const QByteArray before = readFile(SettingsFile::filePath());

        for (int i = 0; i < pagesLeft.size(); ++i) {
            LogCapture log;
            // The filler goes at the end of each pass, but nothing runs the event loop before the
            // next pass fills the disk again, so no retry lands in between.
            const SmallDiskFiller filler(pagesLeft[i]);
            QVERIFY(filler.filled());
            const QString key = QStringLiteral("change%1").arg(i + 1);
            SettingsFile::open()->setValue(key, true);
            // Values read back from the file are text, so the bool set above is expected as
            // "true".
            wanted.insert(key, QStringLiteral("true"));
            QVERIFY2(log.mentions(QStringLiteral("can't write ") + SettingsFile::filePath()),
                     qPrintable(log.lines().join(u'\n')));
            QCOMPARE(readFile(SettingsFile::filePath()), before);
            // A first start must leave no file behind, and an existing one must not be removed.
            QCOMPARE(QFile::exists(SettingsFile::filePath()), existing);
        }

        // Nothing is changed or opened from here on: only the pending retry can bring the file up
        // to date.
        LogCapture log;
        QTRY_COMPARE_WITH_TIMEOUT(settingsOnDisk(SettingsFile::filePath()), wanted,
                                  diskWaitMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(log.mentions(QStringLiteral("Wrote ") + SettingsFile::filePath()),
                                 diskWaitMilliseconds);
    }

    // Every change on a full disk fails the same way: the log says so once per cause until the
    // file is written, and a failure after that write is told again.
    void aFailureIsToldOnceUntilTheFileIsWritten_data()
    {
        QTest::addColumn<int>("pagesLeft");
        QTest::newRow("0 KiB free") << 0;
        QTest::newRow("4 KiB free") << 1;
    }

    void aFailureIsToldOnceUntilTheFileIsWritten()
    {
        QFETCH(int, pagesLeft);
        QVERIFY(QDir(SettingsFile::folderPath()).removeRecursively());
        const QString failed = QStringLiteral("can't write ") + SettingsFile::filePath();
        for (int round = 1; round <= 2; ++round) {
            // A fresh capture each round, so the count below covers only that round's five
            // changes.
            LogCapture log;
            {
                // The filler lives only inside this block, so the disk has room again before the
                // checks below.
                const SmallDiskFiller filler(pagesLeft);
                QVERIFY(filler.filled());
                for (int change = 1; change <= 5; ++change) {
                    SettingsFile::open()->setValue(
                        QStringLiteral("round%1/change%2").arg(round).arg(change), true);
                }
            }
            // Five changes, one failure line: the same cause is told once until the file is
            // written, and the second round shows that a failure after a "Wrote" is told again.
            QCOMPARE(log.lines().filter(failed).size(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(
                log.mentions(QStringLiteral("Wrote ") + SettingsFile::filePath()),
                diskWaitMilliseconds);
        }
    }
};

QUORVEL_GUILESS_TEST_MAIN(SettingsFileFullDiskTest)
#include "SettingsFileFullDiskTest.moc"
