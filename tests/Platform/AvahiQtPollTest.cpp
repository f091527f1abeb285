/*
 * Drives the AvahiPoll table of Quorvel::AvahiQtPoll the way Avahi would, over a connected Unix
 * socket pair that init() makes fresh for each test and cleanup() closes. Each watch or timeout
 * gets a static callback with a Record as its userdata. The callback counts the call, stores the
 * event and what watch_get_events reports, then runs the test's optional hook, which is where
 * watches and timeouts are updated or freed from inside their own callback. Results are read by
 * polling the Record with QTRY_* and qWait, so the Qt event loop the adapter runs on keeps
 * turning.
 */
#include "Platform/Avahi/AvahiQtPoll.h"
#include "TestEntry.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <functional>

// Avahi's poll contract, checked against the Qt event loop: which readiness is reported, that
// watches and timeouts may be changed or freed from inside their own callbacks, and that
// timeouts keep Avahi's absolute times.
class AvahiQtPollTest : public QObject {
    Q_OBJECT

private:
    // What one watch or timeout has seen. Its address is the userdata handed to Avahi, so each
    // test declares it before the watch or timeout it serves, keeping it alive for as long as
    // callbacks can reach it.
    struct Record {
        explicit Record(const AvahiPoll *poll) : api(poll) {}

        const AvahiPoll *api;
        int calls = 0;
        // Zero means no flag has been seen yet; it stays zero until a watch callback fires.
        AvahiWatchEvent lastEvent = AvahiWatchEvent(0);
        // What watch_get_events answered from inside the callback, compared with the event that
        // was passed in.
        AvahiWatchEvent reportedEvents = AvahiWatchEvent(0);
        // Hooks run after calls has been incremented, so a hook that reads calls already sees the
        // current call counted.
        std::function<void(AvahiWatch *)> onWatch;
        std::function<void(AvahiTimeout *)> onTimeout;
    };

    // Matches Avahi's watch callback signature; the descriptor argument is ignored because each
    // test knows which socket it watches.
    static void watchCallback(AvahiWatch *watch, int, AvahiWatchEvent event, void *userdata)
    {
        auto *record = static_cast<Record *>(userdata);
        ++record->calls;
        record->lastEvent = event;
        record->reportedEvents = record->api->watch_get_events(watch);
        if (record->onWatch) {
            record->onWatch(watch);
        }
    }

    static void timeoutCallback(AvahiTimeout *timeout, void *userdata)
    {
        auto *record = static_cast<Record *>(userdata);
        ++record->calls;
        if (record->onTimeout) {
            record->onTimeout(timeout);
        }
    }

    // Builds the absolute wall-clock time Avahi timeouts take; a negative argument gives a time in
    // the past. For example, now = 10 s 999500 µs plus 1 ms gives 11000500 µs in total, which
    // splits into 11 s and 500 µs.
    static timeval inMilliseconds(int milliseconds)
    {
        timeval now;
        gettimeofday(&now, nullptr);
        const long long micros = (now.tv_sec * 1000000LL + now.tv_usec) + milliseconds * 1000LL;
        return timeval{time_t(micros / 1000000), suseconds_t(micros % 1000000)};
    }

    // Index 0 is the watched end. Writing to index 1 makes index 0 readable.
    std::array<int, 2> m_pair{-1, -1};

private slots:
    void init() { QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, m_pair.data()), 0); }

    void cleanup()
    {
        close(m_pair[0]);
        close(m_pair[1]);
    }

    void writeReadinessIsReportedAsOut()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        AvahiWatch *watch =
            poll.poll()->watch_new(poll.poll(), m_pair[0], AVAHI_WATCH_OUT, watchCallback, &record);
        // Set before QTRY_COMPARE turns the loop. Clearing the events inside the callback stops
        // the always-writable socket from reporting on every turn, so calls stays at 1.
        record.onWatch = [&](AvahiWatch *w) { record.api->watch_update(w, AvahiWatchEvent(0)); };
        QTRY_COMPARE(record.calls, 1);
        QCOMPARE(record.lastEvent, AVAHI_WATCH_OUT);
        QCOMPARE(record.reportedEvents, AVAHI_WATCH_OUT);
        poll.poll()->watch_free(watch);
    }

    void readReadinessIsReportedAsIn()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        AvahiWatch *watch =
            poll.poll()->watch_new(poll.poll(), m_pair[0], AVAHI_WATCH_IN, watchCallback, &record);
        // One loop turn with nothing written shows that IN does not fire on an idle socket.
        QTest::qWait(0);
        QCOMPARE(record.calls, 0);
        QCOMPARE(write(m_pair[1], "x", 1), 1);
        // Reading the byte back drains the socket, so it stops being readable after the first
        // report.
        record.onWatch = [&](AvahiWatch *) {
            char byte;
            QCOMPARE(read(m_pair[0], &byte, 1), 1);
        };
        QTRY_COMPARE(record.calls, 1);
        QCOMPARE(record.lastEvent, AVAHI_WATCH_IN);
        poll.poll()->watch_free(watch);
    }

    void updatedWatchFollowsTheNewEvents()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        // Created with no events, so nothing is reported until watch_update adds OUT.
        AvahiWatch *watch = poll.poll()->watch_new(poll.poll(), m_pair[0], AvahiWatchEvent(0),
                                                   watchCallback, &record);
        QTest::qWait(0);
        QCOMPARE(record.calls, 0);
        record.onWatch = [&](AvahiWatch *w) { record.api->watch_update(w, AvahiWatchEvent(0)); };
        poll.poll()->watch_update(watch, AVAHI_WATCH_OUT);
        QTRY_COMPARE(record.calls, 1);
        QCOMPARE(record.lastEvent, AVAHI_WATCH_OUT);
        poll.poll()->watch_free(watch);
    }

    void watchFreedInsideItsCallbackStopsReporting()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        poll.poll()->watch_new(poll.poll(), m_pair[0], AVAHI_WATCH_OUT, watchCallback, &record);
        // Nothing keeps the watch pointer, because the hook frees the watch inside its own
        // callback.
        record.onWatch = [&](AvahiWatch *w) { record.api->watch_free(w); };
        QTRY_COMPARE(record.calls, 1);
        // The socket stays writable: a notifier left behind would keep calling.
        QTest::qWait(50);
        QCOMPARE(record.calls, 1);
    }

    void timeoutFiresAtItsAbsoluteTimeOnce()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        // when is computed before the clock starts, so the measured wait can fall slightly short
        // of 40 ms; checking for 39 ms allows that gap.
        const timeval when = inMilliseconds(40);
        QElapsedTimer clock;
        clock.start();
        AvahiTimeout *timeout =
            poll.poll()->timeout_new(poll.poll(), &when, timeoutCallback, &record);
        QTRY_COMPARE(record.calls, 1);
        QVERIFY(clock.elapsed() >= 39);
        // Waiting past the deadline again shows the timeout fires only once.
        QTest::qWait(60);
        QCOMPARE(record.calls, 1);
        poll.poll()->timeout_free(timeout);
    }

    void timeoutWithoutTimeNeverFires()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        // A null time leaves the timeout unarmed. timeout_update later arms it with "now".
        AvahiTimeout *timeout =
            poll.poll()->timeout_new(poll.poll(), nullptr, timeoutCallback, &record);
        QTest::qWait(30);
        QCOMPARE(record.calls, 0);
        const timeval soon = inMilliseconds(0);
        poll.poll()->timeout_update(timeout, &soon);
        QTRY_COMPARE(record.calls, 1);
        // Disarming an already-fired timeout with a null time before freeing it.
        poll.poll()->timeout_update(timeout, nullptr);
        poll.poll()->timeout_free(timeout);
    }

    void timeoutReArmedOrFreedInsideItsCallback()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        // calls already counts the current firing. Firings 1 and 2 re-arm the timeout 5 ms ahead,
        // and firing 3 frees it, so exactly 3 calls happen.
        record.onTimeout = [&](AvahiTimeout *t) {
            if (record.calls < 3) {
                const timeval next = inMilliseconds(5);
                record.api->timeout_update(t, &next);
            } else {
                record.api->timeout_free(t);
            }
        };
        const timeval when = inMilliseconds(5);
        poll.poll()->timeout_new(poll.poll(), &when, timeoutCallback, &record);
        QTRY_COMPARE(record.calls, 3);
        // Checks that no firing follows the free made inside the callback.
        QTest::qWait(30);
        QCOMPARE(record.calls, 3);
    }

    // At once: before one set half a second ahead, whose callback sees it fired. Told apart by
    // their order, not by a clock, the two hold on a loaded machine.
    void timeoutInThePastFiresAtOnce()
    {
        Quorvel::AvahiQtPoll poll;
        Record record(poll.poll());
        Record later(poll.poll());
        int firedBeforeLater = -1;
        // Records how often the past timeout had fired when the later one fires; the value 1 means
        // it fired first.
        later.onTimeout = [&](AvahiTimeout *) { firedBeforeLater = record.calls; };
        const timeval past = inMilliseconds(-1000);
        AvahiTimeout *timeout =
            poll.poll()->timeout_new(poll.poll(), &past, timeoutCallback, &record);
        const timeval soon = inMilliseconds(500);
        AvahiTimeout *laterTimeout =
            poll.poll()->timeout_new(poll.poll(), &soon, timeoutCallback, &later);
        // The long limit only allows for a slow machine; the test checks order, not timing.
        QTRY_COMPARE_WITH_TIMEOUT(later.calls, 1, 30000);
        QCOMPARE(firedBeforeLater, 1);
        QCOMPARE(record.calls, 1);
        poll.poll()->timeout_free(laterTimeout);
        poll.poll()->timeout_free(timeout);
    }
};

QUORVEL_GUILESS_TEST_MAIN(AvahiQtPollTest)
#include "AvahiQtPollTest.moc"
