/*
 * Drives SleepPreventer with two FakeIdleInhibitor objects named "first" and "second". Each one
 * reads a shared Script that the test keeps, so the test decides whether it grants, refuses with a
 * reason or leaves the request pending, and can read back its acquired and released counts and its
 * held and pending flags. setActive(true) starts asking; isAsking stays true while answers are
 * awaited, isActive reports whether a lock is held, activeChanged fires only when that changes,
 * and problem() joins the refusals. Warnings are checked with QTest::ignoreMessage when one is
 * expected and with failOnWarning when one must not appear.
 */
#include "QuorvelHostKit/Service/SleepPreventer.h"
#include "TestEntry.h"

#include "FakeIdleInhibitor.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using HostTest::FakeIdleInhibitor;
using Script = FakeIdleInhibitor::Script;

namespace {

// The order here, first and then second, is the order of heldLocks() and of the parts in the
// problem text.
std::vector<std::unique_ptr<IdleInhibitor>> fakes(const std::shared_ptr<Script> &first,
                                                  const std::shared_ptr<Script> &second)
{
    std::vector<std::unique_ptr<IdleInhibitor>> inhibitors;
    inhibitors.push_back(std::make_unique<FakeIdleInhibitor>("first", first));
    inhibitors.push_back(std::make_unique<FakeIdleInhibitor>("second", second));
    return inhibitors;
}

// A grant of nullopt leaves the request pending until the test calls answerNow; an empty refusal
// leaves the Script's own default in place.
std::shared_ptr<Script> answering(std::optional<bool> grant, QString refusal = QString())
{
    auto script = std::make_shared<Script>();
    script->grant = grant;
    if (!refusal.isEmpty())
        script->refusal = refusal;
    return script;
}

// Matches the start of the warning that is logged when keep-awake is on but no lock could be
// taken.
const QRegularExpression noLockWarning(QStringLiteral("Keep awake is on, but no lock is held"));

} // namespace

// The keep-awake wish against inhibitors that answer as each test says.
class SleepPreventerFakeTest : public QObject {
    Q_OBJECT

private slots:
    void heldWhenAnyInhibitorGrants_data();
    void heldWhenAnyInhibitorGrants();
    void everyRefusalIsToldOnceAndAskedAgain();
    void offWhileAskingDropsTheLateAnswer();
    void onWhileHeldAsksNoMore();
    void endingReleasesEveryLock();
    void noInhibitorsSaysSo();
    void refusalsReachTheLogOnOneLine();
};

// Every row has at least one grant; the case where both refuse is covered by
// everyRefusalIsToldOnceAndAskedAgain.
void SleepPreventerFakeTest::heldWhenAnyInhibitorGrants_data()
{
    QTest::addColumn<bool>("firstGrants");
    QTest::addColumn<bool>("secondGrants");
    QTest::addColumn<QStringList>("held");
    QTest::newRow("both") << true << true << QStringList{"first", "second"};
    QTest::newRow("only the first") << true << false << QStringList{"first"};
    QTest::newRow("only the second") << false << true << QStringList{"second"};
}

void SleepPreventerFakeTest::heldWhenAnyInhibitorGrants()
{
    QFETCH(bool, firstGrants);
    QFETCH(bool, secondGrants);
    QFETCH(QStringList, held);
    // A grant from either inhibitor is enough, so the no-lock warning must not be logged in any
    // row.
    QTest::failOnWarning(noLockWarning);
    SleepPreventer preventer(fakes(answering(firstGrants), answering(secondGrants)));
    QSignalSpy changes(&preventer, &SleepPreventer::activeChanged);

    preventer.setActive(true);
    // The answers arrive later on the event loop, so right after the call the preventer is still
    // asking and not yet active.
    QVERIFY(!preventer.isActive());
    QVERIFY(preventer.isAsking());
    // QTRY spins the event loop until both fakes have answered.
    QTRY_VERIFY(!preventer.isAsking());

    QVERIFY(preventer.isActive());
    QCOMPARE(preventer.heldLocks(), held);
    QCOMPARE(preventer.problem(), QString());
    // A single activeChanged(true) is expected, not one for each lock granted.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);

    // Turning off is synchronous: isActive drops and the second signal, carrying false, is emitted
    // before the call returns.
    preventer.setActive(false);
    QVERIFY(!preventer.isActive());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
}

void SleepPreventerFakeTest::everyRefusalIsToldOnceAndAskedAgain()
{
    const auto first = answering(false, "no system bus");
    const auto second = answering(false, "GNOME's session manager isn't running");
    SleepPreventer preventer(fakes(first, second));
    QSignalSpy changes(&preventer, &SleepPreventer::activeChanged);

    // The $ anchors the end: each part is "name: reason", in inhibitor order, joined by "; ".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no lock is held: first: no system bus; "
                                                          "second: GNOME's session manager isn't "
                                                          "running$"));
    preventer.setActive(true);
    QTRY_VERIFY(!preventer.isAsking());
    QCOMPARE(preventer.problem(),
             QStringLiteral("first: no system bus; second: GNOME's session manager isn't running"));

    // Asking again and getting the same refusals must not log the warning a second time.
    QTest::failOnWarning(noLockWarning);
    preventer.setActive(true);
    // Both counts are already 2 right after the call, so asking again starts synchronously inside
    // setActive.
    QCOMPARE(first->acquired, 2);
    QCOMPARE(second->acquired, 2);
    QTRY_VERIFY(!preventer.isAsking());
    QVERIFY(!preventer.isActive());
    // No signal is emitted in either round, because the preventer never became active.
    QCOMPARE(changes.size(), 0);

    preventer.setActive(false);
    // Turning off clears the problem text.
    QCOMPARE(preventer.problem(), QString());
}

void SleepPreventerFakeTest::offWhileAskingDropsTheLateAnswer()
{
    // Neither inhibitor ever answers, so the preventer is still asking when it is turned off.
    const auto first = answering(std::nullopt);
    const auto second = answering(std::nullopt);
    SleepPreventer preventer(fakes(first, second));
    QSignalSpy changes(&preventer, &SleepPreventer::activeChanged);

    preventer.setActive(true);
    preventer.setActive(false);
    // Each pending request is released exactly once and is no longer pending, so asking stops at
    // once and no activeChanged follows.
    QCOMPARE(first->released, 1);
    QCOMPARE(second->released, 1);
    QVERIFY(!first->pending);
    QVERIFY(!preventer.isAsking());
    QVERIFY(!preventer.isActive());
    QCOMPARE(changes.size(), 0);
}

void SleepPreventerFakeTest::onWhileHeldAsksNoMore()
{
    const auto first = answering(true);
    const auto second = answering(std::nullopt);
    SleepPreventer preventer(fakes(first, second));
    preventer.setActive(true);
    // The preventer becomes active with the first lock alone, even though the second request is
    // still pending.
    QTRY_VERIFY(preventer.isActive());
    preventer.setActive(true);
    // Calling on again while a lock is held sends no new request to either inhibitor.
    QCOMPARE(first->acquired, 1);
    QCOMPARE(second->acquired, 1);

    // A grant that arrives late, while the preventer is still on, is kept and added to the held
    // locks.
    second->answerNow(true);
    QCOMPARE(preventer.heldLocks(), (QStringList{"first", "second"}));
}

void SleepPreventerFakeTest::endingReleasesEveryLock()
{
    const auto first = answering(true);
    const auto second = answering(std::nullopt);
    auto preventer = std::make_unique<SleepPreventer>(fakes(first, second));
    preventer->setActive(true);
    QTRY_VERIFY(first->held);
    // Destroying the preventer releases the granted lock and withdraws the request that is still
    // pending.
    preventer.reset();
    QVERIFY(!first->held);
    QVERIFY(!second->pending);
}

void SleepPreventerFakeTest::noInhibitorsSaysSo()
{
    // With no inhibitors there is nobody to ask, so the failure is reported straight away: the
    // warning is logged and problem() holds the text below.
    SleepPreventer preventer({});
    QTest::ignoreMessage(QtWarningMsg, noLockWarning);
    preventer.setActive(true);
    QVERIFY(!preventer.isActive());
    QCOMPARE(preventer.problem(), QStringLiteral("this system offers no way to stay awake"));
}

void SleepPreventerFakeTest::refusalsReachTheLogOnOneLine()
{
    // A service's error text is its own: it may hold line breaks and direction marks.
    const auto first = answering(false, "Launch helper exited\nwith code 1");
    // Includes the U+202E character taken straight from a service's reply.
    const auto second = answering(false, QString("Name ") + QChar(0x202E) + "x does not exist");
    SleepPreventer preventer(fakes(first, second));
    QTest::ignoreMessage(QtWarningMsg,
                         "Keep awake is on, but no lock is held: first: Launch helper exited\\n"
                         "with code 1; second: Name \\u{202E}x does not exist");
    preventer.setActive(true);
    QTRY_VERIFY(!preventer.isAsking());
    QVERIFY(!preventer.problem().isEmpty());
}

QUORVEL_GUILESS_TEST_MAIN(SleepPreventerFakeTest)
#include "SleepPreventerFakeTest.moc"
