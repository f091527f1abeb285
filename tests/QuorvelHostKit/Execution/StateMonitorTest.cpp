#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/Execution/ProcessRun.h"
#include "QuorvelHostKit/Execution/StatePoller.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "TestEntry.h"

#include "ProcessAlive.h"
#include "TimerDescriptors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <ctime>
#include <sys/resource.h>

using namespace Quorvel;

namespace {

// So long that a check without its own interval runs once during a test.
constexpr double neverAgain = 3600;
// So short that a test sees several polls quickly.
constexpr double quickInterval = 0.05;

const QDateTime fixedNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

Control checked(const QString &id, StatusCheck::Kind kind, const QString &target,
                std::optional<double> interval = std::nullopt)
{
    Control control;
    control.id = id;
    control.title = id;
    control.type = ControlType::metric;
    control.statusCheck = StatusCheck{kind, target, interval, std::nullopt};
    return control;
}

Control unchecked(const QString &id)
{
    Control control;
    control.id = id;
    control.title = id;
    return control;
}

Deck deckOf(std::vector<Control> controls)
{
    return Deck{QStringLiteral("Test"), std::move(controls)};
}

// The checks under way (their programs running or their answers on the way): each has an owner
// of its own, a plain object among the children of the monitor's queue, until its answer is taken.
int checksUnderWay(const QObject &monitor)
{
    const QList<QObject *> children = monitor.findChildren<QObject *>();
    return int(std::count_if(children.cbegin(), children.cend(), [](const QObject *child) {
        return child->metaObject() == &QObject::staticMetaObject;
    }));
}

// The descriptors this process holds.
int descriptorsHeld()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files).size());
}

// Lowers the process's limit of open files for its life.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = std::min(limit, m_before.rlim_max);
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

} // namespace

class StateMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void steadyStateIsReportedOnce();
    void movingReadoutIsReportedOnEachMove();
    void eachCheckUsesItsOwnInterval();
    void waitBetweenChecksCountsTimeAsleep();
    void busyMarksAreAlwaysReported();
    void busyMarkSurvivesCheckInFlight();
    void recheckAfterRunStopsAtExpectedState();
    void recheckAfterRunWithoutExpectationChecksOnce();
    void recheckAfterRunWithNoAttemptsChecksNothing();
    void updateDropsRemovedActions();
    void updateBeforePollingPollsNothing();
    void updateRestartsOnlyChangedPollers();
    void checkOutlivedByItsActionIsDropped_data();
    void checkOutlivedByItsActionIsDropped();
    void abandonedCheckEndsItsProgram_data();
    void abandonedCheckEndsItsProgram();
    void recheckReadsOnlyThatApplication();
    void uncheckableActionsGiveNothing();
    void allStatesFollowDeckOrder();
    void equivalentSpellingsCheckTheFirstControl();
    void thousandsOfPollersStartOverSeveralTurns();
    void replacedPollersEndOverSeveralTurns();
    void endedPollersAnswerIsDropped_data();
    void endedPollersAnswerIsDropped();
    void droppedRunningChecksEndOverSeveralTurns();
    void destroyedMonitorEndsWhatIsLeftAfterIt();
    void checksRunningAtOnceStayWithinTheDescriptorLimit();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }
    void write(const QString &name, const QByteArray &content);
    int lines(const QString &name) const;
    // A shell_output check that counts its runs in name.count and prints the content of name.
    QString countingRead(const QString &name) const;
    std::unique_ptr<StateMonitor> makeMonitor(const Deck &deck,
                                              double defaultInterval = neverAgain);

    std::unique_ptr<QTemporaryDir> m_dir;
    SystemExecutor m_executor;
    QList<ControlState> m_reports;
};

void StateMonitorTest::init()
{
    // What an earlier test's monitor left to end (its pollers, their timers) goes first.
    QTRY_VERIFY(QCoreApplication::instance()
                    ->findChildren<CheckQueue *>(Qt::FindDirectChildrenOnly)
                    .isEmpty());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_reports.clear();
}

void StateMonitorTest::write(const QString &name, const QByteArray &content)
{
    QFile out(file(name));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

int StateMonitorTest::lines(const QString &name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    return int(in.readAll().count('\n'));
}

QString StateMonitorTest::countingRead(const QString &name) const
{
    return QStringLiteral("print >> '%1.count'; cat '%1' 2>/dev/null").arg(file(name));
}

std::unique_ptr<StateMonitor> StateMonitorTest::makeMonitor(const Deck &deck,
                                                            double defaultInterval)
{
    auto monitor = std::make_unique<StateMonitor>(&m_executor, deck, defaultInterval);
    monitor->setClock({.utc = [] { return fixedNow; }});
    return monitor;
}

void StateMonitorTest::steadyStateIsReportedOnce()
{
    write("level", "42\n");
    auto monitor = makeMonitor(deckOf(
        {checked("level", StatusCheck::Kind::shellOutput, countingRead("level"), quickInterval)}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });

    QTRY_VERIFY(lines("level.count") >= 3);
    monitor->stop();
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first(), (ControlState{"level", std::nullopt, "42", false, fixedNow}));
}

void StateMonitorTest::movingReadoutIsReportedOnEachMove()
{
    auto monitor = makeMonitor(
        deckOf({checked("temp", StatusCheck::Kind::shellOutput, countingRead("temp"))}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    monitor->stop();

    QStringList reported;
    for (const QByteArray value : {"20", "20", "21", "21", "20"}) {
        write("temp", value);
        const auto state = QCoro::waitFor(monitor->check("temp"));
        QVERIFY(state);
        QCOMPARE(state->detail, QString::fromLatin1(value));
    }
    for (const ControlState &state : std::as_const(m_reports))
        reported.append(*state.detail);
    QCOMPARE(reported, (QStringList{"20", "21", "20"}));
}

void StateMonitorTest::eachCheckUsesItsOwnInterval()
{
    auto monitor = makeMonitor(deckOf({
        checked("fast", StatusCheck::Kind::shellOutput, countingRead("fast"), quickInterval),
        checked("default", StatusCheck::Kind::shellOutput, countingRead("default")),
    }));
    monitor->startPolling([](const QList<ControlState> &) {});

    QTRY_VERIFY(lines("fast.count") >= 4);
    monitor->stop();
    QCOMPARE(lines("default.count"), 1);
}

// The wait for a check's next run goes on while the computer sleeps: a check of every hour
// runs an hour after the last, whatever part of it the computer slept, not an hour of being
// awake later. No test sleeps the computer; the wait's clock shows it.
void StateMonitorTest::waitBetweenChecksCountsTimeAsleep()
{
    auto monitor = makeMonitor(deckOf(
        {checked("hourly", StatusCheck::Kind::shellOutput, countingRead("hourly"), neverAgain)}));
    const auto waitsOfAnHour = [] {
        QList<TimerDescriptors::Armed> found;
        for (const TimerDescriptors::Armed &timer : TimerDescriptors::armed()) {
            if (timer.remaining > neverAgain - 600 && timer.remaining <= neverAgain)
                found.append(timer);
        }
        return found;
    };
    QVERIFY(waitsOfAnHour().isEmpty());
    monitor->startPolling([](const QList<ControlState> &) {});
    QTRY_COMPARE(lines("hourly.count"), 1);
    QTRY_COMPARE(waitsOfAnHour().size(), 1);
    QCOMPARE(waitsOfAnHour().first().clock, CLOCK_BOOTTIME);
    monitor->stop();
    // The ended poller goes, with its wait, in the check queue's next turn.
    QTRY_VERIFY(waitsOfAnHour().isEmpty());
}

void StateMonitorTest::busyMarksAreAlwaysReported()
{
    auto monitor = makeMonitor(deckOf({unchecked("record")}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });

    monitor->setBusy(true, "record");
    monitor->setBusy(false, "record");

    QCOMPARE(m_reports, (QList<ControlState>{
                            {"record", std::nullopt, std::nullopt, true, fixedNow},
                            {"record", std::nullopt, std::nullopt, false, fixedNow},
                        }));
}

void StateMonitorTest::busyMarkSurvivesCheckInFlight()
{
    const QString waitForGo =
        QStringLiteral("while [[ ! -e '%1' ]]; do sleep 0.01; done; print on").arg(file("go"));
    auto monitor =
        makeMonitor(deckOf({checked("switch", StatusCheck::Kind::shellOutput, waitForGo)}));

    auto pending = monitor->check("switch");
    monitor->setBusy(true, "switch");
    write("go", "");
    const auto state = QCoro::waitFor(pending);

    QVERIFY(state);
    QVERIFY(state->isBusy);
    QCOMPARE(state->detail, QStringLiteral("on"));
    QCOMPARE(monitor->allStates(), QList<ControlState>{*state});
}

void StateMonitorTest::recheckAfterRunStopsAtExpectedState()
{
    // Off for the first two checks, on from the third.
    const QString turnsOnAtThird =
        QStringLiteral("print >> '%1'; (( $(wc -l < '%1') >= 3 ))").arg(file("switch.count"));
    auto monitor =
        makeMonitor(deckOf({checked("switch", StatusCheck::Kind::shellExitCode, turnsOnAtThird)}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    monitor->stop();

    QCoro::waitFor(monitor->recheckAfterRun("switch", true, 10, 0.01));

    QCOMPARE(lines("switch.count"), 3);
    QCOMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports.last().isOn, true);
}

void StateMonitorTest::recheckAfterRunWithoutExpectationChecksOnce()
{
    auto monitor = makeMonitor(
        deckOf({checked("button", StatusCheck::Kind::shellOutput, countingRead("button"))}));
    QCoro::waitFor(monitor->recheckAfterRun("button", std::nullopt, 10, 0.01));
    QCOMPARE(lines("button.count"), 1);
}

void StateMonitorTest::recheckAfterRunWithNoAttemptsChecksNothing()
{
    auto monitor = makeMonitor(
        deckOf({checked("switch", StatusCheck::Kind::shellOutput, countingRead("switch"))}));
    QCoro::waitFor(monitor->recheckAfterRun("switch", false, 0, 0.01));
    QCoro::waitFor(monitor->recheckAfterRun("switch", false, -5, 0.01));
    QCOMPARE(lines("switch.count"), 0);
}

void StateMonitorTest::updateDropsRemovedActions()
{
    write("a", "1");
    write("b", "2");
    auto monitor = makeMonitor(deckOf({
        checked("a", StatusCheck::Kind::shellOutput, countingRead("a")),
        checked("b", StatusCheck::Kind::shellOutput, countingRead("b")),
    }));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    QTRY_COMPARE(monitor->allStates().size(), 2);

    monitor->update(deckOf({checked("b", StatusCheck::Kind::shellOutput, countingRead("b"))}));

    QTRY_COMPARE(monitor->findChildren<StatePoller *>().size(), 1);
    QCOMPARE(monitor->allStates(),
             (QList<ControlState>{{"b", std::nullopt, "2", false, fixedNow}}));
    // The check the deck still asks is not run again for the new deck.
    QCOMPARE(lines("b.count"), 1);
}

void StateMonitorTest::updateBeforePollingPollsNothing()
{
    auto monitor = makeMonitor(deckOf({}));
    monitor->update(
        deckOf({checked("a", StatusCheck::Kind::shellOutput, countingRead("a"), quickInterval)}));
    QCOMPARE(monitor->findChildren<StatePoller *>().size(), 0);
    QCOMPARE(monitor->allStates(), QList<ControlState>());
}

// A new deck costs what changed in it: a readout whose check it asks as before goes on with its
// poller, its schedule and its state, as many as the deck holds; one whose check now asks
// something else, or as often, starts anew and is checked at once.
void StateMonitorTest::updateRestartsOnlyChangedPollers()
{
    write("kept", "1");
    auto monitor = makeMonitor(deckOf({
        checked("kept", StatusCheck::Kind::shellOutput, countingRead("kept")),
        checked("retargeted", StatusCheck::Kind::shellOutput, countingRead("old")),
        checked("retimed", StatusCheck::Kind::shellOutput, countingRead("retimed")),
        checked("removed", StatusCheck::Kind::shellOutput, countingRead("removed")),
    }));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    QTRY_COMPARE(monitor->allStates().size(), 4);
    const auto pollers = [&monitor] {
        QHash<QString, QPointer<StatePoller>> byID;
        for (StatePoller *poller : monitor->findChildren<StatePoller *>())
            byID.insert(poller->id(), poller);
        return byID;
    };
    const QHash<QString, QPointer<StatePoller>> before = pollers();

    Control kept = checked("kept", StatusCheck::Kind::shellOutput, countingRead("kept"));
    kept.title = QStringLiteral("Renamed");
    monitor->update(deckOf({
        checked("added", StatusCheck::Kind::shellOutput, countingRead("added")),
        kept,
        checked("retargeted", StatusCheck::Kind::shellOutput, countingRead("new")),
        checked("retimed", StatusCheck::Kind::shellOutput, countingRead("retimed"), neverAgain / 2),
    }));

    QTRY_COMPARE(lines("added.count"), 1);
    QTRY_COMPARE(lines("new.count"), 1);
    QTRY_COMPARE(lines("retimed.count"), 2);
    // The added readout's first answer is in.
    QTRY_COMPARE(monitor->allStates().size(), 4);
    const QHash<QString, QPointer<StatePoller>> after = pollers();
    QStringList polled = after.keys();
    polled.sort();
    QCOMPARE(polled, (QStringList{"added", "kept", "retargeted", "retimed"}));
    QVERIFY(before.value("kept"));
    QVERIFY(after.value("kept") == before.value("kept"));
    for (const QString id : {"retargeted", "retimed", "removed"})
        QVERIFY2(!before.value(id), qPrintable(id));
    QCOMPARE(lines("kept.count"), 1);
    QCOMPARE(lines("old.count"), 1);
    QCOMPARE(lines("removed.count"), 1);
    QStringList ids;
    for (const ControlState &state : monitor->allStates())
        ids.append(state.id);
    QCOMPARE(ids, (QStringList{"added", "kept", "retargeted", "retimed"}));
    QCOMPARE(monitor->allStates().at(1).detail, QStringLiteral("1"));
}

void StateMonitorTest::checkOutlivedByItsActionIsDropped_data()
{
    QTest::addColumn<std::optional<QString>>("newTarget");
    QTest::addColumn<std::optional<double>>("newInterval");
    QTest::addColumn<bool>("stands");
    QTest::newRow("action removed") << std::optional<QString>() << std::optional<double>() << false;
    QTest::newRow("check asks something else")
        << std::optional<QString>("print new") << std::optional<double>() << false;
    QTest::newRow("only the interval changed")
        << std::optional<QString>() << std::optional<double>(neverAgain) << true;
}

void StateMonitorTest::checkOutlivedByItsActionIsDropped()
{
    QFETCH(std::optional<QString>, newTarget);
    QFETCH(std::optional<double>, newInterval);
    QFETCH(bool, stands);
    const QString waitForGo =
        QStringLiteral("while [[ ! -e '%1' ]]; do sleep 0.01; done; print old").arg(file("go"));
    auto monitor = makeMonitor(deckOf(
        {checked("readout", StatusCheck::Kind::shellOutput, waitForGo), unchecked("other")}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    monitor->stop();

    auto pending = monitor->check("readout");
    std::vector<Control> controls{unchecked("other")};
    if (newTarget || newInterval) {
        controls.push_back(checked("readout", StatusCheck::Kind::shellOutput,
                                   newTarget.value_or(waitForGo), newInterval));
    }
    monitor->update(deckOf(controls));
    if (newTarget)
        QTRY_COMPARE(m_reports.size(), 1);
    write("go", "");
    const auto state = QCoro::waitFor(pending);
    monitor->stop();

    QCOMPARE(state.has_value(), stands);
    QStringList reported;
    for (const ControlState &report : std::as_const(m_reports))
        reported.append(report.detail.value_or(QString()));
    const QStringList allStates = [&monitor] {
        QStringList details;
        for (const ControlState &state : monitor->allStates())
            details.append(state.detail.value_or(QString()));
        return details;
    }();
    if (stands) {
        QVERIFY(reported.contains("old"));
        QCOMPARE(allStates, QStringList{"old"});
    } else {
        QVERIFY2(!reported.contains("old"), qPrintable(reported.join(u',')));
        QCOMPARE(allStates, newTarget ? QStringList{"new"} : QStringList());
    }
}

void StateMonitorTest::abandonedCheckEndsItsProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ends");
    QTest::newRow("monitor destroyed") << QStringLiteral("destroy") << true;
    QTest::newRow("action removed") << QStringLiteral("remove") << true;
    QTest::newRow("check asks something else") << QStringLiteral("replace") << true;
    QTest::newRow("only the interval changed") << QStringLiteral("interval") << false;
    QTest::newRow("polling stopped") << QStringLiteral("stop") << false;
}

void StateMonitorTest::abandonedCheckEndsItsProgram()
{
    QFETCH(QString, how);
    QFETCH(bool, ends);
    // The shell and a child it waits for; the file appears whole, once both run.
    const QString command =
        QStringLiteral("sleep 600 & print $$ $! > '%1.part' && mv '%1.part' '%1'; wait; print done")
            .arg(file("pids"));
    auto monitor =
        makeMonitor(deckOf({checked("readout", StatusCheck::Kind::shellOutput, command)}));
    auto pending = monitor->check("readout");
    QTRY_VERIFY(QFile::exists(file("pids")));
    const QList<qint64> pids = readPids(file("pids"));
    QCOMPARE(pids.size(), 2);

    if (how == "destroy")
        monitor.reset();
    else if (how == "remove")
        monitor->update(deckOf({unchecked("readout")}));
    else if (how == "replace")
        monitor->update(deckOf({checked("readout", StatusCheck::Kind::shellOutput, "print new")}));
    else if (how == "interval")
        monitor->update(
            deckOf({checked("readout", StatusCheck::Kind::shellOutput, command, quickInterval)}));
    else
        monitor->stop();

    if (ends) {
        for (const qint64 pid : std::as_const(pids))
            QTRY_VERIFY(!isAlive(pid));
        QCOMPARE(QCoro::waitFor(pending), std::nullopt);
    } else {
        // A check that still stands runs on and is answered once its child ends.
        QVERIFY(::kill(pid_t(pids.last()), SIGTERM) == 0);
        const auto state = QCoro::waitFor(pending);
        QVERIFY(state);
        QCOMPARE(state->detail, QStringLiteral("done"));
    }
}

void StateMonitorTest::recheckReadsOnlyThatApplication()
{
    auto monitor = makeMonitor(deckOf({
        checked("mixer", StatusCheck::Kind::appControl, "com.example.mixer"),
        checked("other case", StatusCheck::Kind::appControl, "com.example.Mixer"),
        checked("other app", StatusCheck::Kind::appControl, "com.example.lights"),
        checked("shell", StatusCheck::Kind::shellOutput, "print com.example.mixer"),
    }));
    QCoro::waitFor(monitor->recheck("com.example.mixer"));
    QCOMPARE(monitor->allStates(),
             (QList<ControlState>{{"mixer", std::nullopt, "Controlling apps isn't available here",
                                   false, fixedNow}}));
}

void StateMonitorTest::uncheckableActionsGiveNothing()
{
    auto monitor = makeMonitor(deckOf({unchecked("plain")}));
    QCOMPARE(QCoro::waitFor(monitor->check("plain")), std::nullopt);
    QCOMPARE(QCoro::waitFor(monitor->check("unknown")), std::nullopt);
    QCOMPARE(monitor->allStates(), QList<ControlState>());
}

void StateMonitorTest::allStatesFollowDeckOrder()
{
    auto monitor = makeMonitor(deckOf({
        checked("first", StatusCheck::Kind::shellOutput, "print 1"),
        unchecked("second"),
        checked("third", StatusCheck::Kind::shellOutput, "print 3"),
    }));
    QCoro::waitFor(monitor->check("third"));
    monitor->setBusy(true, "not in the deck");
    monitor->setBusy(true, "second");
    QCoro::waitFor(monitor->check("first"));

    QStringList ids;
    for (const ControlState &state : monitor->allStates())
        ids.append(state.id);
    QCOMPARE(ids, (QStringList{"first", "second", "third"}));
}

void StateMonitorTest::equivalentSpellingsCheckTheFirstControl()
{
    // "ậ" composed, decomposed, and decomposed with its marks in the other order: one id,
    // whichever way it is spelled, also in a spelling no control uses.
    const QString composed = QStringLiteral("\u1ead");
    const QString decomposed = QStringLiteral("a\u0323\u0302");
    const QString reordered = QStringLiteral("a\u0302\u0323");
    auto monitor = makeMonitor(deckOf({
        checked(composed, StatusCheck::Kind::shellOutput, "print first"),
        checked(decomposed, StatusCheck::Kind::shellOutput, "print second"),
    }));
    for (const QString &id : {decomposed, composed, reordered}) {
        const auto state = QCoro::waitFor(monitor->check(id));
        QVERIFY(state);
        QCOMPARE(state->detail, QStringLiteral("first"));
    }
}

// A deck of thousands of readouts: their pollers, a timer each, start over several turns of the
// loop, so that the loop serves what else waits meanwhile; each checks once started, and a
// quick one last in the deck keeps its interval.
void StateMonitorTest::thousandsOfPollersStartOverSeveralTurns()
{
    constexpr int readouts = 2000;
    std::vector<Control> controls;
    // Answered at once without a program: this executor has no application controls.
    for (int i = 0; i < readouts; ++i)
        controls.push_back(checked(QStringLiteral("app-%1").arg(i), StatusCheck::Kind::appControl,
                                   QStringLiteral("player"), neverAgain));
    write("quick", "on\n");
    controls.push_back(
        checked("quick", StatusCheck::Kind::shellOutput, countingRead("quick"), quickInterval));
    auto monitor = makeMonitor(deckOf(controls));
    QSet<QString> reported;
    monitor->startPolling([&reported](const QList<ControlState> &states) {
        for (const ControlState &state : states)
            reported.insert(state.id);
    });
    const auto started = [&monitor] { return int(monitor->findChildren<StatePoller *>().size()); };
    QCOMPARE(started(), 0);
    // What the loop saw between turns.
    QList<int> seen;
    QTimer between;
    connect(&between, &QTimer::timeout, [&] { seen.append(started()); });
    between.start(0);

    // Long enough for a loaded machine: each start and check is quick, but there are thousands.
    QTRY_COMPARE_WITH_TIMEOUT(reported.size(), readouts + 1, 120000);
    QCOMPARE(started(), readouts + 1);
    QVERIFY2(std::any_of(seen.cbegin(), seen.cend(),
                         [](int count) { return count > 0 && count <= readouts; }),
             "every poller started in one turn");
    QTRY_VERIFY(lines("quick.count") >= 3);
    between.stop();
    monitor->stop();
}

// A deck that changes every check: the old pollers end at once (none checks again) and are
// deleted over several turns of the loop, as pollers start, before the new ones start; the loop
// serves what else waits in between.
void StateMonitorTest::replacedPollersEndOverSeveralTurns()
{
    constexpr int readouts = 200;
    const auto deckAsking = [](const QString &application) {
        std::vector<Control> controls;
        // Answered at once without a program: this executor has no application controls.
        for (int i = 0; i < readouts; ++i)
            controls.push_back(checked(QStringLiteral("app-%1").arg(i),
                                       StatusCheck::Kind::appControl, application, neverAgain));
        return deckOf(controls);
    };
    auto monitor = makeMonitor(deckAsking("player"));
    QSet<QString> reported;
    monitor->startPolling([&reported](const QList<ControlState> &states) {
        for (const ControlState &state : states)
            reported.insert(state.id);
    });
    QTRY_COMPARE_WITH_TIMEOUT(reported.size(), readouts, 60000);
    QList<QPointer<StatePoller>> old;
    for (StatePoller *poller : monitor->findChildren<StatePoller *>())
        old.append(poller);
    QCOMPARE(old.size(), readouts);
    // Each reading of the turns' clock takes a millisecond: a turn of 5 ms ends a few pollers,
    // however quick the machine.
    std::chrono::steady_clock::time_point now;
    monitor->setClock({.steady = [&now] { return now += std::chrono::milliseconds(1); },
                       .utc = [] { return fixedNow; }});
    const auto alive = [&old] {
        return int(std::count_if(old.cbegin(), old.cend(), [](const QPointer<StatePoller> &poller) {
            return !poller.isNull();
        }));
    };
    const auto started = [&monitor, &alive] {
        return int(monitor->findChildren<StatePoller *>().size()) - alive();
    };

    monitor->update(deckAsking("other player"));
    QCOMPARE(alive(), readouts);
    QVERIFY(std::all_of(old.cbegin(), old.cend(),
                        [](const QPointer<StatePoller> &poller) { return poller->ended(); }));
    // What the loop saw between turns: old pollers left, new ones started.
    QList<std::pair<int, int>> seen;
    QTimer between;
    connect(&between, &QTimer::timeout, [&] { seen.append({alive(), started()}); });
    between.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(started(), readouts, 60000);
    between.stop();
    QCOMPARE(alive(), 0);
    QVERIFY2(std::any_of(seen.cbegin(), seen.cend(),
                         [](const auto &turn) { return turn.first > 0 && turn.first < readouts; }),
             "every old poller was deleted in one turn");
    QVERIFY2(std::all_of(seen.cbegin(), seen.cend(),
                         [](const auto &turn) { return turn.first == 0 || turn.second == 0; }),
             "a new poller started before the old ones had gone");
    monitor->stop();
}

void StateMonitorTest::endedPollersAnswerIsDropped_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("reported");
    // The same question at another interval: the check goes on, but it is the new poller's to
    // answer, with a check of its own.
    QTest::newRow("asked at another interval") << QStringLiteral("interval") << QStringList{"run2"};
    QTest::newRow("polling stopped") << QStringLiteral("stop") << QStringList();
}

// A poller that ends while its check runs reports nothing more: the answer that comes after is
// neither stored nor reported.
void StateMonitorTest::endedPollersAnswerIsDropped()
{
    QFETCH(QString, how);
    QFETCH(QStringList, reported);
    // Each run counts itself and answers with its number once the test lets it go.
    const QString command =
        QStringLiteral("print >> '%1'; n=$(( $(wc -l < '%1') )); "
                       "while [[ ! -e '%2' ]]; do sleep 0.01; done; print run$n")
            .arg(file("runs"), file("go"));
    auto monitor = makeMonitor(
        deckOf({checked("readout", StatusCheck::Kind::shellOutput, command, neverAgain)}));
    monitor->startPolling([this](const QList<ControlState> &states) { m_reports += states; });
    QTRY_COMPARE(lines("runs"), 1);

    if (how == "interval") {
        monitor->update(
            deckOf({checked("readout", StatusCheck::Kind::shellOutput, command, neverAgain / 2)}));
        QTRY_COMPARE(lines("runs"), 2);
    } else {
        monitor->stop();
    }
    write("go", "");
    QTRY_COMPARE(checksUnderWay(*monitor), 0);

    QStringList details;
    for (const ControlState &state : std::as_const(m_reports))
        details.append(state.detail.value_or(QString()));
    QCOMPARE(details, reported);
    QStringList stored;
    for (const ControlState &state : monitor->allStates())
        stored.append(state.detail.value_or(QString()));
    QCOMPARE(stored, reported);
    QCOMPARE(lines("runs"), how == "interval" ? 2 : 1);
    monitor->stop();
}

// A deck that drops thousands of running checks ends them in the queue's turns, a few a turn, the
// loop serving what else waits in between; every program ends, and no dropped check answers.
void StateMonitorTest::droppedRunningChecksEndOverSeveralTurns()
{
    constexpr int checks = 200;
    std::vector<Control> controls;
    for (int i = 0; i < checks; ++i)
        controls.push_back(checked(QStringLiteral("slow-%1").arg(i), StatusCheck::Kind::shellOutput,
                                   QStringLiteral("sleep 600")));
    auto monitor = makeMonitor(deckOf(controls));
    // Each reading of the turns' clock takes a millisecond: a turn of 5 ms ends 5 checks, however
    // quick the machine.
    std::chrono::steady_clock::time_point now;
    monitor->setClock({.steady = [&now] { return now += std::chrono::milliseconds(1); },
                       .utc = [] { return fixedNow; }});
    const int mostPerTurn = int(CheckQueue::turnTime / std::chrono::milliseconds(1));
    std::vector<QCoro::Task<std::optional<ControlState>>> pending;
    for (const Control &control : controls)
        pending.push_back(monitor->check(control.id));
    QCOMPARE(checksUnderWay(*monitor), checks);

    // What the loop saw between turns.
    QList<int> seen{checksUnderWay(*monitor)};
    QTimer between;
    connect(&between, &QTimer::timeout, [&] { seen.append(checksUnderWay(*monitor)); });
    between.start(0);
    monitor->update(deckOf({unchecked("other")}));
    QTRY_COMPARE_WITH_TIMEOUT(checksUnderWay(*monitor), 0, 60000);
    between.stop();
    seen.append(checksUnderWay(*monitor));
    for (qsizetype i = 1; i < seen.size(); ++i) {
        const int inOneTurn = seen.at(i - 1) - seen.at(i);
        QVERIFY2(inOneTurn <= mostPerTurn,
                 qPrintable(QStringLiteral("%1 checks ended without the loop's other work in "
                                           "between")
                                .arg(inOneTurn)));
    }
    for (auto &check : pending)
        QCOMPARE(QCoro::waitFor(check), std::nullopt);
    // Each run goes once its program has been reaped, after the grace its stop gives it.
    QTRY_COMPARE_WITH_TIMEOUT(ProcessRun::runsLeft(), 0, 60000);
}

// The host's end: the monitor's destruction ends its pollers and running checks at once (none
// checks or reports again) and leaves their deletion, and the end of the checks' programs, to
// the queue's turns after it; every one goes, every program ends.
void StateMonitorTest::destroyedMonitorEndsWhatIsLeftAfterIt()
{
    constexpr int readouts = 200;
    std::vector<Control> controls;
    // Answered at once without a program: this executor has no application controls.
    for (int i = 0; i < readouts; ++i)
        controls.push_back(checked(QStringLiteral("app-%1").arg(i), StatusCheck::Kind::appControl,
                                   QStringLiteral("player"), quickInterval));
    const QString command =
        QStringLiteral("sleep 600 & print $$ $! > '%1.part' && mv '%1.part' '%1'; wait")
            .arg(file("pids"));
    controls.push_back(checked("slow", StatusCheck::Kind::shellOutput, command));
    auto monitor = makeMonitor(deckOf(controls));
    int reports = 0;
    monitor->startPolling(
        [&reports](const QList<ControlState> &states) { reports += int(states.size()); });
    QTRY_COMPARE_WITH_TIMEOUT(int(monitor->findChildren<StatePoller *>().size()), readouts + 1,
                              60000);
    QTRY_VERIFY(QFile::exists(file("pids")));
    const QList<qint64> pids = readPids(file("pids"));
    QCOMPARE(pids.size(), 2);
    QList<QPointer<QObject>> left;
    for (QObject *child : monitor->findChildren<QObject *>())
        left.append(child);

    monitor.reset();
    QVERIFY(std::none_of(left.cbegin(), left.cend(),
                         [](const QPointer<QObject> &child) { return child.isNull(); }));
    const int reported = reports;
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(left.cbegin(), left.cend(),
                    [](const QPointer<QObject> &child) { return child.isNull(); }),
        60000);
    for (const qint64 pid : std::as_const(pids))
        QTRY_VERIFY(!isAlive(pid));
    // The run goes once its program has been reaped, after the grace its stop gives it.
    QTRY_COMPARE_WITH_TIMEOUT(ProcessRun::runsLeft(), 0, 60000);
    QCOMPARE(reports, reported);
}

// Thousands of slow checks due together run a few at a time: each holds a program and its
// pipes, and all at once exceeded the process's limit of open files, their checks failing. Here
// the limit leaves room for every poller's timer and the checks of one queue's places, not for
// three times as many checks: each answers as it should.
void StateMonitorTest::checksRunningAtOnceStayWithinTheDescriptorLimit()
{
    constexpr int readouts = 3 * CheckQueue::mostRunning;
    // A check's pipes and process descriptor, and the pipes' other ends while it starts.
    constexpr int perCheck = 5;
    constexpr int spare = 32;
    const QString command = QStringLiteral("print >> '%1'; zmodload zsh/zselect; "
                                           "while [[ ! -e '%2' ]]; do zselect -t 1; done; print ok")
                                .arg(file("started"), file("go"));
    std::vector<Control> controls;
    for (int i = 0; i < readouts; ++i)
        controls.push_back(checked(QStringLiteral("slow-%1").arg(i), StatusCheck::Kind::shellOutput,
                                   command, neverAgain));
    auto monitor = makeMonitor(deckOf(controls));
    const DescriptorLimit limit(
        rlim_t(descriptorsHeld() + readouts + CheckQueue::mostRunning * perCheck + spare));
    QVERIFY(limit.isSet());
    QHash<QString, QString> answers;
    monitor->startPolling([&answers](const QList<ControlState> &states) {
        for (const ControlState &state : states)
            answers.insert(state.id, state.detail.value_or(QString()));
    });
    QTRY_COMPARE_WITH_TIMEOUT(lines("started"), CheckQueue::mostRunning, 60000);
    write("go", "");
    QTRY_COMPARE_WITH_TIMEOUT(int(answers.size()), readouts, 120000);
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        QVERIFY2(it.value() == "ok", qPrintable(it.key() + ": " + it.value()));
    monitor->stop();
}

QUORVEL_GUILESS_TEST_MAIN(StateMonitorTest)
#include "StateMonitorTest.moc"
