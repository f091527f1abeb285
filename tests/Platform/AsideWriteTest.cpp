#include "TestEntry.h"

#include "Platform/Files/AsideWrite.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Quorvel;
using namespace std::chrono_literals;

// A file written aside: what its owner may rely on once it asked.
class AsideWriteTest : public QObject {
    Q_OBJECT

private slots:
    // A write asked for as soon as the one before is told, then dropped: the pool's thread of the
    // one before may still be ending as the next is handed over. cancel() waits for the write
    // under way all the same, so nothing asked for before reaches the file after it; when it did
    // not wait, the dropped write landed later, and the end of this object left a write still
    // running that would post to it.
    void cancelWaitsForAWriteStartedAsTheOneBeforeIsTold()
    {
        constexpr int rounds = 150;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("file"));
        AsideWrite file(PendingWrite::Folder::mustExist);
        int told = 0;
        int notWaitedFor = 0;
        // Turns without a pause between its rounds, as the application's loop does (QTRY_* sleeps
        // between them, which leaves the pool's thread all the time it needs).
        QEventLoop loop;
        const auto writeRound = [&](int round) {
            // Made as the write runs aside: set once the write under way has got that far.
            auto made = std::make_shared<std::atomic<bool>>(false);
            file.write(path, [made, round] {
                *made = true;
                return QByteArray::number(round);
            });
            return made;
        };
        connect(&file, &AsideWrite::written, &loop, [&](int error) {
            if (error != 0 || ++told == rounds) {
                loop.quit();
                return;
            }
            const std::shared_ptr<std::atomic<bool>> dropped = writeRound(-told);
            file.cancel();
            if (!*dropped)
                ++notWaitedFor;
            writeRound(told);
        });
        writeRound(0);
        QTimer::singleShot(30s, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(told, rounds);
        QCOMPARE(notWaitedFor, 0);
    }
};

QUORVEL_GUILESS_TEST_MAIN(AsideWriteTest)
#include "AsideWriteTest.moc"
