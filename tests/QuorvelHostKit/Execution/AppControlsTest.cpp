/*
 * Exercises the bridge that carries app-control actions to providers over a private session bus
 * and answers status checks from the state those providers report. Before each test, init picks a
 * fresh notification prefix, empties the stored knobwireProviders setting, and builds an
 * AppControls with a short switch wait. Most tests then call connectMixer, which starts the
 * bridge, brings up a ProviderApp offering the mixer controls, and waits until the consumer sees
 * that provider connected. Actions go through run, which blocks on the bridge's coroutine. The
 * ProviderApp logs each press and turn, so a test can compare what actually reached the provider
 * with the reply it got.
 */
#include "QuorvelHostKit/Execution/AppControls.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "TestEntry.h"

#include "Knobwire/KnobwireProvider.h"
#include "Knobwire/NotificationCenter.h"

#include <QDBusConnection>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace Quorvel;
using namespace std::chrono_literals;
using KnobControl = Knobwire::Control;

namespace {

// Long enough for anything on a private bus and loopback, short enough to fail fast.
constexpr int waitMs = 5000;
// App id under which the test provider registers; ProviderApp also uses it as the name of the
// provider's own bus connection.
const QString mixerApp = QStringLiteral("com.example.mixer");

// Opens the same user-scoped INI store on each call; tests read and plant the knobwireProviders
// key through it, and init removes that key so one test's stored providers never reach the next.
QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvel", "Quorvel");
}

// One control of each kind the bridge handles differently: mute reports off, volume reports 0.25,
// master is the level the tests treat as read-only, preset is a step counter, snap is a button
// with the text Live, peak is a meter, and blank is a toggle that reports no state at all.
QList<KnobControl> mixerControls()
{
    return {
        KnobControl("mute", "Mute", KnobControl::Kind::toggle, {}, {}, false),
        KnobControl("volume", "Volume", KnobControl::Kind::level, 0.25),
        KnobControl("master", "Master", KnobControl::Kind::level, 0.5, {}, {}, {}, {}, true),
        KnobControl("preset", "Preset", KnobControl::Kind::steps),
        KnobControl("snap", "Snap", KnobControl::Kind::button, {}, "Live"),
        KnobControl("peak", "Peak", KnobControl::Kind::meter),
        KnobControl("blank", "Blank", KnobControl::Kind::toggle),
    };
}

// Control and value stay optional so a test can leave either one out and check that the action is
// refused.
Action appAction(const QString &app, const std::optional<QString> &control,
                 const std::optional<QString> &value)
{
    Action action;
    action.type = Action::Kind::appControl;
    action.target = app;
    action.control = control;
    action.value = value;
    return action;
}

// A provider application as another process would run it: its own bus connection, the test's
// own notification prefix.
struct ProviderApp {
    // The provider gets its own session bus connection named after app, so the bridge sees it as a
    // separate peer, and its Discovery uses the test's prefix, so only this test's bridge finds
    // it; both callbacks are set before start().
    ProviderApp(const QString &prefix, const QString &app, const QString &name,
                const QList<KnobControl> &controls)
        : provider(app, name, QStringLiteral("2.0"), controls,
                   Knobwire::Discovery(prefix,
                                       Knobwire::NotificationCenter(QDBusConnection::connectToBus(
                                           QDBusConnection::SessionBus, app))))
    {
        // Logs every press edge; on a release, while togglesOnRelease is set, it flips the pressed
        // control's on state and publishes it the way a real switch would, and that publication is
        // what the bridge's switch wait sees as confirmation. A missing on value counts as off, so
        // one press turns blank on.
        provider.onPress = [this](const Knobwire::KnobwireProvider::Press &press) {
            presses.append({press.id, press.down});
            if (togglesOnRelease && !press.down) {
                const auto found = std::find_if(
                    provider.controls().cbegin(), provider.controls().cend(),
                    [&press](const KnobControl &control) { return control.id == press.id; });
                if (found != provider.controls().cend())
                    provider.update(press.id, {}, {}, !found->on.value_or(false));
            }
        };
        // A turn that carries no value is logged as -1, which no expected list contains, so a
        // missing value shows up as a mismatch.
        provider.onTurn = [this](const Knobwire::KnobwireProvider::Turn &turn) {
            turns.append({turn.id, turn.value.value_or(-1)});
        };
        provider.start();
    }

    Knobwire::KnobwireProvider provider;
    // switchThatNeverConfirmsFails clears this, so presses still arrive but the switch state never
    // changes.
    bool togglesOnRelease = true;
    QList<std::pair<QString, bool>> presses;
    QList<std::pair<QString, double>> turns;
};

} // namespace

class AppControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setsLevel();
    void refusesWhatCannotBeTurned_data();
    void refusesWhatCannotBeTurned();
    void refusesMissingOrInvalidValue_data();
    void refusesMissingOrInvalidValue();
    void pressesButton();
    void refusesPressOfMeter();
    void turnsSwitchAndWaitsForIt_data();
    void turnsSwitchAndWaitsForIt();
    void switchAlreadyInStateIsNotPressed();
    void switchThatNeverConfirmsFails();
    void onOffNeedsASwitch();
    void unknownApplicationOrControl();
    void applicationThatStoppedIsNotRunning();
    void offersChangeWhenAppsComeAndGoNotWithTheirValues();
    void statusOfControls_data();
    void statusOfControls();
    void emptyFirstCheckIsStoredButNotReported();
    void remembersProvidersWithoutLiveState();
    void restoresRememberedProviders();
    void remembersOnlyTheProvidersConnectedLast();
    void aLiveValueWritesNothing();
    void ignoresUndecodableStoredData();
    void ownProvidersAreRunnableButNotListed_data();
    void ownProvidersAreRunnableButNotListed();
    void executorHandsAppControlToBridge();

private:
    void connectMixer();
    // QCoro::waitFor keeps the event loop running while it waits, so bus traffic and the
    // provider's callbacks are delivered before run returns.
    ExecutionResult run(const Action &action) { return QCoro::waitFor(m_bridge->run(action)); }

    QString m_prefix;
    std::unique_ptr<AppControls> m_bridge;
    std::unique_ptr<ProviderApp> m_mixer;
    // Apps named by the bridge's onChange, in call order; both a connection and a value update add
    // an entry.
    QStringList m_changes;
};

void AppControlsTest::init()
{
    // Counts runs across the whole process, so every test and every data row gets its own prefix
    // and cannot discover a provider left over from an earlier run.
    static int run = 0;
    m_prefix = QStringLiteral("dev.knobwiretest.bridge%1").arg(++run);
    settings().remove("knobwireProviders");
    m_changes.clear();
    m_bridge = std::make_unique<AppControls>(Knobwire::Discovery(m_prefix));
    // 40 checks 50 ms apart give a switch about 2 s to confirm, well inside waitMs.
    m_bridge->setSwitchWait({.checks = 40, .pause = 50ms});
    m_bridge->onChange = [this](const QString &app) { m_changes.append(app); };
}

void AppControlsTest::cleanup()
{
    // The provider is dropped before the bridge, the reverse of the order connectMixer builds them
    // in.
    m_mixer.reset();
    m_bridge.reset();
}

void AppControlsTest::connectMixer()
{
    // The bridge is started before the provider exists, so it has to discover a provider that
    // arrives later.
    m_bridge->start();
    m_mixer = std::make_unique<ProviderApp>(m_prefix, mixerApp, "Mixer", mixerControls());
    // The wait needs both a known provider and a live connection: a provider entry can exist from
    // stored data while disconnected, as restoresRememberedProviders shows.
    QTRY_VERIFY_WITH_TIMEOUT(m_bridge->consumer().provider(mixerApp) &&
                                 m_bridge->consumer().provider(mixerApp)->isConnected,
                             waitMs);
}

void AppControlsTest::setsLevel()
{
    connectMixer();
    // The level is reported as a percentage: 0.5 × 100 = 50, so the text reads 50%.
    QCOMPARE(run(appAction(mixerApp, "volume", "0.5")),
             (ExecutionResult{0, "Volume set to 50%", ""}));
    // The turn is polled for, because run's reply does not prove the provider has already logged
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(m_mixer->turns, (QList<std::pair<QString, double>>{{"volume", 0.5}}),
                              waitMs);
}

void AppControlsTest::refusesWhatCannotBeTurned_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("button") << "snap"
                            << "Snap in Mixer can't be turned";
    QTest::newRow("read-only level") << "master"
                                     << "Master in Mixer can't be turned";
    QTest::newRow("step counter") << "preset"
                                  << "Preset in Mixer can't be turned";
}

void AppControlsTest::refusesWhatCannotBeTurned()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    connectMixer();
    // Each row names a control that exists but takes no level; a refusal has exit code 1, empty
    // output, and the reason in the error text.
    QCOMPARE(run(appAction(mixerApp, control, "0.5")), (ExecutionResult{1, "", text}));
}

void AppControlsTest::refusesMissingOrInvalidValue_data()
{
    QTest::addColumn<std::optional<QString>>("control");
    QTest::addColumn<std::optional<QString>>("value");
    // 1.5 lies outside the level range and loud is not a number; both get the same message as a
    // missing value.
    QTest::newRow("level above 1")
        << std::optional<QString>("volume") << std::optional<QString>("1.5");
    QTest::newRow("unknown word") << std::optional<QString>("volume")
                                  << std::optional<QString>("loud");
    QTest::newRow("no value") << std::optional<QString>("volume") << std::optional<QString>();
    QTest::newRow("no control") << std::optional<QString>() << std::optional<QString>("on");
}

void AppControlsTest::refusesMissingOrInvalidValue()
{
    QFETCH(std::optional<QString>, control);
    QFETCH(std::optional<QString>, value);
    // No provider at all: the action is refused before anything is looked up.
    QCOMPARE(run(appAction("com.example.absent", control, value)),
             (ExecutionResult{1, "", "This action needs a control and a value"}));
}

void AppControlsTest::pressesButton()
{
    connectMixer();
    // A single press sends a down edge and then an up edge, which the provider logs as two
    // entries.
    QCOMPARE(run(appAction(mixerApp, "snap", "press")), (ExecutionResult{0, "Pressed Snap", ""}));
    QTRY_COMPARE_WITH_TIMEOUT(m_mixer->presses,
                              (QList<std::pair<QString, bool>>{{"snap", true}, {"snap", false}}),
                              waitMs);
}

void AppControlsTest::refusesPressOfMeter()
{
    connectMixer();
    // A meter only reports, so the press is refused and never reaches the provider.
    QCOMPARE(run(appAction(mixerApp, "peak", "press")),
             (ExecutionResult{1, "", "Peak in Mixer can't be pressed"}));
}

void AppControlsTest::turnsSwitchAndWaitsForIt_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // mute starts reported off; blank reports no on state and is still pressed once, so an unknown
    // state is not taken as already on.
    QTest::newRow("reported off") << "mute"
                                  << "Mute turned on";
    QTest::newRow("never reported") << "blank"
                                    << "Blank turned on";
}

void AppControlsTest::turnsSwitchAndWaitsForIt()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    connectMixer();
    QCOMPARE(run(appAction(mixerApp, control, "on")), (ExecutionResult{0, text, ""}));
    // Compared at once, without waiting: run only succeeds after the switch confirmed, and that
    // needs the release to have reached the provider already.
    QCOMPARE(m_mixer->presses,
             (QList<std::pair<QString, bool>>{{control, true}, {control, false}}));
}

void AppControlsTest::switchAlreadyInStateIsNotPressed()
{
    connectMixer();
    // Asking for the state the switch already has succeeds without any press.
    QCOMPARE(run(appAction(mixerApp, "mute", "off")),
             (ExecutionResult{0, "Mute is already off", ""}));
    QCOMPARE(run(appAction(mixerApp, "mute", "on")), (ExecutionResult{0, "Mute turned on", ""}));
    // Cleared so the next check can show that a repeated on sends nothing.
    m_mixer->presses.clear();
    QCOMPARE(run(appAction(mixerApp, "mute", "on")),
             (ExecutionResult{0, "Mute is already on", ""}));
    // The button press that follows is used as a marker: if the press list then holds exactly two
    // entries starting with snap, the repeated on sent nothing.
    QCOMPARE(run(appAction(mixerApp, "snap", "press")).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_mixer->presses.size(), 2, waitMs);
    QCOMPARE(m_mixer->presses.first().first, QStringLiteral("snap"));
}

void AppControlsTest::switchThatNeverConfirmsFails()
{
    // 5 checks 10 ms apart leave about 50 ms to confirm, so the failure arrives quickly.
    m_bridge->setSwitchWait({.checks = 5, .pause = 10ms});
    connectMixer();
    // Set after connecting: presses still reach the provider, but mute never changes, so the wait
    // runs out.
    m_mixer->togglesOnRelease = false;
    QCOMPARE(run(appAction(mixerApp, "mute", "on")),
             (ExecutionResult{1, "", "Mixer didn't turn Mute on"}));
    // The press and the release are both still delivered even though the switch never confirmed.
    QTRY_COMPARE_WITH_TIMEOUT(m_mixer->presses.size(), 2, waitMs);
}

void AppControlsTest::onOffNeedsASwitch()
{
    connectMixer();
    QCOMPARE(run(appAction(mixerApp, "snap", "on")),
             (ExecutionResult{1, "", "Snap in Mixer isn't a switch"}));
}

void AppControlsTest::unknownApplicationOrControl()
{
    connectMixer();
    QCOMPARE(run(appAction("com.example.lights", "main", "on")),
             (ExecutionResult{1, "",
                              "com.example.lights hasn't offered its controls here. Is it "
                              "running?"}));
    // status puts its failure text in the detail with no on state, and leaves out the question
    // about running that the action's error adds.
    QCOMPARE(m_bridge->status("com.example.lights", "main"),
             (StatusOutcome{std::nullopt, "com.example.lights hasn't offered its controls here"}));
    QCOMPARE(run(appAction(mixerApp, "nope", "on")),
             (ExecutionResult{1, "", "Mixer has no control nope"}));
    // With no control named, nothing follows the word control, so the message ends in a space.
    QCOMPARE(m_bridge->status(mixerApp, std::nullopt),
             (StatusOutcome{std::nullopt, "Mixer has no control "}));
}

void AppControlsTest::applicationThatStoppedIsNotRunning()
{
    connectMixer();
    m_mixer->provider.stop();
    // The bridge keeps the provider's entry after it stops, only marked disconnected, which is why
    // the entry can still be dereferenced here.
    QTRY_VERIFY_WITH_TIMEOUT(!m_bridge->consumer().provider(mixerApp)->isConnected, waitMs);
    QCOMPARE(run(appAction(mixerApp, "mute", "on")),
             (ExecutionResult{1, "", "Mixer isn't running"}));
    QCOMPARE(m_bridge->status(mixerApp, "mute"),
             (StatusOutcome{std::nullopt, "Mixer isn't running"}));
}

// An editor asks for the catalog again when the offers change; a switch flipped or a level
// turned in the app is no reason to.
void AppControlsTest::offersChangeWhenAppsComeAndGoNotWithTheirValues()
{
    // Counting starts before connecting, so the emissions caused by connecting become the
    // baseline.
    QSignalSpy offers(m_bridge.get(), &AppControls::offersChanged);
    connectMixer();
    QVERIFY(offers.count() > 0);
    const qsizetype connected = offers.count();
    // A value change that the bridge does receive, as checked next, must not add to offersChanged.
    m_mixer->provider.update("mute", {}, {}, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_bridge->consumer().provider(mixerApp)->control("mute")->on,
                              std::optional(true), waitMs);
    QCOMPARE(offers.count(), connected);
    m_mixer->provider.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_bridge->consumer().provider(mixerApp)->isConnected, waitMs);
    // Going offline adds exactly one emission.
    QCOMPARE(offers.count(), connected + 1);
}

void AppControlsTest::statusOfControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<StatusOutcome>("status");
    // A switch answers only on or off; a level with no text reports its percentage (0.25 gives
    // 25%); a control with text reports that text; blank reports neither.
    QTest::newRow("switch") << "mute" << StatusOutcome{false, std::nullopt};
    QTest::newRow("level without text") << "volume" << StatusOutcome{std::nullopt, "25%"};
    QTest::newRow("text") << "snap" << StatusOutcome{std::nullopt, "Live"};
    QTest::newRow("nothing reported") << "blank" << StatusOutcome{};
}

void AppControlsTest::statusOfControls()
{
    QFETCH(QString, control);
    QFETCH(StatusOutcome, status);
    connectMixer();
    QCOMPARE(m_bridge->status(mixerApp, control), status);
}

void AppControlsTest::emptyFirstCheckIsStoredButNotReported()
{
    connectMixer();
    // The check runs through SystemExecutor and StateMonitor, the same path a deck's status check
    // takes.
    SystemExecutor executor(m_bridge.get());
    Quorvel::Control blank;
    blank.id = "blank";
    blank.title = "Blank";
    blank.statusCheck = StatusCheck{StatusCheck::Kind::appControl, mixerApp, std::nullopt, "blank"};
    StateMonitor monitor(&executor, Deck{"Test", {blank}}, 3600);
    QList<ControlState> reports;
    monitor.startPolling([&reports](const QList<ControlState> &states) { reports += states; });
    // Polling is started and stopped straight away, so only the explicit check below runs, and
    // reports shows whether the monitor passed anything on.
    monitor.stop();

    // blank reports nothing, so the state has neither on nor detail; it is still stored in
    // allStates but never handed to the polling callback.
    const auto state = QCoro::waitFor(monitor.check("blank"));
    QVERIFY(state);
    QCOMPARE(state->isOn, std::nullopt);
    QCOMPARE(state->detail, std::nullopt);
    QCOMPARE(monitor.allStates().size(), 1);
    QCOMPARE(reports, QList<ControlState>());
}

void AppControlsTest::remembersProvidersWithoutLiveState()
{
    connectMixer();
    // Connecting alone makes onChange name the mixer.
    QVERIFY(m_changes.contains(mixerApp));
    const auto stored = [] {
        return QJsonDocument::fromJson(settings().value("knobwireProviders").toByteArray()).array();
    };
    QTRY_COMPARE_WITH_TIMEOUT(stored().size(), 1, waitMs);
    const QJsonObject mixer = stored().first().toObject();
    QCOMPARE(mixer.value("app").toString(), mixerApp);
    // toBool(true) defaults to true, so a missing isConnected key fails too: the stored copy must
    // say false explicitly even while the mixer is connected.
    QCOMPARE(mixer.value("isConnected").toBool(true), false);
    const QJsonArray controls = mixer.value("controls").toArray();
    QCOMPARE(controls.size(), mixerControls().size());
    // Only descriptions are stored; no control keeps a value, text or on entry.
    for (const QJsonValue &control : controls) {
        for (const char *live : {"value", "text", "on"})
            QVERIFY2(!control.toObject().contains(live), live);
    }

    // Replacing the provider's controls rewrites the stored list so that it holds just solo.
    m_mixer->provider.setControls(
        {KnobControl("solo", "Solo", KnobControl::Kind::toggle, {}, {}, true)});
    QTRY_COMPARE_WITH_TIMEOUT(stored().first().toObject().value("controls").toArray().size(), 1,
                              waitMs);
    QCOMPARE(stored().first().toObject().value("controls").toArray().first().toObject().value("id"),
             QJsonValue("solo"));
}

void AppControlsTest::restoresRememberedProviders()
{
    const QByteArray remembered =
        R"([{"app":"com.example.lights","name":"Lights","controls":)"
        R"([{"id":"main","name":"Main","kind":"toggle","readOnly":false}],)"
        R"("isConnected":false}])";
    settings().setValue("knobwireProviders", remembered);
    // start() reads the planted setting; no provider ever connects in this test.
    m_bridge->start();

    const auto entries = m_bridge->catalogEntries();
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().app, QStringLiteral("com.example.lights"));
    QCOMPARE(entries.front().isRunning, false);
    QCOMPARE(entries.front().controls.size(), size_t(1));
    QCOMPARE(entries.front().controls.front(),
             (HostCatalog::AppControls::Item{"main", "Main", "toggle", std::nullopt, false,
                                             std::nullopt, std::nullopt}));
    // Stored data alone yields a catalog entry marked not running, and a status that says the app
    // isn't running.
    QCOMPARE(m_bridge->status("com.example.lights", "main"),
             (StatusOutcome{std::nullopt, "Lights isn't running"}));
}

// As an earlier version left the settings after one program offered controls under many names.
void AppControlsTest::remembersOnlyTheProvidersConnectedLast()
{
    QJsonArray planted;
    // 64 apps × 100 controls × 200-character names is 1.28 million name characters, planted so
    // that the bridge's next write has to trim.
    for (int index = 0; index < 64; ++index) {
        QJsonArray controls;
        for (int control = 0; control < 100; ++control) {
            controls.append(QJsonObject{{"id", QStringLiteral("c%1").arg(control)},
                                        {"name", QString(200, u'n')},
                                        {"kind", "toggle"},
                                        {"readOnly", false}});
        }
        planted.append(QJsonObject{{"app", QStringLiteral("org.example.flood%1").arg(index)},
                                   {"name", "Flood"},
                                   {"controls", controls},
                                   {"isConnected", false}});
    }
    settings().setValue("knobwireProviders", QJsonDocument(planted).toJson(QJsonDocument::Compact));

    // A real provider gets its place after the restart.
    connectMixer();
    // The mixer's live state is served even with the flood still stored.
    QCOMPARE(m_bridge->status(mixerApp, "mute"), (StatusOutcome{false, std::nullopt}));
    const auto stored = [] { return settings().value("knobwireProviders").toByteArray(); };
    QTRY_VERIFY_WITH_TIMEOUT(stored().contains(mixerApp.toUtf8()), waitMs);
    const QJsonArray kept = QJsonDocument::fromJson(stored()).array();
    QVERIFY(!kept.isEmpty());
    // The kept list stays within both the count limit and the byte limit.
    QVERIFY(kept.size() <= AppControls::providersKept);
    QVERIFY(stored().size() <= AppControls::bytesKept);
    // The ones connected last: the mixer, after the last of those stored before.
    QCOMPARE(kept.last().toObject().value("app").toString(), mixerApp);
    QCOMPARE(kept.at(kept.size() - 2).toObject().value("app").toString(),
             QStringLiteral("org.example.flood63"));
}

// A control's value is not remembered: its change leaves the settings file as it was (a write
// puts a new file in its place).
void AppControlsTest::aLiveValueWritesNothing()
{
    connectMixer();
    const QByteArray file = QFile::encodeName(settings().fileName());
    QTRY_VERIFY_WITH_TIMEOUT(settings().value("knobwireProviders").isValid(), waitMs);
    // The inode is taken once the providers have been stored, so a later write would show up as a
    // different inode.
    struct stat written {};
    QCOMPARE(::stat(file.constData(), &written), 0);
    m_changes.clear();
    m_mixer->provider.update("volume", 0.75);
    // onChange for the mixer shows that the bridge has processed the update before the file is
    // checked again.
    QTRY_VERIFY_WITH_TIMEOUT(m_changes.contains(mixerApp), waitMs);
    struct stat after {};
    QCOMPARE(::stat(file.constData(), &after), 0);
    QCOMPARE(after.st_ino, written.st_ino);
}

void AppControlsTest::ignoresUndecodableStoredData()
{
    // app must be a string, so a number makes the stored list undecodable.
    settings().setValue("knobwireProviders", QByteArray("[{\"app\": 3}]"));
    m_bridge->start();
    QVERIFY(m_bridge->catalogEntries().empty());
    // The undecodable setting is left exactly as it was, not overwritten with an empty list.
    QCOMPARE(settings().value("knobwireProviders").toByteArray(), QByteArray("[{\"app\": 3}]"));
}

void AppControlsTest::ownProvidersAreRunnableButNotListed_data()
{
    QTest::addColumn<QString>("own");
    QTest::newRow("a part of this application") << QStringLiteral("com.vantrel.quorvel.remote");
    QTest::newRow("the remote's shared actions") << QStringLiteral("com.vantrel.quorvel");
}

void AppControlsTest::ownProvidersAreRunnableButNotListed()
{
    QFETCH(QString, own);
    connectMixer();
    // The provider runs under one of the application's own ids, alongside the mixer.
    ProviderApp shared(m_prefix, own, "Quorvel",
                       {KnobControl("record", "Record", KnobControl::Kind::button)});
    QTRY_VERIFY_WITH_TIMEOUT(m_bridge->consumer().provider(own) &&
                                 m_bridge->consumer().provider(own)->isConnected,
                             waitMs);

    const auto entries = m_bridge->catalogEntries();
    // Only the mixer is listed, even though two providers are connected.
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().app, mixerApp);
    QCOMPARE(entries.front().name, QStringLiteral("Mixer"));
    QCOMPARE(entries.front().isRunning, true);
    QCOMPARE(entries.front().controls.size(), size_t(mixerControls().size()));
    QCOMPARE(entries.front().controls.front(),
             (HostCatalog::AppControls::Item{"mute", "Mute", "toggle", std::nullopt, false,
                                             std::nullopt, false}));

    // The own provider stays hidden from the catalog but still carries out actions.
    QCOMPARE(run(appAction(own, "record", "press")), (ExecutionResult{0, "Pressed Record", ""}));
}

void AppControlsTest::executorHandsAppControlToBridge()
{
    connectMixer();
    SystemExecutor executor(m_bridge.get());
    // SystemExecutor hands appControl actions and status checks on to the bridge it was given.
    const ExecutionOutcome outcome =
        QCoro::waitFor(executor.run(appAction(mixerApp, "volume", "0.125")));
    // The outcome is a variant that must hold an ExecutionResult here; 0.125 × 100 = 12.5, which
    // is shown as 13%.
    QCOMPARE(std::get<ExecutionResult>(outcome), (ExecutionResult{0, "Volume set to 13%", ""}));

    StatusCheck check{StatusCheck::Kind::appControl, mixerApp, std::nullopt, "mute"};
    QCOMPARE(QCoro::waitFor(executor.status(check)), (StatusOutcome{false, std::nullopt}));
}

QUORVEL_GUILESS_TEST_MAIN(AppControlsTest)
#include "AppControlsTest.moc"
