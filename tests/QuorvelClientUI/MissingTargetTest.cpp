/*
 * Checks what an action needs that the host lacks, through missingTarget and missingAppControl,
 * and the ordered sentences actionProblems gives for one control. Rows are checked against
 * studioCatalog, and every lookup is repeated with no catalog, which must report nothing. The data
 * rows set the matching rules: app names ignore case, entry ids and shortcuts do not, and blanks
 * are kept. Only a few exact shell and AppleScript forms are read for a name, and app controls are
 * named by the app's title or by the last part of its bundle id.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ActionProblems.h"
#include "QuorvelClientUI/Editor/MissingTarget.h"

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

// Closes the quoted name in each expected sentence with a right double quotation mark and the
// fixed ending.
const QString tail = QStringLiteral("\u201d, so this would fail.");

// Its name "Studio" opens the expected sentences, as in "Studio doesn't have ...".
HostInfo studio()
{
    return HostInfo{"Studio", "1.0", true};
}

// A button whose press runs `pressed`, for rows that need only one action.
Control targetButton(const QString &id, const QString &title, const Action &pressed)
{
    Control made = control(id, title, ControlType::button);
    made.action = pressed;
    return made;
}

} // namespace

// What an action needs that the host lacks, and the problems a card shows for one action.
class MissingTargetTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an action with the name reported missing; none means nothing is reported.
    void findsMissingTargets_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<std::optional<QString>>("missing");
        using K = Action::Kind;
        const std::optional<QString> none;
        const auto named = [](const QString &name) { return std::optional<QString>(name); };
        // App names match whatever their case, and an entry id matches with or without its
        // ".desktop" suffix.
        QTest::newRow("app by name") << action(K::app, "Rhythmbox") << none;
        QTest::newRow("app by name, other case") << action(K::app, "rhythmbox") << none;
        QTest::newRow("app by entry id") << action(K::app, "firefox-esr.desktop") << none;
        QTest::newRow("app by entry id without suffix") << action(K::app, "firefox-esr") << none;
        // An entry id's case must match, so this one is reported as typed.
        QTest::newRow("app by entry id, other case")
            << action(K::app, "Firefox-ESR.desktop") << named("Firefox-ESR.desktop");
        QTest::newRow("app by entry id without suffix, other case")
            << action(K::app, "org.gnome.rhythmbox3") << named("org.gnome.rhythmbox3");
        // The quit form's name expects no report here, although the same name as an app entry id
        // would be held to its case.
        QTest::newRow("quit form by entry id, other case")
            << action(K::applescript, "tell application \"Firefox-ESR\" to quit") << none;
        // Only one suffix is stripped, so a doubled ".desktop" is looked up as it stands.
        QTest::newRow("app by file name") << action(K::app, "firefox-esr.desktop.desktop")
                                          << named("firefox-esr.desktop.desktop");
        QTest::newRow("app not installed") << action(K::app, "Spotify") << named("Spotify");
        // The leading blank is kept, so the name misses and is reported with it.
        QTest::newRow("app, blanks kept") << action(K::app, " Rhythmbox") << named(" Rhythmbox");
        // An empty target reports nothing missing.
        QTest::newRow("app, empty") << action(K::app, "") << none;
        // Only the exact "open -a" form with a quoted name is read; single and double quotes both
        // unwrap.
        QTest::newRow("open -a installed") << action(K::shell, "open -a 'Firefox ESR'") << none;
        QTest::newRow("open -a missing")
            << action(K::shell, "open -a \"OBS Studio\"") << named("OBS Studio");
        // Extra arguments leave the command unread, so nothing is reported even for an app that is
        // absent.
        QTest::newRow("other command") << action(K::shell, "open -a Spotify --new") << none;
        QTest::newRow("quit form installed")
            << action(K::applescript, "tell application \"Rhythmbox\" to quit") << none;
        // Blanks around the whole script are allowed, unlike blanks inside an app name.
        QTest::newRow("quit form missing")
            << action(K::applescript, " tell application \"Spotify\" to quit ") << named("Spotify");
        // Only "to quit" in a lowercase "tell application" is read; other verbs or case leave the
        // script unread.
        QTest::newRow("quit form, other words")
            << action(K::applescript, "tell application \"Spotify\" to activate") << none;
        QTest::newRow("quit form, other case")
            << action(K::applescript, "Tell application \"Spotify\" to quit") << none;
        // Scripts are not looked up, even when the path names an app.
        QTest::newRow("script") << action(K::script, "/opt/Spotify") << none;
        QTest::newRow("shortcut listed") << action(K::shortcut, "Morning") << none;
        QTest::newRow("shortcut missing") << action(K::shortcut, "Evening") << named("Evening");
        // Shortcut names must match case.
        QTest::newRow("shortcut, other case") << action(K::shortcut, "morning") << named("morning");
        // A missing control is reported as "<control> in <app>", using the app's title "Player
        // Pro" when the catalog lists the app.
        QTest::newRow("offered control") << appControlAction("a.b.Player", "mute", "on") << none;
        QTest::newRow("control not offered")
            << appControlAction("a.b.Player", "solo", "on") << named("solo in Player Pro");
        // An app the catalog doesn't list is named by the last dotted part of its bundle id.
        QTest::newRow("app offers nothing")
            << appControlAction("org.x.Mixer", "fader", "on") << named("fader in Mixer");
        // A missing control name is reported as "a control".
        QTest::newRow("no control named") << appControlAction("a.b.Player", std::nullopt, "on")
                                          << named("a control in Player Pro");
    }
    void findsMissingTargets()
    {
        QFETCH(Action, action);
        QFETCH(std::optional<QString>, missing);
        QCOMPARE(missingTarget(action, studioCatalog()), missing);
        // With no catalog, no action reports a missing target.
        QCOMPARE(missingTarget(action, std::nullopt), std::optional<QString>());
    }

    void offeredControlsNeedNotRun()
    {
        HostCatalog catalog = studioCatalog();
        // A control the app offers counts as there even while the app is not running.
        catalog.appControls.front().isRunning = false;
        QCOMPARE(missingAppControl("a.b.Player", QString("mute"), catalog),
                 std::optional<QString>());
    }

    void emptyCatalogLacksEveryApp()
    {
        // An empty catalog lacks every app, and app controls then fall back to the bundle id's
        // last part ("Player").
        QCOMPARE(missingTarget(action(Action::Kind::app, "Rhythmbox"), HostCatalog{}),
                 std::optional<QString>("Rhythmbox"));
        QCOMPARE(missingAppControl("a.b.Player", QString("mute"), HostCatalog{}),
                 std::optional<QString>("mute in Player"));
    }

    // Each row gives the control, the IDs of every row in the deck (its own included), the host
    // info and the expected sentences in order.
    void listsProblemsOfOneAction_data()
    {
        QTest::addColumn<Control>("subject");
        QTest::addColumn<QStringList>("rowIDs");
        QTest::addColumn<std::optional<HostInfo>>("hostInfo");
        QTest::addColumn<QStringList>("problems");

        Control half = control("lamp", "Lamp", ControlType::toggle);
        // A target of only blanks counts as empty. The missing off action and status check follow
        // in that order.
        half.onAction = action(Action::Kind::shell, "   ");
        QTest::newRow("half a switch")
            << half << QStringList{"lamp"} << std::optional(studio())
            << QStringList{"Choose what turning it on does.", "off_action is missing",
                           "toggles need a status_check so they can show on or off"};

        const Control untitled = targetButton("lamp", "", action(Action::Kind::shell, "true"));
        QTest::newRow("no title") << untitled << QStringList{"lamp"} << std::optional(studio())
                                  << QStringList{"Give it a name."};
        Control anonymous = untitled;
        anonymous.id = "";
        // Without an id the sentences are labelled "action #1:" instead.
        QTest::newRow("no id") << anonymous << QStringList{""} << std::optional(studio())
                               << QStringList{"action #1: It needs an ID (Advanced).",
                                              "action #1: Give it a name."};

        Control slow = control("load", "Load", ControlType::metric);
        // 0.5 seconds is below the 1-second minimum.
        slow.statusCheck = check(StatusCheck::Kind::shellOutput, "uptime", 0.5);
        QTest::newRow("short interval")
            << slow << QStringList{"load"} << std::optional(studio())
            << QStringList{"status_check interval must be at least 1 second"};

        const Control morning = targetButton("go", "Go", action(Action::Kind::shortcut, "Evening"));
        // "go" appears twice among the row IDs, so it is shared. The shared-id sentence, which
        // ends with "Change one in Advanced.", comes before the missing shortcut.
        QTest::newRow("shared id, then the missing shortcut")
            << morning << QStringList{"go", "x", "go"} << std::optional(studio())
            << QStringList{"Another action uses the same ID. Change one in Advanced.",
                           "Studio doesn't have a shortcut called \u201cEvening" + tail};
        // Composed and decomposed é name the same id.
        QTest::newRow("shared id in another normalisation")
            << targetButton("caf\u00e9", "Caf\u00e9", action(Action::Kind::shell, "true"))
            << QStringList{"caf\u00e9", "cafe\u0301"} << std::optional(studio())
            << QStringList{"Another action uses the same ID. Change one in Advanced."};
        // Without host info the sentence says "the host" in place of the host's name.
        QTest::newRow("without host info")
            << morning << QStringList{"go"} << std::optional<HostInfo>()
            << QStringList{"the host doesn't have a shortcut called \u201cEvening" + tail};

        Control both = control("s", "S", ControlType::toggle);
        both.onAction = action(Action::Kind::app, "Spotify");
        both.offAction = appControlAction("a.b.Player", "solo", "off");
        both.statusCheck = check(StatusCheck::Kind::processRunning, "Spotify");
        // Problems of the on action come before those of the off action. The control's sentence
        // quotes the app's title and the control name.
        QTest::newRow("an app and a control")
            << both << QStringList{"s"} << std::optional(studio())
            << QStringList{"Studio doesn't have an app called \u201cSpotify" + tail,
                           "\u201cPlayer Pro\u201d on Studio doesn't offer \u201csolo" + tail};

        // The app control's sentence names the app, not the chip's words.
        Control mixer = targetButton("m", "M", appControlAction("org.x.Mixer", "fader", "on"));
        // An app the catalog doesn't list is named here by its bundle id.
        QTest::newRow("an app that offers nothing")
            << mixer << QStringList{"m"} << std::optional(studio())
            << QStringList{"Studio doesn't have an app called \u201corg.x.Mixer\u201d that "
                           "offers its controls, so this would fail."};

        // The name looked for reads exactly: a zero-width space shows, a line separator breaks no
        // line.
        Control hidden = control("h", "H", ControlType::toggle);
        // Invisible characters are shown in the sentence as <U+XXXX>.
        hidden.onAction = action(Action::Kind::app, QStringLiteral("xterm\u200B"));
        hidden.offAction = action(Action::Kind::shortcut, QStringLiteral("Evening\u2028"));
        hidden.statusCheck = check(StatusCheck::Kind::processRunning, "xterm");
        QTest::newRow("hidden characters in the names")
            << hidden << QStringList{"h"} << std::optional(studio())
            << QStringList{"Studio doesn't have an app called \u201cxterm<U+200B>" + tail,
                           "Studio doesn't have a shortcut called \u201cEvening<U+2028>" + tail};

        Control opensAndQuits = control("sono", "SonoBus", ControlType::toggle);
        opensAndQuits.onAction = action(Action::Kind::app, "SonoBus");
        opensAndQuits.offAction =
            action(Action::Kind::applescript, "tell application \"SonoBus\" to quit");
        opensAndQuits.statusCheck = check(StatusCheck::Kind::processRunning, "SonoBus");
        // Opening and quitting the same missing app gives one sentence, not two.
        QTest::newRow("one app opened and quit")
            << opensAndQuits << QStringList{"sono"} << std::optional(studio())
            << QStringList{"Studio doesn't have an app called \u201cSonoBus" + tail};

        // A lowercase app name matches, so this row has no problems.
        QTest::newRow("fine") << targetButton("go", "Go", action(Action::Kind::app, "rhythmbox"))
                              << QStringList{"go"} << std::optional(studio()) << QStringList{};
    }
    void listsProblemsOfOneAction()
    {
        QFETCH(Control, subject);
        QFETCH(QStringList, rowIDs);
        QFETCH(std::optional<HostInfo>, hostInfo);
        QFETCH(QStringList, problems);
        QCOMPARE(actionProblems(subject, rowIDs, studioCatalog(), hostInfo), problems);
    }

    void saysNothingOfTargetsBeforeTheCatalog()
    {
        const Control morning = targetButton("go", "Go", action(Action::Kind::shortcut, "Evening"));
        // With no catalog, no target problems are listed, even when host info is given.
        QCOMPARE(actionProblems(morning, {"go"}, std::nullopt, studio()), QStringList{});
    }
};

QUORVEL_GUILESS_TEST_MAIN(MissingTargetTest)
#include "MissingTargetTest.moc"
