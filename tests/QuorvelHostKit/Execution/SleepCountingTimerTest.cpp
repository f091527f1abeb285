#include "QuorvelHostKit/Execution/SleepCountingTimer.h"
#include "TestEntry.h"

#include "TimerDescriptors.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <ctime>
#include <dlfcn.h>
#include <sys/timerfd.h>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// While above 1, every time this program hands to timerfd_settime is divided by it, as tools
// that make a program's clock run faster do (libfaketime's "x10"): a test of what such a tool
// does to the waits, with no tool of its own.
std::atomic<long> clockSpeedUp{1};

} // namespace

// Stands between the program's libraries and the C library's timerfd_settime in this test
// program: the program's definition is found first.
extern "C" int timerfd_settime(int fd, int flags, const itimerspec *value, itimerspec *old)
{
    using Next = int (*)(int, int, const itimerspec *, itimerspec *);
    static const auto next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "timerfd_settime"));
    const long speedUp = clockSpeedUp.load();
    if (speedUp <= 1 || !value)
        return next(fd, flags, value, old);
    constexpr long long perSecond = 1'000'000'000;
    const long long scaled =
        (value->it_value.tv_sec * perSecond + value->it_value.tv_nsec) / speedUp;
    itimerspec faster = *value;
    faster.it_value.tv_sec = time_t(scaled / perSecond);
    faster.it_value.tv_nsec = long(scaled % perSecond);
    return next(fd, flags, &faster, old);
}

class SleepCountingTimerTest : public QObject {
    Q_OBJECT

private slots:
    void waitEndsOnceAtItsLastStart_data()
    {
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("restartMs");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("a wait") << 200 << -1 << false;
        QTest::newRow("no wait: the next turn") << 0 << -1 << false;
        QTest::newRow("started again, longer") << 0 << 400 << false;
        QTest::newRow("started again, shorter") << 3600000 << 100 << false;
        QTest::newRow("stopped") << 100 << -1 << true;
    }

    // However a wait is started, started again or stopped, it ends at most once: no sooner than
    // its last start asked, and never once stopped, also when the first wait had already ended
    // unseen by the event loop.
    void waitEndsOnceAtItsLastStart()
    {
        QFETCH(int, firstMs);
        QFETCH(int, restartMs);
        QFETCH(bool, stopped);
        SleepCountingTimer timer;
        QVERIFY(timer.countsSleep());
        QSignalSpy ends(&timer, &SleepCountingTimer::timeout);
        QElapsedTimer elapsed;
        elapsed.start();
        timer.start(std::chrono::milliseconds(firstMs));
        int lastMs = firstMs;
        if (restartMs >= 0) {
            // The first wait may be over already; it must not end the second one early.
            elapsed.restart();
            timer.start(std::chrono::milliseconds(restartMs));
            lastMs = restartMs;
        }
        // A second wait, longer than the one under test, shows when it would have ended.
        SleepCountingTimer witness;
        QSignalSpy witnessed(&witness, &SleepCountingTimer::timeout);
        if (stopped) {
            timer.stop();
            QVERIFY(!timer.isActive());
            witness.start(std::chrono::milliseconds(lastMs + 100));
            QTRY_COMPARE(witnessed.count(), 1);
            QCOMPARE(ends.count(), 0);
            return;
        }
        QVERIFY(timer.isActive());
        QTRY_COMPARE(ends.count(), 1);
        QVERIFY(elapsed.elapsed() >= lastMs);
        QVERIFY(!timer.isActive());
        witness.start(50ms);
        QTRY_COMPARE(witnessed.count(), 1);
        QCOMPARE(ends.count(), 1);
    }

    // A wait asked to end at once ends also under a tool that makes the clock run faster. Armed
    // for a nanosecond, it was shortened to zero, which disarms the kernel's timer: the check it
    // started never ran.
    void aWaitAtOnceEndsUnderAFasterClock()
    {
        SleepCountingTimer timer;
        QVERIFY(timer.countsSleep());
        QSignalSpy ends(&timer, &SleepCountingTimer::timeout);
        clockSpeedUp = 10;
        timer.start(0ms);
        clockSpeedUp = 1;
        QTRY_COMPARE(ends.count(), 1);
    }

    // The wait runs on the clock that goes on while the computer sleeps.
    void waitRunsOnTheBootTimeClock()
    {
        SleepCountingTimer timer;
        timer.start(1h);
        const QList<TimerDescriptors::Armed> armed = TimerDescriptors::armed();
        QCOMPARE(armed.size(), 1);
        QCOMPARE(armed.first().clock, CLOCK_BOOTTIME);
        QVERIFY(armed.first().remaining > 3500);
    }
};

QUORVEL_GUILESS_TEST_MAIN(SleepCountingTimerTest)
#include "SleepCountingTimerTest.moc"
