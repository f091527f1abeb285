#include "TestEntry.h"

#include "Platform/Files/CoalescedWrite.h"

#include <QTest>

using namespace Quorvel;
using namespace std::chrono_literals;

// The write of a file that follows a peer: a peer changing something thousands of times a second
// costs a write per interval, each of the state of its moment, and the file is never more than
// an interval behind.
class CoalescedWriteTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstIsWrittenFirstAndLast()
    {
        int value = 0;
        QList<int> written;
        CoalescedWrite file([&] { written.append(value); }, 200ms);
        for (value = 1; value <= 1000; ++value)
            file.changed();
        --value;
        // Not inside the change: at the next turn of the event loop.
        QVERIFY(written.isEmpty());
        QTRY_COMPARE(written, QList<int>{1000});
        // Changes within the interval after a write wait for its end, and are written together.
        for (value = 1001; value <= 2000; ++value)
            file.changed();
        --value;
        QVERIFY(file.isDue());
        QTRY_COMPARE_WITH_TIMEOUT(written, (QList<int>{1000, 2000}), 5000);
        QVERIFY(!file.isDue());
    }

    void flushWritesWhatWaitsAndCancelDropsIt()
    {
        int writes = 0;
        CoalescedWrite file([&] { ++writes; }, 10s);
        file.flush();
        QCOMPARE(writes, 0);
        file.changed();
        file.flush();
        QCOMPARE(writes, 1);
        file.changed();
        file.cancel();
        QVERIFY(!file.isDue());
        file.flush();
        QCOMPARE(writes, 1);
    }
};

QUORVEL_GUILESS_TEST_MAIN(CoalescedWriteTest)
#include "CoalescedWriteTest.moc"
