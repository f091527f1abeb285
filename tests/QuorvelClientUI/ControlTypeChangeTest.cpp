/*
 * Tests two things in the editor. The first is EditableControl, the row type that pairs the
 * control being edited with the one it was loaded as and tells whether it is new or changed. The
 * second is changingType, which rewrites a Control in place when the user picks another type. The
 * first tests check row identity and show that every field of an action takes part in the
 * comparison; studioLamp supplies a control with each optional part filled so a single edit is
 * visible. The rest feed before/after pairs through a data table.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ControlTypeChange.h"
#include "QuorvelClientUI/Editor/EditableControl.h"

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

// The check the rows expect changingType to give a readout that has no fitting one: the free-disk
// command's output every 60 seconds.
StatusCheck freeDisk()
{
    return check(StatusCheck::Kind::shellOutput, freeDiskCommand, 60);
}

// An on/off check that holds while the named app's process runs. The switch rows expect it built
// from the app named by the on action.
StatusCheck running(const QString &app)
{
    return check(StatusCheck::Kind::processRunning, app);
}

// A switch with every part of an action filled in, titled "Café" in its composed form.
Control studioLamp()
{
    // The title uses the composed é, so the decomposed form in the edits below differs in its
    // characters.
    Control lamp = control("lamp", u"Caf\u00e9"_qs, ControlType::toggle);
    lamp.icon = "lightbulb";
    // The on action has a time-out of 10 and the check an interval of 30, so the rows that set
    // other numbers are real changes.
    lamp.onAction = action(Action::Kind::shell, "true", 10);
    lamp.offAction = action(Action::Kind::shell, "true");
    lamp.statusCheck = check(StatusCheck::Kind::shellExitCode, "true", 30);
    return lamp;
}

} // namespace

// Rows of the working copy, and what choosing another type does to an action.
class ControlTypeChangeTest : public QObject {
    Q_OBJECT

private slots:
    void rowsKnowWhetherTheyChanged()
    {
        const Control lamp = control("lamp", "Lamp", ControlType::button);
        // added gives a row with no original, which counts as both new and changed. loaded keeps
        // the control as its original.
        const EditableControl added = EditableControl::added(lamp);
        QVERIFY(added.isNew());
        QVERIFY(added.isChanged());

        EditableControl loaded = EditableControl::loaded(lamp);
        QVERIFY(!loaded.isNew());
        QVERIFY(!loaded.isChanged());
        // Each row gets its own uuid, even for the same control.
        QVERIFY(loaded.id != added.id);
        loaded.control.title = "Desk lamp";
        QVERIFY(loaded.isChanged());
        // Changing the title back makes the row unchanged again: isChanged compares against the
        // original instead of remembering that an edit happened.
        loaded.control.title = "Lamp";
        QVERIFY(!loaded.isChanged());

        const EditableControl copy = loaded;
        QCOMPARE(copy, loaded);
        EditableControl other = loaded;
        // Equality of rows includes the uuid, so two rows holding the same control are not equal.
        other.id = QUuid::createUuid();
        QVERIFY(!(other == loaded));
    }

    // Every part of an action counts: a row edited anywhere is changed, and one edited back or
    // never touched is not. Texts compare character for character, so the same title typed in
    // another Unicode form is a change too.
    void everyPartOfAnActionCounts_data()
    {
        QTest::addColumn<Control>("edited");
        QTest::addColumn<bool>("changed");
        // One named edit of the lamp, and whether it must count as a change. A plain function
        // pointer suffices because none of the lambdas captures anything.
        struct Edit {
            const char *name;
            void (*edit)(Control &);
            bool changed;
        };
        // The "copy of every text" row rebuilds the title into a new string from its characters.
        // Comparison is by content, so it must not count as a change.
        const Edit edits[] = {
            {"nothing", [](Control &) {}, false},
            {"a copy of every text", [](Control &c) { c.title = QString(c.title.data()); }, false},
            {"id", [](Control &c) { c.id = "lamp2"; }, true},
            {"title", [](Control &c) { c.title = "Lamp!"; }, true},
            {"title in another Unicode form", [](Control &c) { c.title = u"Cafe\u0301"_qs; }, true},
            {"type", [](Control &c) { c.type = ControlType::metric; }, true},
            {"icon taken away", [](Control &c) { c.icon.reset(); }, true},
            {"icon changed", [](Control &c) { c.icon = "lamp.fill"; }, true},
            {"on action's kind", [](Control &c) { c.onAction->type = Action::Kind::script; }, true},
            {"on action's target", [](Control &c) { c.onAction->target = "false"; }, true},
            {"on action's time-out", [](Control &c) { c.onAction->timeout = 3; }, true},
            {"on action's control", [](Control &c) { c.onAction->control = "power"; }, true},
            {"on action's value", [](Control &c) { c.onAction->value = "on"; }, true},
            {"off action", [](Control &c) { c.offAction->target = "false"; }, true},
            {"off action taken away", [](Control &c) { c.offAction.reset(); }, true},
            {"button's action given",
             [](Control &c) { c.action = action(Action::Kind::shell, "true"); }, true},
            {"check's kind",
             [](Control &c) { c.statusCheck->type = StatusCheck::Kind::shellOutput; }, true},
            {"check's target", [](Control &c) { c.statusCheck->target = "pgrep -x lamp"; }, true},
            {"check's interval", [](Control &c) { c.statusCheck->interval = 5; }, true},
            {"check's control", [](Control &c) { c.statusCheck->control = "power"; }, true},
            {"check taken away", [](Control &c) { c.statusCheck.reset(); }, true},
        };
        // Each row starts from a fresh lamp, so no edit carries over into the next row.
        for (const Edit &edit : edits) {
            Control edited = studioLamp();
            edit.edit(edited);
            QTest::newRow(edit.name) << edited << edit.changed;
        }
    }

    void everyPartOfAnActionCounts()
    {
        QFETCH(Control, edited);
        QFETCH(bool, changed);
        // The row is loaded from an untouched lamp and then given the edited control, so isChanged
        // compares the two. identical must give the opposite answer in every row.
        EditableControl row = EditableControl::loaded(studioLamp());
        row.control = edited;
        QCOMPARE(row.isChanged(), changed);
        QCOMPARE(EditableControl::identical(edited, studioLamp()), !changed);
    }

    void changesType_data()
    {
        QTest::addColumn<Control>("before");
        QTest::addColumn<ControlType>("type");
        QTest::addColumn<Control>("after");
        const QString app = "a.b.Player";

        // A button whose shell command opens an app. Made a switch, it keeps the command as its on
        // action, gets the quit form for that app as off action, and gets a running check on it;
        // the button's action stays in place.
        Control safari = control("s", "Safari", ControlType::button);
        safari.action = action(Action::Kind::shell, "open -a Safari");
        Control safariSwitch = safari;
        safariSwitch.type = ControlType::toggle;
        safariSwitch.onAction = safari.action;
        safariSwitch.offAction = quitForm("Safari");
        safariSwitch.statusCheck = running("Safari");
        QTest::newRow("open command to switch") << safari << ControlType::toggle << safariSwitch;

        // A quoted app name is read without its quotes: "Firefox ESR".
        Control quoted = safari;
        quoted.action = action(Action::Kind::shell, "open -a 'Firefox ESR'");
        Control quotedSwitch = quoted;
        quotedSwitch.type = ControlType::toggle;
        quotedSwitch.onAction = quoted.action;
        quotedSwitch.offAction = quitForm("Firefox ESR");
        quotedSwitch.statusCheck = running("Firefox ESR");
        QTest::newRow("quoted name to switch") << quoted << ControlType::toggle << quotedSwitch;

        // With arguments after the name, no app is taken. The off action becomes an empty shortcut
        // and the check names no app.
        Control withArguments = safari;
        withArguments.action = action(Action::Kind::shell, "open -a Safari --args x");
        Control argumentsSwitch = withArguments;
        argumentsSwitch.type = ControlType::toggle;
        argumentsSwitch.onAction = withArguments.action;
        argumentsSwitch.offAction = action(Action::Kind::shortcut, "");
        argumentsSwitch.statusCheck = running("");
        QTest::newRow("command with arguments to switch")
            << withArguments << ControlType::toggle << argumentsSwitch;

        // A button with nothing set becomes a switch with an empty app action to fill in, an empty
        // shortcut to turn it off, and a running check for no app.
        const Control bare = control("b", "B", ControlType::button);
        Control bareSwitch = bare;
        bareSwitch.type = ControlType::toggle;
        bareSwitch.onAction = action(Action::Kind::app, "");
        bareSwitch.offAction = action(Action::Kind::shortcut, "");
        bareSwitch.statusCheck = running("");
        QTest::newRow("empty button to switch") << bare << ControlType::toggle << bareSwitch;

        // Choosing button again for a button that has no action gives it an empty shortcut action.
        Control bareButton = bare;
        bareButton.action = action(Action::Kind::shortcut, "");
        QTest::newRow("empty button chosen again") << bare << ControlType::button << bareButton;

        // The quit form can't hold this name; the off action is left for the user to choose.
        Control quoteApp = control("q", "Q", ControlType::button);
        quoteApp.action = action(Action::Kind::app, "My \"App\"");
        Control quoteSwitch = quoteApp;
        quoteSwitch.type = ControlType::toggle;
        quoteSwitch.onAction = quoteApp.action;
        quoteSwitch.offAction = action(Action::Kind::shortcut, "");
        // The running check still takes the name, quotes and all; only the off action is left
        // empty.
        quoteSwitch.statusCheck = running("My \"App\"");
        QTest::newRow("name with a quote to switch")
            << quoteApp << ControlType::toggle << quoteSwitch;

        // To a readout, the process check gives way to the free-disk default, while both actions
        // stay.
        Control toReadout = safariSwitch;
        toReadout.type = ControlType::metric;
        toReadout.statusCheck = freeDisk();
        QTest::newRow("switch to readout") << safariSwitch << ControlType::metric << toReadout;
        // Switched back, the output check is replaced by the running check on the on action's app,
        // which restores the switch exactly.
        QTest::newRow("and back to switch") << toReadout << ControlType::toggle << safariSwitch;

        // safariSwitch still carries the button's action from the copy it was made from. Nothing
        // needs moving, so becoming a button keeps every part.
        Control switchToButton = safariSwitch;
        switchToButton.type = ControlType::button;
        QTest::newRow("switch to button keeps its parts")
            << safariSwitch << ControlType::button << switchToButton;

        // A switch that never had a button action: as a button, its on action is copied into
        // action, and the on action and check stay.
        Control onlyOn = control("o", "O", ControlType::toggle);
        onlyOn.onAction = action(Action::Kind::app, "Rhythmbox");
        onlyOn.statusCheck = running("Rhythmbox");
        Control onlyOnButton = onlyOn;
        onlyOnButton.type = ControlType::button;
        onlyOnButton.action = onlyOn.onAction;
        QTest::newRow("switch to button takes the on action")
            << onlyOn << ControlType::button << onlyOnButton;

        // Readout chosen again for a readout with an on/off process check: the check is replaced
        // with the free-disk default. An output check is kept, as the next row shows.
        Control runningReadout = control("r", "R", ControlType::metric);
        runningReadout.statusCheck = running("Rhythmbox");
        Control defaultReadout = runningReadout;
        defaultReadout.statusCheck = freeDisk();
        QTest::newRow("readout chosen again replaces an on/off check")
            << runningReadout << ControlType::metric << defaultReadout;

        Control outputReadout = control("r", "R", ControlType::metric);
        outputReadout.statusCheck = check(StatusCheck::Kind::shellOutput, "date", 5);
        QTest::newRow("readout chosen again keeps its command")
            << outputReadout << ControlType::metric << outputReadout;

        // The check says where the value comes from even while the item is not chosen yet.
        Control unboundReadout = control("r", "R", ControlType::metric);
        unboundReadout.statusCheck = check(StatusCheck::Kind::appControl, app);
        QTest::newRow("readout chosen again keeps an unfinished app control check")
            << unboundReadout << ControlType::metric << unboundReadout;

        // An exit-code check already tells on from off, so choosing switch again keeps it.
        Control exitSwitch = onlyOn;
        exitSwitch.offAction = action(Action::Kind::shell, "pkill x");
        exitSwitch.statusCheck = check(StatusCheck::Kind::shellExitCode, "pgrep x");
        QTest::newRow("switch chosen again keeps its exit-code check")
            << exitSwitch << ControlType::toggle << exitSwitch;

        // Both actions and the check target the app's "mute" control, with time-outs of 4 and an
        // interval of 9. As a button it becomes a fresh control whose one action presses that
        // control; the time-outs, interval and on/off parts are dropped.
        Control boundSwitch = control("m", "Mute", ControlType::toggle);
        boundSwitch.onAction = appControlAction(app, "mute", "on");
        boundSwitch.onAction->timeout = 4;
        boundSwitch.offAction = appControlAction(app, "mute", "off");
        boundSwitch.offAction->timeout = 4;
        boundSwitch.statusCheck = check(StatusCheck::Kind::appControl, app, 9, "mute");
        Control boundButton = control("m", "Mute", ControlType::button);
        boundButton.action = appControlAction(app, "mute", "press");
        QTest::newRow("bound switch to button")
            << boundSwitch << ControlType::button << boundButton;
        // Made a switch again, the bound button gets on and off actions for the same control and
        // an app control check with no interval. The earlier time-outs are not brought back.
        Control boundAgain = control("m", "Mute", ControlType::toggle);
        boundAgain.onAction = appControlAction(app, "mute", "on");
        boundAgain.offAction = appControlAction(app, "mute", "off");
        boundAgain.statusCheck = check(StatusCheck::Kind::appControl, app, std::nullopt, "mute");
        QTest::newRow("bound button to switch") << boundButton << ControlType::toggle << boundAgain;
        // A bound switch made a readout keeps only the app control check, without the interval of
        // 9.
        Control boundReadout = control("m", "Mute", ControlType::metric);
        boundReadout.statusCheck = boundAgain.statusCheck;
        QTest::newRow("bound switch to readout")
            << boundSwitch << ControlType::metric << boundReadout;

        // The off action targets another control ("solo"), so the switch is not bound. It is
        // handled like any switch: the on action becomes the button's action.
        Control mixed = boundAgain;
        mixed.offAction = appControlAction(app, "solo", "off");
        Control mixedButton = mixed;
        mixedButton.type = ControlType::button;
        mixedButton.action = mixed.onAction;
        QTest::newRow("two items are not bound") << mixed << ControlType::button << mixedButton;
    }
    // A button made a switch and a button again is the button it was: the empty check the
    // switch added, which nothing in the button's sentence leads to, goes with the switch.
    void anUnfilledCheckGoesWithTheSwitch()
    {
        Control say = control("say", "Say", ControlType::button);
        say.action = action(Action::Kind::shell, "echo hi");
        Control changed = say;
        // The switch gets a check of its own here, which the button did not have.
        changingType(changed, ControlType::toggle);
        QVERIFY(changed.statusCheck);
        changingType(changed, ControlType::button);
        QCOMPARE(changed.statusCheck, std::optional<StatusCheck>());
        QCOMPARE(changed.action, say.action);
        // A check the button already had before becoming a switch is kept through both changes.
        Control checked = say;
        checked.statusCheck = running("Safari");
        changingType(checked, ControlType::toggle);
        changingType(checked, ControlType::button);
        QCOMPARE(checked.statusCheck, std::optional(running("Safari")));
    }

    void changesType()
    {
        QFETCH(Control, before);
        QFETCH(ControlType, type);
        QFETCH(Control, after);
        // changingType works in place on its argument, so a copy is changed and compared with the
        // expected control.
        Control changed = before;
        changingType(changed, type);
        QCOMPARE(changed, after);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ControlTypeChangeTest)
#include "ControlTypeChangeTest.moc"
