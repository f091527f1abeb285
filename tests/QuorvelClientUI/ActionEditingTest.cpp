/*
 * Checks ActionEditing, which reads an Action as one of the Choice kinds of the editor, picks out
 * its app name and tells whether it can be tried. Data-driven rows pair an Action built by the
 * test helpers with the expected readings; further rows switch an action to another choice, set
 * its app, or set the control of an app-control action against studioCatalog(). Each test case
 * builds its actions anew, so the cases share no state and run in any order.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ActionEditing.h"
#include "QuorvelClientUI/Editor/ActionMakers.h"

using namespace Quorvel;
using namespace ::EditorTest;

using Choice = ActionEditing::Choice;

// Runs without a GUI, since only values are checked.
class ActionEditingTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("canTry");
        // An app action reads as openApp, and so does a shell command of the form "open -a", with
        // the app name taken from the single quotes when it is quoted.
        QTest::newRow("app") << action(Action::Kind::app, "Rhythmbox") << Choice::openApp
                             << "Rhythmbox" << true;
        QTest::newRow("open -a bare") << action(Action::Kind::shell, "open -a Firefox")
                                      << Choice::openApp << "Firefox" << true;
        QTest::newRow("open -a quoted") << action(Action::Kind::shell, "open -a 'Firefox ESR'")
                                        << Choice::openApp << "Firefox ESR" << true;
        // A shell command of any other form reads as a plain command with no app.
        QTest::newRow("other command")
            << action(Action::Kind::shell, "echo hi") << Choice::command << "" << true;
        QTest::newRow("quit form")
            << quitAppScript("Rhythmbox", std::nullopt) << Choice::quitApp << "Rhythmbox" << true;
        // A quit script with an empty app name still reads as quitApp, but it cannot be tried.
        QTest::newRow("quit form of no app: still quitting, not tried")
            << action(Action::Kind::applescript, "tell application \"\" to quit") << Choice::quitApp
            << "" << false;
        // An AppleScript whose verb is not quit falls back to the applescript choice.
        QTest::newRow("another verb")
            << action(Action::Kind::applescript, "tell application \"Rhythmbox\" to activate")
            << Choice::applescript << "" << true;
        QTest::newRow("script") << action(Action::Kind::script, "~/bin/a.sh") << Choice::script
                                << "" << true;
        // A shortcut of only spaces and tabs cannot be tried, so whitespace counts as empty.
        QTest::newRow("shortcut of spaces")
            << action(Action::Kind::shortcut, " \t") << Choice::shortcut << "" << false;
        QTest::newRow("app control")
            << appControlAction("a.b.Player", "mute", "on") << Choice::appControl << "" << true;
    }

    void reading()
    {
        QFETCH(Action, action);
        QFETCH(Choice, choice);
        QCOMPARE(ActionEditing::choice(action), choice);
        QFETCH(QString, app);
        QCOMPARE(ActionEditing::app(action), app);
        QFETCH(bool, canTry);
        QCOMPARE(ActionEditing::canTry(action), canTry);
    }

    void rawValues()
    {
        // Every choice survives the trip to its raw value and back; "OpenApp" matches no raw value
        // and gives nullopt.
        for (Choice choice : ActionEditing::allChoices)
            QCOMPARE(ActionEditing::choiceFromRawValue(ActionEditing::rawValue(choice)), choice);
        QCOMPARE(ActionEditing::choiceFromRawValue("OpenApp"), std::nullopt);
        QCOMPARE(ActionEditing::title(Choice::appControl), "Use another app's control");
    }

    void switching_data()
    {
        QTest::addColumn<Action>("from");
        QTest::addColumn<Choice>("to");
        QTest::addColumn<Action>("result");
        // The third argument is the time-out that the row names speak of; these rows check it is
        // carried over.
        const Action opens = action(Action::Kind::app, "Firefox", 12);
        // The expected app-control result: empty text, the value "press" and the time-out of 12
        // kept.
        Action press = action(Action::Kind::appControl, "", 12);
        press.value = "press";
        QTest::newRow("open to quit keeps the app and time-out")
            << opens << Choice::quitApp << quitAppScript("Firefox", 12);
        QTest::newRow("quit to open") << quitAppScript("Firefox", 12) << Choice::openApp << opens;
        // A blank shortcut switched to quitApp gives a quit script with an empty name and no
        // time-out.
        QTest::newRow("quit with no app name yet")
            << action(Action::Kind::shortcut, "") << Choice::quitApp
            << quitAppScript("", std::nullopt);
        QTest::newRow("to command starts empty")
            << action(Action::Kind::shell, "echo hi", 12) << Choice::command
            << action(Action::Kind::shell, "", 12);
        QTest::newRow("to app control presses") << opens << Choice::appControl << press;
    }

    void switching()
    {
        QFETCH(Action, from);
        QFETCH(Choice, to);
        QFETCH(Action, result);
        const Action made = ActionEditing::switchedTo(from, to);
        QCOMPARE(made, result);
        // The made action must read back as the choice switched to, except that a quitApp switch
        // that leaves the action a shortcut is expected to read as shortcut.
        QCOMPARE(ActionEditing::choice(made),
                 to == Choice::quitApp && made.type == Action::Kind::shortcut ? Choice::shortcut
                                                                              : to);
    }

    // Starting from a blank shortcut, the quit cannot be tried until withApp names an app, which
    // turns it into a full quit script.
    void emptyQuitStaysAQuit()
    {
        const Action quit =
            ActionEditing::switchedTo(action(Action::Kind::shortcut, ""), Choice::quitApp);
        QCOMPARE(ActionEditing::choice(quit), Choice::quitApp);
        QVERIFY(!ActionEditing::canTry(quit));
        const Action named = ActionEditing::withApp(quit, "Rhythmbox");
        QCOMPARE(named, quitAppScript("Rhythmbox", std::nullopt));
        QVERIFY(ActionEditing::canTry(named));
    }

    void appPicks()
    {
        // Setting an app on an "open -a" shell command turns it into an app action and keeps the
        // time-out of 3.
        const Action opened =
            ActionEditing::withApp(action(Action::Kind::shell, "open -a X", 3), "Y");
        QCOMPARE(opened, action(Action::Kind::app, "Y", 3));
    }

    void controls_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("item");
        QTest::addColumn<std::optional<QString>>("newValue");
        QTest::addColumn<std::optional<QString>>("control");
        QTest::addColumn<bool>("onOff");
        using V = std::optional<QString>;
        // In these rows, "mute" offers on and off: a press becomes on, while off and no value are
        // kept; "skip" does not, so its value becomes press; an empty item clears the control and
        // keeps the value; an unknown item is kept with its value and offers no on/off.
        QTest::newRow("switch turns press into on")
            << V("press") << "mute" << V("on") << V("mute") << true;
        QTest::newRow("switch keeps off") << V("off") << "mute" << V("off") << V("mute") << true;
        QTest::newRow("switch keeps none") << V() << "mute" << V() << V("mute") << true;
        QTest::newRow("button presses") << V("off") << "skip" << V("press") << V("skip") << false;
        QTest::newRow("cleared item") << V("on") << "" << V("on") << V() << false;
        QTest::newRow("unknown item") << V("press") << "gone" << V("press") << V("gone") << false;
    }

    void controls()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, item);
        // Each row starts from an app-control action with no control and the row's value.
        const Action changed = ActionEditing::withControl(
            appControlAction("a.b.Player", std::nullopt, value), item, studioCatalog());
        QFETCH(std::optional<QString>, newValue);
        QCOMPARE(changed.value, newValue);
        QFETCH(std::optional<QString>, control);
        QCOMPARE(changed.control, control);
        QFETCH(bool, onOff);
        QCOMPARE(ActionEditing::offersOnOff(changed, studioCatalog()), onOff);
        // An action with no value reads as "on".
        QCOMPARE(ActionEditing::onOffValue(appControlAction("a", "b", std::nullopt)), "on");
    }
};

QUORVEL_GUILESS_TEST_MAIN(ActionEditingTest)
#include "ActionEditingTest.moc"
