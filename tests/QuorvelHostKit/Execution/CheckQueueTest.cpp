#include "QuorvelHostKit/Execution/CheckQueue.h"
#include "TestEntry.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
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

    // No more than mostRunning checks run at once: the others wait, in their order, for a place
    // given back, and other work enqueued after them passes them meanwhile (ending a check that
    // holds a place never waits for one). A check that drops its place gives it back at once.
    void checksWaitForAPlace()
    {
        constexpr int waiting = 10;
        CheckQueue queue;
        QObject context;
        std::deque<CheckQueue::Place> places;
        QList<int> started;
        for (int i = 0; i < CheckQueue::mostRunning + waiting; ++i) {
            queue.enqueueCheck(&context, [&, i](CheckQueue::Place place) {
                started.append(i);
                places.push_back(std::move(place));
            });
        }
        bool passed = false;
        queue.enqueue(&context, [&] { passed = true; });
        QTRY_VERIFY(passed);
        QCOMPARE(started.size(), CheckQueue::mostRunning);
        QCOMPARE(queue.running(), CheckQueue::mostRunning);

        // Two given back: the next two start, in their order.
        places.pop_front();
        places.pop_front();
        QTRY_COMPARE(started.size(), CheckQueue::mostRunning + 2);
        QCOMPARE(started.last(), CheckQueue::mostRunning + 1);
        passed = false;
        queue.enqueue(&context, [&] { passed = true; });
        QTRY_VERIFY(passed);
        QCOMPARE(started.size(), CheckQueue::mostRunning + 2);

        // Every place given back: the rest start, and one that keeps no place leaves it free.
        queue.enqueueCheck(&context, [&](CheckQueue::Place) { started.append(-1); });
        places.clear();
        QTRY_COMPARE(started.size(), CheckQueue::mostRunning + waiting + 1);
        QCOMPARE(started.last(), -1);
        QCOMPARE(queue.running(), waiting - 2);
    }

    // The objects a queue deletes outlive its owner: what waits to start is dropped with the
    // owner, the queue's children waiting to be deleted are deleted in its turns after it (not
    // in the owner's end), and the queue deletes itself once done.
    void deletesAfterItsOwnerHasGone()
    {
        constexpr int children = 20;
        auto owner = std::make_unique<QObject>();
        QPointer<CheckQueue> queue = new CheckQueue(owner.get());
        QList<QPointer<QObject>> doomed;
        for (int i = 0; i < children; ++i) {
            doomed.append(new QObject(queue));
            queue->enqueueDeletion(doomed.last());
        }
        bool started = false;
        queue->enqueue(queue, [&] { started = true; });
        queue->enqueueCheck(queue, [&](CheckQueue::Place) { started = true; });
        queue->outliveOwner();
        owner.reset();
        QVERIFY(queue);
        QVERIFY(std::none_of(doomed.cbegin(), doomed.cend(),
                             [](const QPointer<QObject> &child) { return child.isNull(); }));
        QTRY_VERIFY(!queue);
        QVERIFY(std::all_of(doomed.cbegin(), doomed.cend(),
                            [](const QPointer<QObject> &child) { return child.isNull(); }));
        QVERIFY(!started);
    }
};

QUORVEL_GUILESS_TEST_MAIN(CheckQueueTest)
#include "CheckQueueTest.moc"
