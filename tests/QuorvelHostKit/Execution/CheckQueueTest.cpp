#include "QuorvelHostKit/Execution/CheckQueue.h"
#include "TestEntry.h"

#include <QTest>
#include <QTimer>

#include <memory>

using namespace Quorvel;
using namespace std::chrono_literals;

class CheckQueueTest : public QObject {
    Q_OBJECT

private slots:
    // Checks due together start in the order they fell due, each once, a turn at a time: the
    // loop's other work, a timer here, runs between turns, and a turn starts no more checks than
    // fit in its time (always one, however long one takes).
    void startsDueChecksATurnAtATime_data()
    {
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("startMs");
        QTest::addColumn<int>("mostPerTurn");
        QTest::newRow("starts that cost nothing") << 200 << 0 << 200;
        QTest::newRow("starts of 2 ms") << 40 << 2 << 3;
        QTest::newRow("starts longer than a turn") << 10 << 20 << 1;
    }

    void startsDueChecksATurnAtATime()
    {
        QFETCH(int, checks);
        QFETCH(int, startMs);
        QFETCH(int, mostPerTurn);
        std::chrono::nanoseconds now{0};
        CheckQueue queue;
        queue.setClock({.steady = [&now] { return std::chrono::steady_clock::time_point(now); }});
        QObject context;
        QList<int> started;
        for (int i = 0; i < checks; ++i) {
            queue.enqueue(&context, [&, i] {
                started.append(i);
                now += std::chrono::milliseconds(startMs);
            });
        }
        QList<int> seenByOtherWork{0};
        QTimer otherWork;
        connect(&otherWork, &QTimer::timeout, this,
                [&] { seenByOtherWork.append(int(started.size())); });
        otherWork.start(0);
        QTRY_COMPARE(started.size(), checks);
        otherWork.stop();

        QList<int> inOrder;
        for (int i = 0; i < checks; ++i)
            inOrder.append(i);
        QCOMPARE(started, inOrder);
        seenByOtherWork.append(checks);
        for (qsizetype i = 1; i < seenByOtherWork.size(); ++i) {
            const int inOneTurn = seenByOtherWork.at(i) - seenByOtherWork.at(i - 1);
            QVERIFY2(inOneTurn <= mostPerTurn,
                     qPrintable(QStringLiteral("%1 checks started without the loop's other work "
                                               "in between")
                                    .arg(inOneTurn)));
        }
    }

    // A check whose poller went while it waited is passed over; the ones after it still start,
    // and a check enqueued once the queue is empty starts again.
    void passesOverChecksWhoseContextWent()
    {
        CheckQueue queue;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        QStringList started;
        queue.enqueue(&kept, [&] { started.append(QStringLiteral("first")); });
        queue.enqueue(gone.get(), [&] { started.append(QStringLiteral("gone")); });
        queue.enqueue(&kept, [&] { started.append(QStringLiteral("last")); });
        gone.reset();
        QTRY_COMPARE(started, QStringList({QStringLiteral("first"), QStringLiteral("last")}));
        queue.enqueue(&kept, [&] { started.append(QStringLiteral("later")); });
        QTRY_COMPARE(started.size(), 3);
        QCOMPARE(started.last(), QStringLiteral("later"));
    }
};

QUORVEL_GUILESS_TEST_MAIN(CheckQueueTest)
#include "CheckQueueTest.moc"
