/*
 * Qt test cases drive OnboardingFlow over a SetupApp fixture. They check which steps each pair of
 * hosting and remote wishes yields, how primary, back and move presses walk those steps, and what
 * the primary button does to the application: the host coordinator, the finder's browsing, the
 * stored role switches, the agent's enable calls and the onboarded flag. init resets the settings
 * before each case, and each case builds its own SetupApp. Cases that need roles already on call
 * storeRoles before constructing SetupApp, so the app is built from those stored values.
 */
#include "QuorvelSetup/OnboardingFlow.h"
#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "SetupFixture.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::SetupTest;

using Step = OnboardingFlow::Step;

namespace {

int enableCalls(const SetupApp &app)
{
    int count = 0;
    for (const QString &call : app.standIn->calls())
        count += call.startsWith(QStringLiteral("enable")) ? 1 : 0;
    return count;
}

} // namespace

// The set-up's steps and footer over a real application state: real host coordinators, a real
// client model, the roles in the test's private settings, start at login through a systemctl
// that records its calls.
class OnboardingFlowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void stepsFollowTheWishes_data();
    void stepsFollowTheWishes();
    void backAndForth_data();
    void backAndForth();
    void continueNeedsARole();
    void continueSwitchesOffUnwantedRoles_data();
    void continueSwitchesOffUnwantedRoles();
    void startHostingRunsTheHost_data();
    void startHostingRunsTheHost();
    void rolesAlreadyOnOfferContinue();
    void startLookingStartsTheRemote();
    void doneMarksOnboardedBeforeFinishing();
    void aLostStepGoesToWelcome();
};

// Runs before every test, so each starts from emptied client settings with storeRoles given all
// false, whatever an earlier case stored.
void OnboardingFlowTest::init()
{
    openClientSettings()->clear();
    storeRoles(false, false, false);
}

// The expected order is always welcome, then host if hosting is wished, then remote if remote is
// wished, then done, with host ahead of remote when both are wished.
void OnboardingFlowTest::stepsFollowTheWishes_data()
{
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("neither") << false << false << QList<Step>{Step::welcome, Step::done};
    QTest::newRow("hosting") << true << false << QList<Step>{Step::welcome, Step::host, Step::done};
    QTest::newRow("remote") << false << true
                            << QList<Step>{Step::welcome, Step::remote, Step::done};
    QTest::newRow("both") << true << true
                          << QList<Step>{Step::welcome, Step::host, Step::remote, Step::done};
}

void OnboardingFlowTest::stepsFollowTheWishes()
{
    QFETCH(bool, hosting);
    QFETCH(bool, remote);
    QFETCH(QList<Step>, steps);
    SetupApp app;
    // The empty second argument means no finish callback; doneMarksOnboardedBeforeFinishing passes
    // a real one.
    OnboardingFlow flow(*app.state, {});
    flow.setWantsHosting(hosting);
    flow.setWantsRemote(remote);
    QCOMPARE(flow.steps(), steps);
}

// Back from done lands on the last wished step: remote whenever remote is wished, otherwise host.
void OnboardingFlowTest::backAndForth_data()
{
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<Step>("backFromDone");
    QTest::newRow("both") << true << true << Step::remote;
    QTest::newRow("hosting") << true << false << Step::host;
    QTest::newRow("remote") << false << true << Step::remote;
}

void OnboardingFlowTest::backAndForth()
{
    QFETCH(bool, hosting);
    QFETCH(bool, remote);
    QFETCH(Step, backFromDone);
    SetupApp app;
    OnboardingFlow flow(*app.state, {});
    flow.setWantsHosting(hosting);
    flow.setWantsRemote(remote);
    // Welcome is the first step, so it offers no Back.
    QVERIFY(!flow.showsBack());
    // Forward to the end: "Continue" on welcome, each step's own button, then "Continue".
    while (flow.step() != Step::done)
        flow.pressPrimary();
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::doneTitle);
    QVERIFY(flow.showsBack());
    flow.pressBack();
    QCOMPARE(flow.step(), backFromDone);
    // Moves are clamped at both ends.
    flow.move(-10);
    QCOMPARE(flow.step(), Step::welcome);
    flow.pressBack();
    QCOMPARE(flow.step(), Step::welcome);
    // Moves reach done without finishing, so the flag below must still be unset.
    flow.move(10);
    QCOMPARE(flow.step(), Step::done);
    QVERIFY(!app.state->roles().onboarded());
}

void OnboardingFlowTest::continueNeedsARole()
{
    // With neither role wished, Continue stays disabled and pressing it leaves the flow on
    // welcome; either wish alone enables it.
    SetupApp app;
    OnboardingFlow flow(*app.state, {});
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::continueTitle);
    QVERIFY(!flow.primaryEnabled());
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::welcome);
    flow.setWantsRemote(true);
    QVERIFY(flow.primaryEnabled());
    flow.setWantsRemote(false);
    flow.setWantsHosting(true);
    QVERIFY(flow.primaryEnabled());
}

void OnboardingFlowTest::continueSwitchesOffUnwantedRoles_data()
{
    QTest::addColumn<bool>("keepHosting");
    QTest::addColumn<bool>("keepRemote");
    QTest::addColumn<Step>("next");
    QTest::newRow("hosting dropped") << false << true << Step::remote;
    QTest::newRow("remote dropped") << true << false << Step::host;
    QTest::newRow("both kept") << true << true << Step::host;
}

// Both roles are stored on before the app is built, so the app starts hosting and browsing and the
// flow's wishes start ticked. Only the Continue press applies the wishes: it stops the host or the
// browsing that was unticked and stores each role's switch, then moves to the first wished step.
void OnboardingFlowTest::continueSwitchesOffUnwantedRoles()
{
    QFETCH(bool, keepHosting);
    QFETCH(bool, keepRemote);
    QFETCH(Step, next);
    storeRoles(true, true);
    SetupApp app;
    QVERIFY(app.state->host());
    OnboardingFlow flow(*app.state, {});
    QVERIFY(flow.wantsHosting() && flow.wantsRemote());
    flow.setWantsHosting(keepHosting);
    flow.setWantsRemote(keepRemote);
    // Unticking alone changes nothing.
    QVERIFY(app.state->host());
    QVERIFY(app.model.finder().isBrowsing());

    flow.pressPrimary();
    QCOMPARE(flow.step(), next);
    // host() is null exactly when hosting was dropped.
    QCOMPARE(app.state->host() != nullptr, keepHosting);
    QCOMPARE(app.model.finder().isBrowsing(), keepRemote);
    QCOMPARE(SettingsSwitch::parse(stored(AppRoles::hostingKey)), std::optional(keepHosting));
    QCOMPARE(SettingsSwitch::parse(stored(AppRoles::remoteKey)), std::optional(keepRemote));
}

void OnboardingFlowTest::startHostingRunsTheHost_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("agentState");
    QTest::addColumn<int>("enables");
    QTest::newRow("ticked, not yet at login") << true << "" << 1;
    QTest::newRow("unticked") << false << "" << 0;
    QTest::newRow("ticked, already at login") << true << "enabled" << 0;
}

void OnboardingFlowTest::startHostingRunsTheHost()
{
    QFETCH(bool, ticked);
    QFETCH(QString, agentState);
    QFETCH(int, enables);
    SetupApp app;
    app.standIn->setState(agentState);
    app.state->setStartsAtLoginStatus(agentState == QLatin1String("enabled"));
    OnboardingFlow flow(*app.state, {});
    flow.setWantsHosting(true);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::host);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::startHostingTitle);
    flow.setStartAtLogin(ticked);

    // Start Hosting does not leave the step. It starts the host, stores the hosting switch on and
    // relabels the button Continue; only the next press moves on.
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::host);
    QVERIFY(app.state->host());
    QVERIFY(app.state->host()->running());
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::hostingKey)) == true);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::continueTitle);
    // QTRY_COMPARE retries until the count matches, so an enable call recorded after the press
    // returns still counts.
    QTRY_COMPARE(enableCalls(app), enables);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::done);
}

void OnboardingFlowTest::rolesAlreadyOnOfferContinue()
{
    // With both roles already on, every step shows Continue rather than its start button, and each
    // press moves straight on.
    storeRoles(true, true);
    SetupApp app;
    OnboardingFlow flow(*app.state, {});
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::host);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::continueTitle);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::remote);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::continueTitle);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::done);
}

void OnboardingFlowTest::startLookingStartsTheRemote()
{
    SetupApp app;
    OnboardingFlow flow(*app.state, {});
    flow.setWantsRemote(true);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::remote);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::startLookingTitle);
    QVERIFY(!app.model.finder().isBrowsing());
    // Start Looking, like Start Hosting, stays on the step. It starts browsing, stores the remote
    // switch on and turns the button into Continue.
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::remote);
    QVERIFY(app.model.finder().isBrowsing());
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::remoteKey)) == true);
    QCOMPARE(flow.primaryTitle(), OnboardingFlow::continueTitle);
}

void OnboardingFlowTest::doneMarksOnboardedBeforeFinishing()
{
    SetupApp app;
    // This stays empty until the finish callback runs, so an empty value shows that finishing
    // never happened. The callback reads the stored onboarded switch, and value_or(false) turns a
    // missing or unparsable value into false.
    std::optional<bool> onboardedAtFinish;
    OnboardingFlow flow(*app.state, [&] {
        onboardedAtFinish = SettingsSwitch::parse(stored(AppRoles::onboardedKey)).value_or(false);
    });
    flow.setWantsRemote(true);
    flow.move(10);
    QCOMPARE(flow.step(), Step::done);
    QVERIFY(!onboardedAtFinish);
    flow.pressPrimary();
    // True here means the onboarded switch was already stored when the finish callback ran.
    QCOMPARE(onboardedAtFinish, std::optional<bool>(true));
    QVERIFY(app.state->roles().onboarded());
}

void OnboardingFlowTest::aLostStepGoesToWelcome()
{
    SetupApp app;
    OnboardingFlow flow(*app.state, {});
    flow.setWantsHosting(true);
    flow.pressPrimary();
    QCOMPARE(flow.step(), Step::host);
    // Dropping hosting takes host out of the steps while the flow is on it. The next move then
    // falls back to welcome instead of running past the end.
    flow.setWantsHosting(false);
    flow.move(1);
    QCOMPARE(flow.step(), Step::welcome);
}

QUORVEL_WIDGET_TEST_MAIN(OnboardingFlowTest)
#include "OnboardingFlowTest.moc"
