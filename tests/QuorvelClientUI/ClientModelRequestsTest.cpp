/*
 * Tests a client model's requests to a test host over a real loopback link: presses, waited runs,
 * tries, checks, deck updates, their time-outs, and how each ends when the link drops, the model
 * goes or the caller goes. Session pairs a TestHost with a model and connects them; tests set the
 * host's flags (silent, holdReplies, withholdDeck, states) before connect() starts it, then read
 * host.received to see what the model sent. Answer<T> supplies a context object and a handler and
 * waits for the reply. init() clears the settings and the deck cache file so no test inherits a
 * remembered deck.
 */
#include "ClientTestSupport.h"
#include "ModelBuilders.h"
#include "QuorvelClientUI/ClientDiagnostics.h"
#include "QuorvelClientUI/DeckCache.h"
#include "TestEntry.h"

#include <QUuid>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <array>
#include <cstddef>
#include <new>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using namespace Quorvel::ClientTest;
using Outcome = ClientModel::TestOutcome;
using RunOutcome = ClientModel::RunOutcome;

namespace {

// A check whose command is "true", for requests where only the arrival of an answer matters, not
// the state it reports.
StatusCheck shellCheck()
{
    return StatusCheck{StatusCheck::Kind::shellExitCode, "true", std::nullopt, std::nullopt};
}

// checkedAt is a fixed instant so that two states built with the same id and isOn compare equal,
// as stateUpdatesMerge needs when it compares "temp" whole.
ControlState switchState(const QString &id, bool isOn)
{
    ControlState result;
    result.id = id;
    result.isOn = isOn;
    result.checkedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return result;
}

// A model connected to a host of its own.
struct Session {
    // The host is built here but not started, so a test can set its flags between construction and
    // connect().
    explicit Session(ClientTimings timings = fastTimings())
        : host(firstCode(), sampleDeck(), uniqueHostName()),
          model("Remote", KeychainTokenStore(), true, timings)
    {}

    // Saving the host's code in the keyring under its id before connectTo() lets the model pair
    // without asking for a code. Returns false if the host does not start, the save fails, or the
    // model is not connected within answerLimitMs.
    bool connect()
    {
        if (!host.start() || !Keyring().save(firstCode(), host.hostID()))
            return false;
        model.connectTo(host.listing());
        return QTest::qWaitFor([this] { return model.session().isConnected(); }, answerLimitMs);
    }

    std::optional<Message::TriggerAction> lastTrigger() const
    {
        // Walks from the newest message back, so the result is the most recent trigger; nullopt
        // when the host got none, which the tests use to prove nothing was sent.
        for (auto it = host.received.rbegin(); it != host.received.rend(); ++it) {
            if (const auto *trigger = it->as<Message::TriggerAction>())
                return *trigger;
        }
        return std::nullopt;
    }

    // host is declared before model, so the model is destroyed first and ends its link while the
    // host still exists.
    TestHost host;
    ClientModel model;
};

// The requests that answer their caller later.
enum class RequestKind { run, tryAction, check, deckUpdate };
// What comes after the caller went: the host's answer, the time-out, or the model's own end.
enum class AfterCallerWent { answer, timeOut, modelGone };

// Starts one request of that kind whose handler counts its answers.
void startRequest(ClientModel &model, RequestKind kind, QObject *receiver,
                  const std::shared_ptr<int> &answers)
{
    // The handler holds the shared counter by value, so counting still works after the receiver is
    // freed; its auto parameter lets one lambda serve all four answer types.
    const auto count = [answers](auto) { ++*answers; };
    switch (kind) {
    case RequestKind::run:
        model.session().requests().runControl("lamp", std::nullopt, receiver, count);
        return;
    case RequestKind::tryAction:
        model.session().requests().test(shellAction("true"), receiver, count);
        return;
    case RequestKind::check:
        model.session().requests().check(shellCheck(), receiver, count);
        return;
    case RequestKind::deckUpdate:
        model.session().requests().updateDeck(sampleDeck("Changed"), receiver, count);
        return;
    }
}

} // namespace

// Sending to the host and waiting for its replies, with their time-outs, against a real host link
// on loopback.
class ClientModelRequestsTest : public QObject {
    Q_OBJECT

private slots:
    // Removing the cache file matters for diagnosticSummary, whose "(remembered)" line must come
    // from this test's own connection.
    void init()
    {
        openClientSettings()->clear();
        QFile::remove(DeckCache::defaultPath());
    }

    void pressRunsTheActionAndTheResultBecomesANotice()
    {
        // A press without a handler marks its control pending at once and clears the mark when the
        // host's result arrives as a notice; the notice carries the control's title from the
        // sample deck, not its id.
        Session session;
        QVERIFY(session.connect());
        session.model.session().requests().runControl("lamp", std::nullopt);
        QVERIFY(session.model.marks().pendingControls().contains("lamp"));
        QTRY_COMPARE(session.model.marks().lastNotice(), std::optional<QString>("Desk Lamp: done"));
        QVERIFY(session.model.marks().pendingControls().isEmpty());

        // A switch press sends its wanted state; false must travel as false, not be dropped as
        // absent.
        session.model.session().requests().runControl("fan", false);
        QTRY_VERIFY(session.lastTrigger() && session.lastTrigger()->controlID == "fan");
        QCOMPARE(session.lastTrigger()->desiredState, std::optional<bool>(false));
        QTRY_COMPARE(session.model.marks().lastNotice(), std::optional<QString>("Fan: done"));
    }

    // Generated ids travel in the standard form with upper-case digits, from a press as from a
    // request that waits for its reply.
    void requestIdsAreUpperCaseUuids()
    {
        Session session;
        QVERIFY(session.connect());
        // Three requests go out: this press, the waited run and the try, so the host should hold
        // exactly three ids.
        session.model.session().requests().runControl("lamp", std::nullopt);
        Answer<RunOutcome> run;
        session.model.session().requests().runControl("lamp", std::nullopt, run.context(),
                                                      run.handler());
        Answer<Outcome> tried;
        session.model.session().requests().test(shellAction("true", {.timeout = 2}),
                                                tried.context(), tried.handler());
        QVERIFY(run.wait() && tried.wait());

        QStringList ids;
        for (const Message &message : session.host.received) {
            if (const auto *trigger = message.as<Message::TriggerAction>())
                ids.append(trigger->requestID);
            if (const auto *test = message.as<Message::Test>())
                ids.append(test->requestID);
        }
        QCOMPARE(ids.size(), 3);
        for (const QString &id : std::as_const(ids)) {
            QCOMPARE(id, id.toUpper());
            QVERIFY2(!QUuid::fromString(id).isNull(), qPrintable(id));
            // 36 is the standard form: 32 hex digits and four hyphens.
            QCOMPARE(id.size(), 36);
        }
    }

    // A press that went nowhere must not leave its control waiting for a result.
    void pressWithoutALinkSaysNotConnectedAndLeavesNothingPending()
    {
        // This model never connects, so the press is refused synchronously; no QTRY is needed for
        // the notice.
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.session().requests().runControl("lamp", std::nullopt);
        QCOMPARE(model.marks().lastNotice(), std::optional<QString>("Not connected"));
        QVERIFY(model.marks().pendingControls().isEmpty());
        // A switch press is refused the same way and likewise marks nothing pending.
        model.session().requests().runControl("fan", true);
        QVERIFY(model.marks().pendingControls().isEmpty());
    }

    void runGetsTheHostsResult()
    {
        // When a handler waits for the run, the result goes to it alone: no notice is set and the
        // handler is called exactly once.
        Session session;
        QVERIFY(session.connect());
        Answer<RunOutcome> run;
        session.model.session().requests().runControl("lamp", std::nullopt, run.context(),
                                                      run.handler());
        QVERIFY(session.model.marks().pendingControls().contains("lamp"));
        QCOMPARE(run.wait(), std::optional<RunOutcome>({true, "done"}));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
        QCOMPARE(session.model.marks().lastNotice(), std::nullopt);
        QCOMPARE(run.count(), 1);
    }

    // The host answers an id its deck lacks with an error, never with a result: the run must not
    // wait its full time for it.
    void runOfAnActionTheDeckLacksAnswersAtOnce()
    {
        // No trigger reaches the host, and the refusal arrives well inside the two-second wait
        // with a text that names the host.
        Session session;
        QVERIFY(session.connect());
        Answer<RunOutcome> run;
        session.model.session().requests().runControl("nope", std::nullopt, run.context(),
                                                      run.handler());
        const QString expected = "There's no action nope on " + session.host.info.hostName + ".";
        QCOMPARE(run.wait(2000), std::optional<RunOutcome>({false, expected}));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
        QVERIFY(!session.lastTrigger());
    }

    void hostsUnknownControlErrorEndsTheRun()
    {
        Session session;
        QVERIFY(session.connect());
        // The host quietly drops the first control while the model keeps the full deck, so the
        // model sends the run and the host's unknown-control error is what ends it.
        Deck without = sampleDeck();
        without.controls.erase(without.controls.begin());
        session.host.setDeckQuietly(without);

        Answer<RunOutcome> run;
        session.model.session().requests().runControl("lamp", true, run.context(), run.handler());
        const QString expected = "There's no action lamp on " + session.host.info.hostName + ".";
        QCOMPARE(run.wait(2000), std::optional<RunOutcome>({false, expected}));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
        QVERIFY(session.model.session().requests().pending().ids().isEmpty());
        QCOMPARE(session.model.marks().lastNotice(), std::nullopt);

        // A press of it is not waited on; the refusal still ends its pending mark.
        session.model.session().requests().runControl("lamp", std::nullopt);
        // An unwaited press gets the error as a notice built from the error code and its message.
        QTRY_COMPARE(session.model.marks().lastNotice(),
                     std::optional<QString>("unknown_control: lamp"));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
    }

    void silentHostTimesOutWithTheRightTexts()
    {
        // All four waits are cut to 100 ms against a silent host; the try's own 0.05 s plus the
        // 100 ms margin also ends well inside the test's waits.
        ClientTimings timings = fastTimings();
        timings.runTimeout = 100ms;
        timings.checkTimeout = 100ms;
        timings.deckUpdateTimeout = 100ms;
        timings.testMargin = 100ms;
        Session session(timings);
        session.host.silent = true;
        QVERIFY(session.connect());

        Answer<RunOutcome> run;
        Answer<Outcome> tried;
        Answer<Outcome> checked;
        Answer<QStringList> updated;
        session.model.session().requests().runControl("lamp", std::nullopt, run.context(),
                                                      run.handler());
        session.model.session().requests().test(shellAction("true", {.timeout = 0.05}),
                                                tried.context(), tried.handler());
        session.model.session().requests().check(shellCheck(), checked.context(),
                                                 checked.handler());
        session.model.session().requests().updateDeck(sampleDeck(), updated.context(),
                                                      updated.handler());
        // Four ids pending shows each request is tracked until its time-out.
        QCOMPARE(session.model.session().requests().pending().ids().size(), 4);

        const QString noAnswer = "No answer from the host.";
        // A run's time-out text names the host; the other three share one generic text, and a deck
        // update reports it as its only error line.
        QCOMPARE(run.wait(), std::optional<RunOutcome>(
                                 {false, "No answer from " + session.host.info.hostName + "."}));
        QCOMPARE(tried.wait(), std::optional<Outcome>(Outcome::failed(noAnswer)));
        QCOMPARE(checked.wait(), std::optional<Outcome>(Outcome::failed(noAnswer)));
        QCOMPARE(updated.wait(), std::optional<QStringList>(QStringList{noAnswer}));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
        QVERIFY(session.model.session().requests().pending().ids().isEmpty());
    }

    void triesWaitTheActionsOwnTimePlusTheMargin_data()
    {
        QTest::addColumn<std::optional<double>>("actionTimeout");
        QTest::addColumn<int>("expectedMs");
        // With its own 0.3 s the try waits at least 300 + 100 ms margin = 400 ms; without one, the
        // 250 ms default is the lower bound checked, so either waiting 250 or 350 ms passes.
        QTest::newRow("own time-out") << std::optional<double>(0.3) << 400;
        QTest::newRow("no time-out") << std::optional<double>() << 250;
    }

    void triesWaitTheActionsOwnTimePlusTheMargin()
    {
        QFETCH(std::optional<double>, actionTimeout);
        QFETCH(int, expectedMs);
        ClientTimings timings = fastTimings();
        timings.testMargin = 100ms;
        timings.testDefaultTimeout = 250ms;
        Session session(timings);
        session.host.silent = true;
        QVERIFY(session.connect());

        // The clock starts before the request is sent, so the elapsed time covers the whole wait.
        QElapsedTimer clock;
        clock.start();
        Answer<Outcome> tried;
        session.model.session().requests().test(shellAction("true", {.timeout = actionTimeout}),
                                                tried.context(), tried.handler());
        QVERIFY(tried.wait());
        QVERIFY2(clock.elapsed() >= expectedMs, qPrintable(QString::number(clock.elapsed())));
    }

    // Qt may fire a timer of 2 s or more up to 5 % early; a time-out is a promise and must never
    // end a wait before its time. Time-outs spread over a whole second catch any rounding.
    void timeOutsNeverEndEarly()
    {
        // Qt rounds timers from 2 s on; twenty of them 50 ms apart cover every fraction of a
        // second.
        constexpr auto margin = 2000ms;
        // Twenty requests 50 ms apart give promised waits of 2000, 2050, … 2950 ms.
        constexpr int spreadStepMs = 50;
        constexpr int requests = 20;
        ClientTimings timings = fastTimings();
        timings.testMargin = margin;
        Session session(timings);
        session.host.silent = true;
        QVERIFY(session.connect());

        QElapsedTimer clock;
        clock.start();
        // Each handler records its promised wait and the moment it ended; the list is shared so
        // the handlers can append after the loop.
        auto ended = std::make_shared<QList<std::pair<qint64, qint64>>>();
        QObject context;
        for (int i = 0; i < requests; ++i) {
            const int extraMs = i * spreadStepMs;
            // The action's own time-out is extraMs in seconds, so the promised wait is the 2000 ms
            // margin plus extraMs, e.g. 2000 + 350 = 2350 ms for i = 7.
            const qint64 timeoutMs = margin.count() + extraMs;
            session.model.session().requests().test(
                shellAction("true", {.timeout = extraMs / 1000.0}), &context,
                [ended, &clock, timeoutMs](const Outcome &) {
                    ended->append({timeoutMs, clock.elapsed()});
                });
        }
        // Waits for all twenty answers before checking any, so a late timer is not taken as
        // missing.
        QTRY_COMPARE_WITH_TIMEOUT(ended->size(), requests, answerLimitMs);
        for (const auto &[timeoutMs, elapsedMs] : std::as_const(*ended))
            QVERIFY2(elapsedMs >= timeoutMs,
                     qPrintable(
                         QStringLiteral("%1 ms ended after %2 ms").arg(timeoutMs).arg(elapsedMs)));
    }

    void droppedConnectionFailsEveryWaitingRequestAtOnce()
    {
        Session session;
        // A silent host keeps all four requests waiting, so only the drop can end them.
        session.host.silent = true;
        QVERIFY(session.connect());

        Answer<RunOutcome> first;
        Answer<RunOutcome> second;
        Answer<Outcome> tried;
        Answer<QStringList> updated;
        session.model.session().requests().runControl("lamp", std::nullopt, first.context(),
                                                      first.handler());
        session.model.session().requests().runControl("fan", true, second.context(),
                                                      second.handler());
        session.model.session().requests().test(shellAction("true"), tried.context(),
                                                tried.handler());
        session.model.session().requests().updateDeck(sampleDeck(), updated.context(),
                                                      updated.handler());
        // Five messages: the four requests plus one more, as in
        // anAnswerForACallerThatWentIsDropped where two requests make three.
        QTRY_COMPARE(session.host.received.size(), size_t(5));

        // Stopping the host must end every waiting request at once, not at its time-out; 5000 ms
        // is the bound allowed for that.
        session.host.stop();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(first.wait() && second.wait() && tried.wait() && updated.wait());
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(first.wait()->ok, false);
        QCOMPARE(tried.wait(), std::optional<Outcome>(Outcome::failed("No answer from the host.")));
        QVERIFY(session.model.marks().pendingControls().isEmpty());
        QVERIFY(session.model.session().requests().pending().ids().isEmpty());
    }

    void disconnectAnswersWaitingRequests()
    {
        Session session;
        session.host.silent = true;
        QVERIFY(session.connect());
        Answer<Outcome> checked;
        session.model.session().requests().check(shellCheck(), checked.context(),
                                                 checked.handler());
        // Disconnecting on purpose answers the waiting check with the same text a time-out gives,
        // within a second.
        session.model.disconnectFromHost();
        QCOMPARE(checked.wait(1000),
                 std::optional<Outcome>(Outcome::failed("No answer from the host.")));
    }

    void modelGoneAnswersWaitingRequests()
    {
        // The session lives on the heap so the model can be destroyed mid-test; withholdDeck gives
        // the model host info but no deck, which keeps waitUntilConnected waiting.
        auto session = std::make_unique<Session>();
        session->host.silent = true;
        session->host.withholdDeck = true;
        QVERIFY(session->host.start());
        QVERIFY(Keyring().save(firstCode(), session->host.hostID()));
        session->model.connectTo(session->host.listing());
        QTRY_VERIFY(session->model.session().facts().hostInfo().has_value());
        Answer<RunOutcome> run;
        Answer<bool> waited;
        Answer<QStringList> summary;
        session->model.session().requests().runControl("lamp", std::nullopt, run.context(),
                                                       run.handler());
        session->model.waitUntilConnected(60s, waited.context(), waited.handler());
        // Handing the finder the host's listing gives the summary a host to describe.
        session->model.finder().receiveHosts({session->host.listing()});
        Quorvel::diagnosticSummary(session->model, summary.context(), summary.handler());
        // Destroying the model must answer the run, the wait and the summary, each exactly once,
        // rather than leave them unanswered or answer twice.
        session.reset();
        QCOMPARE(run.wait(1000)->ok, false);
        QCOMPARE(waited.wait(1000), std::optional<bool>(false));
        QVERIFY(summary.wait());
        QCOMPARE(run.count(), 1);
        QCOMPARE(waited.count(), 1);
        QCOMPARE(summary.count(), 1);
    }

    // A caller gone before its answer hears nothing, even when another object now lives where
    // it lived: the answer must not go to whatever is at the old address.
    void aCallerGoneBeforeTheAnswerHearsNothing()
    {
        Session session;
        session.host.silent = true;
        QVERIFY(session.connect());
        // Counts answers from all four kinds through one lambda wrapped in std::function of each
        // answer type.
        int answers = 0;
        const auto count = [&answers](const auto &) { ++answers; };
        // Each caller is built, asks, is destroyed, and a stranger is built in its place.
        constexpr int callers = 4;
        struct Place {
            // Raw storage sized and aligned for a QObject, so a new QObject can be built at
            // exactly the address of a freed caller.
            alignas(QObject) std::byte bytes[sizeof(QObject)];
        };
        std::array<Place, callers> places;
        // Placement new builds a caller in the given slot and returns its address.
        const auto callerAt = [&places](int i) { return new (places[i].bytes) QObject; };
        session.model.session().requests().runControl("lamp", std::nullopt, callerAt(0),
                                                      std::function<void(RunOutcome)>(count));
        session.model.session().requests().test(shellAction("true"), callerAt(1),
                                                std::function<void(Outcome)>(count));
        session.model.session().requests().check(shellCheck(), callerAt(2),
                                                 std::function<void(Outcome)>(count));
        session.model.session().requests().updateDeck(sampleDeck(), callerAt(3),
                                                      std::function<void(QStringList)>(count));
        std::array<QObject *, callers> strangers{};
        for (int i = 0; i < callers; ++i) {
            // Destroys the caller in place, then builds a stranger at the same address, so an
            // answer keyed only on the address would reach the stranger.
            std::launder(reinterpret_cast<QObject *>(places[i].bytes))->~QObject();
            strangers[i] = callerAt(i);
        }
        // Every waiting request is answered now, with no answer from the host.
        session.model.disconnectFromHost();
        // Delivers any answer the disconnect posted as an event before the count is checked.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(answers, 0);
        // The strangers were built with placement new in the array's storage, so they are
        // destroyed by hand, not deleted.
        for (QObject *stranger : strangers)
            stranger->~QObject();
    }

    void anAnswerForACallerThatWentIsDropped_data()
    {
        // Four kinds times three moments give twelve rows.
        QTest::addColumn<RequestKind>("kind");
        QTest::addColumn<AfterCallerWent>("after");
        const std::pair<RequestKind, const char *> kinds[] = {
            {RequestKind::run, "run"},
            {RequestKind::tryAction, "try"},
            {RequestKind::check, "check"},
            {RequestKind::deckUpdate, "deck update"},
        };
        const std::pair<AfterCallerWent, const char *> moments[] = {
            {AfterCallerWent::answer, "the answer"},
            {AfterCallerWent::timeOut, "the time-out"},
            {AfterCallerWent::modelGone, "the model's end"},
        };
        for (const auto &[kind, kindName] : kinds) {
            for (const auto &[after, afterName] : moments)
                QTest::addRow("%s, caller gone before %s", kindName, afterName) << kind << after;
        }
    }

    // A window closed or a script call ended while its request was out: whatever ends the
    // request later must not reach the caller's freed object, and a caller still there gets its
    // answer as usual.
    void anAnswerForACallerThatWentIsDropped()
    {
        QFETCH(RequestKind, kind);
        QFETCH(AfterCallerWent, after);
        ClientTimings timings = fastTimings();
        // Only the time-out rows shorten the waits to 200 ms, so the time-out comes inside the
        // test's wait.
        if (after == AfterCallerWent::timeOut) {
            timings.runTimeout = 200ms;
            timings.testDefaultTimeout = 200ms;
            timings.checkTimeout = 200ms;
            timings.deckUpdateTimeout = 200ms;
        }
        auto session = std::make_unique<Session>(timings);
        // For the answer rows the host receives but holds its replies until released; for the
        // other rows it never replies.
        session->host.holdReplies = after == AfterCallerWent::answer;
        session->host.silent = after != AfterCallerWent::answer;
        QVERIFY(session->connect());

        auto went = std::make_unique<QObject>();
        QObject stays;
        const auto wentAnswers = std::make_shared<int>(0);
        const auto staysAnswers = std::make_shared<int>(0);
        startRequest(session->model, kind, went.get(), wentAnswers);
        // Two requests of the same kind: one for a caller that will go, one for a caller that
        // stays and proves the ending event still answers.
        startRequest(session->model, kind, &stays, staysAnswers);
        QCOMPARE(session->model.session().requests().pending().ids().size(), 2);
        // Three messages: the two requests plus one more, so both requests have reached the host
        // before the first caller goes.
        QTRY_COMPARE(session->host.received.size(), size_t(3));
        // The caller is freed while its request is still out.
        went.reset();

        // The time-out rows need no step here: the 200 ms waits end both requests on their own.
        if (after == AfterCallerWent::answer)
            session->host.releaseReplies();
        else if (after == AfterCallerWent::modelGone)
            session.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*staysAnswers, 1, answerLimitMs);
        // Flushes posted events so any answer queued for the freed caller would be counted.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(*wentAnswers, 0);
        // With the model still there, the freed caller's request must be gone from the pending
        // list too, not just silenced.
        if (session)
            QVERIFY(session->model.session().requests().pending().ids().isEmpty());
    }

    void replyAfterTheTimeOutBecomesANotice()
    {
        ClientTimings timings = fastTimings();
        // The run times out after 50 ms against a silent host, so its handler hears a failure
        // first.
        timings.runTimeout = 50ms;
        Session session(timings);
        session.host.silent = true;
        QVERIFY(session.connect());
        Answer<RunOutcome> run;
        session.model.session().requests().runControl("lamp", std::nullopt, run.context(),
                                                      run.handler());
        QVERIFY(run.wait());
        QVERIFY(!run.wait()->ok);

        const Message::TriggerAction trigger = *session.lastTrigger();
        // A late result carrying the timed-out request's id becomes a notice with the control's
        // title; with no message the text after the colon is empty, and the handler is not called
        // a second time.
        session.host.broadcast(
            Message(Message::ActionResult{trigger.requestID, "lamp", false, std::nullopt}));
        QTRY_COMPARE(session.model.marks().lastNotice(),
                     std::optional<QString>("Desk Lamp failed: "));
        QCOMPARE(run.count(), 1);
    }

    void repliesOfTheRightKind()
    {
        // With a replying host, a try and a check each get an outcome of their own kind.
        Session session;
        QVERIFY(session.connect());
        Answer<Outcome> tried;
        Answer<Outcome> checked;
        Answer<QStringList> updated;
        session.model.session().requests().test(shellAction("true", {.timeout = 2}),
                                                tried.context(), tried.handler());
        session.model.session().requests().check(shellCheck(), checked.context(),
                                                 checked.handler());
        QCOMPARE(tried.wait(), std::optional<Outcome>(Outcome::action(true, "tested")));
        QCOMPARE(checked.wait(), std::optional<Outcome>(Outcome::statusCheck(true, "tested")));

        const Deck changed = sampleDeck("Changed");
        session.model.session().requests().updateDeck(changed, updated.context(),
                                                      updated.handler());
        // An empty list means the update was accepted; the model then shows the new deck and
        // writes it to the deck cache.
        QCOMPARE(updated.wait(), std::optional<QStringList>(QStringList()));
        QTRY_COMPARE(session.model.session().deck(), std::optional<Deck>(changed));
        QTRY_COMPARE(DeckCache().deck(), std::optional<Deck>(changed));
    }

    void unsolicitedResultsAndErrorsBecomeNotices()
    {
        Session session;
        QVERIFY(session.connect());
        // Results and errors with ids the model never sent become notices, and none of them ends
        // the connection.
        session.host.broadcast(Message(Message::DeckUpdateResult{"x", false, {"one", "two"}}));
        QTRY_COMPARE(session.model.marks().lastNotice(),
                     std::optional<QString>("Actions not updated: one; two"));
        session.host.broadcast(Message(Message::ActionResult{"y", "gone", true, std::nullopt}));
        QTRY_COMPARE(session.model.marks().lastNotice(), std::optional<QString>("gone: ok"));
        session.host.broadcast(
            Message(Message::Error{Message::ErrorCode::deckEditingDisabled, "off here"}));
        QTRY_COMPARE(session.model.marks().lastNotice(),
                     std::optional<QString>("deck_editing_disabled: off here"));
        QVERIFY(session.model.session().isConnected());
    }

    void stateUpdatesMerge()
    {
        Session session;
        // The host sends these two states on connect; the wait for two entries ensures they are in
        // before the spy starts counting.
        session.host.states = {switchState("fan", true), switchState("temp", false)};
        QVERIFY(session.connect());
        QTRY_COMPARE(session.model.session().hostStates().all().size(), 2);
        QSignalSpy changes(&session.model.session().hostStates(), &HostStates::statesChanged);

        // An empty update and a one-switch update together must raise exactly one change, and the
        // one-switch update leaves "temp" as it was.
        session.host.broadcast(Message(Message::StateUpdate{{}}));
        session.host.broadcast(Message(Message::StateUpdate{{switchState("fan", false)}}));
        QTRY_COMPARE(session.model.session().hostStates().state("fan")->isOn,
                     std::optional<bool>(false));
        QCOMPARE(session.model.session().hostStates().state("temp"),
                 std::optional<ControlState>(switchState("temp", false)));
        QCOMPARE(changes.size(), 1);
    }

    void waitUntilConnected()
    {
        // A model that never connects answers a zero-length wait with false; after the call its
        // finder is browsing.
        ClientModel idle("Remote", KeychainTokenStore(), false, fastTimings());
        Answer<bool> now;
        idle.waitUntilConnected(0ms, now.context(), now.handler());
        QCOMPARE(now.wait(1000), std::optional<bool>(false));
        QVERIFY(idle.finder().isBrowsing());

        Session session;
        // The host sends its info but withholds the deck, and the model does not count that as
        // connected, so the 200 ms wait ends false.
        session.host.withholdDeck = true;
        QVERIFY(session.host.start());
        QVERIFY(Keyring().save(firstCode(), session.host.hostID()));
        session.model.connectTo(session.host.listing());
        QTRY_VERIFY(session.model.session().facts().hostInfo().has_value());
        Answer<bool> withoutDeck;
        session.model.waitUntilConnected(200ms, withoutDeck.context(), withoutDeck.handler());
        QCOMPARE(withoutDeck.wait(), std::optional<bool>(false));

        Answer<bool> withDeck;
        // Once the deck arrives the longer wait ends true without running out.
        session.model.waitUntilConnected(10s, withDeck.context(), withDeck.handler());
        session.host.broadcast(Message(sampleDeck()));
        QCOMPARE(withDeck.wait(), std::optional<bool>(true));
    }

    void diagnosticSummary()
    {
        Session session;
        QVERIFY(session.connect());
        // Hands the finder the host's listing so the summary's hosts line has an entry.
        session.model.finder().receiveHosts({session.host.listing()});
        Answer<QStringList> summary;
        Quorvel::diagnosticSummary(session.model, summary.context(), summary.handler());
        const QString name = session.host.listing().name;
        const QStringList lines = *summary.wait();
        // Eight lines are expected in a fixed order: status, hosts found, remembered host,
        // browsing, network, host info, TLS, action count.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.at(0), "Status: connected to " + name);
        QCOMPARE(lines.at(1), "Hosts found: " + name + " (v2, code saved: yes)");
        QCOMPARE(lines.at(2), "Remembered host: " + name);
        QCOMPARE(lines.at(3), "Looking for hosts: no");
        QCOMPARE(lines.at(4), "Local network blocked: no; offline: no");
        QCOMPARE(lines.at(5), "Host: " + name + " 1.0, editing from other devices allowed");
        // The TLS line's text depends on the link, so only its prefix is checked.
        QVERIFY(lines.at(6).startsWith("TLS: "));
        QCOMPARE(lines.at(7), "Actions: 3");
        // The keyring never syncs here: no line speaks of iCloud.
        QVERIFY(!lines.join('\n').contains("iCloud"));

        // After a disconnect the summary reports not connected and counts the actions from the
        // deck the model kept, marked as remembered.
        session.model.disconnectFromHost();
        Answer<QStringList> later;
        Quorvel::diagnosticSummary(session.model, later.context(), later.handler());
        QVERIFY(later.wait()->contains("Actions: 3 (remembered)"));
        QCOMPARE(later.wait()->first(), "Status: not connected");
    }
};

QUORVEL_GUILESS_TEST_MAIN(ClientModelRequestsTest)
#include "ClientModelRequestsTest.moc"
