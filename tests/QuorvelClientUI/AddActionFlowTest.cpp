/*
 * Tests drive AddActionFlow through its three steps (1 picks an intent, 2 fills its details, 3
 * reviews and names the draft) against a ScriptedEditorClient, checking the step, the left and
 * right slot buttons, the progress labels, when Continue and Add are enabled, the finished control
 * and the tries. Most tests build a client, connect it to "Studio" with the studio catalog through
 * connect(), make a flow, apply a Setup callable and then assert. Data-driven cases pass those
 * Setup lambdas and the flow's enums through QTest columns. existingActions() gives the deck whose
 * ids ("command", "lights") and shortcut "Morning" the id and badge tests rely on.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"

#include <QSignalSpy>

using namespace Quorvel;
using namespace ::EditorTest;

using Intent = AddActionFlow::Intent;
using LeftSlot = AddActionFlow::LeftSlot;
using RightSlot = AddActionFlow::RightSlot;
using Mark = AddActionFlow::ProgressLabel::Mark;

// QTest::addColumn and QFETCH only accept types known to Qt's metatype system, so every non-Qt
// type used as a column below is declared here.
Q_DECLARE_METATYPE(std::optional<Quorvel::AddActionFlow::Intent>)
Q_DECLARE_METATYPE(Quorvel::AddActionFlow::Intent)
Q_DECLARE_METATYPE(Quorvel::AddActionFlow::LeftSlot)
Q_DECLARE_METATYPE(Quorvel::AddActionFlow::RightSlot)
Q_DECLARE_METATYPE(std::vector<Quorvel::Control>)
Q_DECLARE_METATYPE(std::function<void(Quorvel::AddActionFlow &)>)

namespace {

using Setup = std::function<void(AddActionFlow &)>;

// Builds a plain button whose single `action` runs the named shortcut; on and off actions stay
// unset, so it reads as a shortcut button (see intentOfControl).
Control shortcutButton(const QString &id, const QString &title, const QString &shortcut)
{
    // `control` and `action` come from EditorTestSupport; only the id, title and type are set
    // here.
    Control made = control(id, title, ControlType::button);
    made.action = action(Action::Kind::shortcut, shortcut);
    return made;
}

// A deck whose second action runs "Morning" as its off action.
std::vector<Control> existingActions()
{
    // A toggle with a shell on action and a shortcut off action, so "Morning" counts as used only
    // through an off action.
    Control lights = control("lights", "Lights", ControlType::toggle);
    lights.onAction = action(Action::Kind::shell, "lights on");
    lights.offAction = action(Action::Kind::shortcut, "Morning");
    // The ids "command" and "lights" are taken in this deck; finishedIDs expects new controls to
    // avoid both.
    return {shortcutButton("command", "Old command", "Other"), lights};
}

} // namespace

// A QObject so moc can find the private slots: each slot is one test and each `_data` slot feeds
// its rows.
class AddActionFlowTest : public QObject {
    Q_OBJECT

private:
    // A client connected to "Studio" with the studio catalog; tries answer at once.
    void connect(ScriptedEditorClient &client, bool editingAllowed = true)
    {
        // The deck is named "Deck" and holds existingActions(); `editingAllowed` false gives a
        // view-only connection, which blocks tries and catalog requests.
        client.connectTo("Studio", Deck{"Deck", existingActions()}, editingAllowed);
        // The catalog supplies the offered apps ("a.b.Player" and others) and the quit shortcuts
        // that the app-control and app-switch tests pick from.
        client.setCatalog(studioCatalog());
    }

private slots:
    // Names are joined as a reader of English expects, whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row gives the flow's optional preset and start intent and the step, intent and slot
    // buttons it must open with.
    void startingPoint_data()
    {
        QTest::addColumn<std::optional<Control>>("preset");
        QTest::addColumn<std::optional<Intent>>("startIntent");
        QTest::addColumn<int>("step");
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<LeftSlot>("left");
        QTest::addColumn<RightSlot>("right");

        // Turns the first control offered by the catalog's first app into a control bound to
        // "a.b.Player"; `.value()` expects that conversion to succeed.
        const Control bound =
            controlFromAppOffer(studioCatalog().appControls.front().controls.front(), "a.b.Player",
                                {})
                .value();
        const Control appSwitch = appSwitchControl("Rhythmbox", std::nullopt, {});
        // With neither preset nor intent the flow opens on step 1, showing "something else" on the
        // left, nothing on the right, and appSwitch as the intent held.
        QTest::newRow("nothing: the first step")
            << std::optional<Control>() << std::optional<Intent>() << 1 << Intent::appSwitch
            << LeftSlot::somethingElse << RightSlot::none;
        // A start intent skips step 1: the details open with Back and Continue.
        QTest::newRow("a start intent: its details, with Back")
            << std::optional<Control>() << std::optional<Intent>(Intent::value) << 2
            << Intent::value << LeftSlot::back << RightSlot::continueButton;
        // A preset jumps to the review and its own kind (appSwitch) replaces the shortcut intent
        // given; with no earlier step there is no Back.
        QTest::newRow("a preset wins over the intent: its review, no Back")
            << std::optional<Control>(appSwitch) << std::optional<Intent>(Intent::shortcut) << 3
            << Intent::appSwitch << LeftSlot::none << RightSlot::addButton;
        // A control made from a catalog offer is classed as appControl, not as the switch or
        // button it looks like.
        QTest::newRow("a switch bound to an offered control is that kind")
            << std::optional<Control>(bound) << std::optional<Intent>() << 3 << Intent::appControl
            << LeftSlot::none << RightSlot::addButton;
    }

    // The client is never connected and the flow has no existing controls, so only the
    // constructor's arguments decide the starting point.
    void startingPoint()
    {
        QFETCH(std::optional<Control>, preset);
        QFETCH(std::optional<Intent>, startIntent);
        ScriptedEditorClient client;
        AddActionFlow flow(client, {}, preset, startIntent);
        QFETCH(int, step);
        QCOMPARE(flow.step(), step);
        QFETCH(Intent, intent);
        QCOMPARE(flow.intent(), intent);
        QFETCH(LeftSlot, left);
        QCOMPARE(flow.leftSlot(), left);
        QFETCH(RightSlot, right);
        QCOMPARE(flow.rightSlot(), right);
        // When a preset opens the review, the review's name is taken from the preset's title.
        if (preset)
            QCOMPARE(flow.review().name(), preset->title);
    }

    // Rows pair a made control with the intent AddActionIntent::of must infer from it.
    void intentOfControl_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<Intent>("intent");
        Control readout = presetReadoutControl(ValuePreset::uptime(), {}, {}, 30);
        Control shellButton = commandControl(Action::Kind::shell, "echo hi", {});
        Control empty = control("x", "X", ControlType::button);
        // Built as an app switch and then given app-control on and off actions; the row below
        // still expects appSwitch, so those actions alone do not make it appControl.
        Control mixed = appSwitchControl("Rhythmbox", std::nullopt, {});
        mixed.onAction = appControlAction("a.b.Player", "mute", "on");
        mixed.offAction = appControlAction("a.b.Player", "mute", "off");
        QTest::newRow("switch") << appSwitchControl("Rhythmbox", std::nullopt, {})
                                << Intent::appSwitch;
        QTest::newRow("readout") << readout << Intent::value;
        QTest::newRow("shortcut button") << shortcutButton("a", "A", "Morning") << Intent::shortcut;
        QTest::newRow("command button") << shellButton << Intent::command;
        // A button with no action falls back to the command intent.
        QTest::newRow("button without action") << empty << Intent::command;
        QTest::newRow("switch checked by a process is not bound") << mixed << Intent::appSwitch;
    }

    void intentOfControl()
    {
        QFETCH(Control, control);
        QFETCH(Intent, intent);
        QCOMPARE(AddActionIntent::of(control), intent);
    }

    // Rows give the intent, the host's shortcut count and the offering apps, and the exact
    // subtitle expected for host "Studio".
    void subtitles_data()
    {
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<int>("shortcuts");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QString>("subtitle");
        // A count of 1 still reads "1 shortcuts": the count is put in without changing the noun.
        QTest::newRow("one shortcut keeps the plural")
            << Intent::shortcut << 1 << QStringList()
            << "A button for one of Studio's 1 shortcuts.";
        QTest::newRow("no shortcuts") << Intent::shortcut << 0 << QStringList()
                                      << "A button that runs one of Studio's shortcuts.";
        // With no offering apps the appControl text gives an example app in place of a list.
        QTest::newRow("no app offers controls")
            << Intent::appControl << 0 << QStringList()
            << "Use a switch, button, or value an app offers (apps like Mondrake), with its live "
               "state.";
        // Two names are joined with "and"; initTestCase fixes the locale so this holds on any
        // machine.
        QTest::newRow("apps joined as a list")
            << Intent::appControl << 0 << QStringList{"Player", "Lamp"}
            << "Use a switch, button, or value from Player and Lamp, with its live state.";
    }

    void subtitles()
    {
        QFETCH(Intent, intent);
        QFETCH(int, shortcuts);
        QFETCH(QStringList, apps);
        QFETCH(QString, subtitle);
        QCOMPARE(AddActionIntent::subtitle(intent, shortcuts, "Studio", apps), subtitle);
    }

    // The client is never connected, so texts that name the host fall back to "the host".
    void noHostInfoReadsTheHost()
    {
        ScriptedEditorClient client;
        AddActionFlow flow(client, {});
        QCOMPARE(flow.subtitle(Intent::shortcut),
                 "A button that runs one of the host's shortcuts.");
        flow.chooseIntent(Intent::command);
        // Any non-blank command lets continueToReview reach the review, where the try buttons are
        // built.
        flow.details().setCommand("false");
        flow.continueToReview();
        QCOMPARE(flow.review().tryButtons().first().label, "Try It on the host");
        // Without a connection the review offers its try button but does not let it run.
        QVERIFY(!flow.review().canTry());
    }

    // Each row sets up step 2 for one intent and says whether Continue must be enabled.
    void continueEnabling_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("canContinue");
        // Wraps a row's edits so the intent is chosen first (moving the flow to step 2) and the
        // edits then act on that intent's details.
        const auto at = [](Intent intent, Setup then) -> Setup {
            return [intent, then](AddActionFlow &flow) {
                flow.chooseIntent(intent);
                then(flow);
            };
        };
        // An app switch needs an app; a typed name not in the catalog ("Zed") is enough.
        QTest::newRow("app switch without an app")
            << at(Intent::appSwitch, [](AddActionFlow &) {}) << false;
        QTest::newRow("app switch with a typed app")
            << at(Intent::appSwitch, [](AddActionFlow &f) { f.details().setApp("Zed"); }) << true;
        QTest::newRow("shortcut unchosen") << at(Intent::shortcut, [](AddActionFlow &) {}) << false;
        QTest::newRow("shortcut chosen")
            << at(Intent::shortcut, [](AddActionFlow &f) { f.details().setShortcut("Morning"); })
            << true;
        // A command made only of whitespace, line breaks included, is blank.
        QTest::newRow("command of spaces and line breaks")
            << at(Intent::command, [](AddActionFlow &f) { f.details().setCommand(" \n\t\n "); })
            << false;
        QTest::newRow("command") << at(Intent::command, [](AddActionFlow &f) {
            f.details().setCommand("ls");
        }) << true;
        // The value details start with a preset chosen, so Continue is enabled with no edits.
        QTest::newRow("value: free disk is chosen at once")
            << at(Intent::value, [](AddActionFlow &) {}) << true;
        // Clearing the preset switches to the custom value; spaces and tabs alone do not count as
        // a value.
        QTest::newRow("value: a command of spaces") << at(Intent::value, [](AddActionFlow &f) {
            f.details().setValuePreset(std::nullopt);
            f.details().setCustomValue(" \t ");
        }) << false;
        // Unlike the command rows, a custom value of a single line break is accepted.
        QTest::newRow("value: a command of line breaks counts")
            << at(Intent::value,
                  [](AddActionFlow &f) {
                      f.details().setValuePreset(std::nullopt);
                      f.details().setCustomValue("\n");
                  })
            << true;
        // Choosing an app control needs both an offered app and one of its items.
        QTest::newRow("app control: app without item")
            << at(Intent::appControl,
                  [](AddActionFlow &f) { f.details().setControlApp("a.b.Player"); })
            << false;
        QTest::newRow("app control: an item") << at(Intent::appControl, [](AddActionFlow &f) {
            f.details().setControlApp("a.b.Player");
            f.details().setControlItem("volume");
        }) << true;
        // An app missing from the catalog blocks Continue even with an item set.
        QTest::newRow("app control: an app no longer offered")
            << at(Intent::appControl,
                  [](AddActionFlow &f) {
                      f.details().setControlApp("gone.App");
                      f.details().setControlItem("volume");
                  })
            << false;
    }

    // The flow is given existingActions() so its details see the deck's controls.
    void continueEnabling()
    {
        QFETCH(Setup, setup);
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, existingActions());
        setup(flow);
        QFETCH(bool, canContinue);
        QCOMPARE(flow.canContinue(), canContinue);
        flow.continueToReview();
        // continueToReview is called in every row; it must reach the review (step 3) exactly when
        // canContinue() reports true and otherwise leave the flow on step 2.
        QCOMPARE(flow.step(), flow.canContinue() ? 3 : 2);
    }

    // Rows give the app typed, the quit shortcut the details pick for it, and the off action the
    // review's draft must carry.
    void quitChoiceIsHeldApartFromTheName_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<std::optional<QString>>("quitWith");
        QTest::addColumn<Action>("offAction");
        // "Rhythmbox" has a "Quit Rhythmbox" shortcut on the host, so that shortcut becomes the
        // off action.
        QTest::newRow("a matching quit shortcut is picked")
            << "Rhythmbox" << std::optional<QString>("Quit Rhythmbox")
            << action(Action::Kind::shortcut, "Quit Rhythmbox", 30);
        // No quit shortcut fits "Firefox ESR", so the off action is quitAppScript for that app and
        // no quit shortcut is held.
        QTest::newRow("none fits: the app quits itself")
            << "Firefox ESR" << std::optional<QString>()
            << quitAppScript("Firefox ESR", std::nullopt);
    }

    // The quit shortcut is held as its own detail, separate from the app name, and turned into the
    // off action only when the review's draft is made.
    void quitChoiceIsHeldApartFromTheName()
    {
        QFETCH(QString, app);
        QFETCH(std::optional<QString>, quitWith);
        QFETCH(Action, offAction);
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        flow.chooseIntent(Intent::appSwitch);
        flow.details().setApp(app);
        QCOMPARE(flow.details().quitShortcut(), quitWith);
        flow.continueToReview();
        QCOMPARE(flow.review().draft()->offAction, offAction);
    }

    // A quit shortcut set by hand replaces the one picked for the app, even when its name ("app")
    // looks like an app rather than a quit command.
    void shortcutNamedAppCanTurnASwitchOff()
    {
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        flow.chooseIntent(Intent::appSwitch);
        flow.details().setApp("Rhythmbox");
        flow.details().setQuitShortcut(QStringLiteral("app"));
        flow.continueToReview();
        QCOMPARE(flow.review().draft()->offAction, action(Action::Kind::shortcut, "app", 30));
    }

    // Step 2 keeps every choice when the user goes back, while the review is rebuilt on each
    // Continue.
    void backKeepsStepTwoChoicesAndContinueResetsReview()
    {
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        flow.chooseIntent(Intent::value);
        flow.details().setValuePreset(std::nullopt);
        flow.details().setCustomValue("date +%H:%M");
        flow.details().setValuePreset(ValuePreset::load());
        flow.continueToReview();
        QCOMPARE(flow.review().name(), "Load average");
        flow.review().setName("Mine");
        flow.review().tryPart(ActionTry::Part::statusCheck);
        // Tries answer through the event loop, so the result is waited for rather than read at
        // once.
        QTRY_VERIFY(flow.review().result().has_value());
        flow.back();
        QCOMPARE(flow.step(), 2);
        // Going back drops the try result along with the review.
        QVERIFY(!flow.review().result());
        QCOMPARE(flow.details().customValue(), "date +%H:%M");
        QCOMPARE(flow.details().valuePreset(), ValuePreset::load());
        flow.continueToReview();
        // The review comes back with the preset's name: the "Mine" rename was not kept.
        QCOMPARE(flow.review().name(), "Load average");
        flow.back();
        flow.back();
        // Two Backs from the review lead to step 1, whose left slot is "something else" again.
        QCOMPARE(flow.step(), 1);
        QCOMPARE(flow.leftSlot(), LeftSlot::somethingElse);
    }

    // Rows give the start intent, whether editing is allowed, the steps taken, and how many
    // catalog requests the client must have seen.
    void asksForAppControlsWhenTheirStepOpens_data()
    {
        QTest::addColumn<std::optional<Intent>>("startIntent");
        QTest::addColumn<bool>("editingAllowed");
        QTest::addColumn<Setup>("steps");
        QTest::addColumn<int>("requests");
        const auto none = std::optional<Intent>();
        // Choosing appControl opens its details and asks once; the setCatalog in connect() is not
        // counted, as the 0 in the next row shows.
        QTest::newRow("chosen") << none << true << Setup([](AddActionFlow &f) {
            f.chooseIntent(Intent::appControl);
        }) << 1;
        QTest::newRow("another kind chosen")
            << none << true << Setup([](AddActionFlow &f) { f.chooseIntent(Intent::shortcut); })
            << 0;
        QTest::newRow("opened on it")
            << std::optional(Intent::appControl) << true << Setup([](AddActionFlow &) {}) << 1;
        // Opening on appControl asks once and coming back from the review asks again, 2 in all.
        QTest::newRow("back to it from the review")
            << std::optional(Intent::appControl) << true << Setup([](AddActionFlow &f) {
                   f.details().setControlApp("a.b.Player");
                   f.details().setControlItem("mute");
                   f.continueToReview();
                   f.back();
               })
            << 2;
        QTest::newRow("chosen again after going back")
            << none << true << Setup([](AddActionFlow &f) {
                   f.chooseIntent(Intent::appControl);
                   f.back();
                   f.chooseIntent(Intent::appControl);
               })
            << 2;
        // On a view-only connection the step opens without asking.
        QTest::newRow("view only")
            << none << false << Setup([](AddActionFlow &f) { f.chooseIntent(Intent::appControl); })
            << 0;
    }
    // Apps start and stop offering controls while the editor stays open: the step that lists
    // them asks the host again each time it opens, as the host knows them now.
    void asksForAppControlsWhenTheirStepOpens()
    {
        QFETCH(std::optional<Intent>, startIntent);
        QFETCH(bool, editingAllowed);
        QFETCH(Setup, steps);
        ScriptedEditorClient client;
        connect(client, editingAllowed);
        // The optional preset is left empty so the start intent alone picks the opening step.
        AddActionFlow flow(client, {}, std::nullopt, startIntent);
        steps(flow);
        QFETCH(int, requests);
        QCOMPARE(client.catalogRequests(), requests);
    }

    // An idea jumps straight to a review of its own draft, but leaves step 2's choices as they
    // were.
    void ideaThenBackShowsItsKindWithTheSheetsOwnChoices()
    {
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        // The ideas come from DeckIdeas for this connected client; the test needs one with id
        // "app".
        const std::vector<DeckIdeas::Idea> ideas = flow.ideas();
        QVERIFY(!ideas.empty());
        const auto appIdea = std::find_if(ideas.cbegin(), ideas.cend(),
                                          [](const auto &idea) { return idea.id == "app"; });
        QVERIFY(appIdea != ideas.cend());
        flow.chooseIdea(*appIdea);
        QCOMPARE(flow.step(), 3);
        QCOMPARE(flow.intent(), Intent::appSwitch);
        flow.back();
        QCOMPARE(flow.step(), 2);
        // Back after an idea shows the app switch details with no app filled in: the idea's app is
        // not written into them.
        QCOMPARE(flow.details().app(), QString());
    }

    // "Something else" reviews a shell button with an empty command and no name; Add waits for a
    // name only.
    void somethingElseOpensAnEmptyShellButton()
    {
        ScriptedEditorClient client;
        AddActionFlow flow(client, {});
        flow.somethingElse();
        QCOMPARE(flow.step(), 3);
        QCOMPARE(flow.review().draft()->action, action(Action::Kind::shell, QString()));
        QCOMPARE(flow.review().name(), QString());
        QVERIFY(!flow.canAdd());
        flow.review().setName("Hi");
        QVERIFY(flow.canAdd());
    }

    // Rows give the draft's id and the name typed in the review, and the id the finished control
    // must get in the deck from existingActions().
    void finishedIDs_data()
    {
        QTest::addColumn<QString>("draftID");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // A draft id of the "command" family gives way to an id made from the name: "Back Up"
        // becomes "back_up".
        QTest::newRow("a command draft takes the name") << "command_2"
                                                        << "Back Up"
                                                        << "back_up";
        // With no name the base "command" is kept, but as the deck already uses it the suffix "_2"
        // is added.
        QTest::newRow("without a name a used base gets a suffix") << "command"
                                                                  << ""
                                                                  << "command_2";
        QTest::newRow("a readout draft takes the name") << "value"
                                                        << "Temp"
                                                        << "temp";
        // An id not in the deck is kept even when the name differs.
        QTest::newRow("a new id stays") << "rhythmbox"
                                        << "Music"
                                        << "rhythmbox";
        // "lights" is taken, so the id is made from the name "Lamp" instead.
        QTest::newRow("a used id is replaced") << "lights"
                                               << "Lamp"
                                               << "lamp";
        // With neither id nor name the fallback id is "control".
        QTest::newRow("no id, no name") << ""
                                        << ""
                                        << "control";
    }

    // enterReview opens the review on a given draft; the finished title is always the name as
    // typed, empty names included.
    void finishedIDs()
    {
        QFETCH(QString, draftID);
        QFETCH(QString, name);
        ScriptedEditorClient client;
        AddActionFlow flow(client, existingActions());
        Control draft = shortcutButton(draftID, "T", "Morning");
        flow.enterReview(draft);
        flow.review().setName(name);
        QFETCH(QString, id);
        QCOMPARE(flow.review().finishedControl()->id, id);
        QCOMPARE(flow.review().finishedControl()->title, name);
    }

    // Rows change a shortcut button's review and say whether Add must be enabled.
    void addEnabling_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("named") << Setup([](AddActionFlow &) {}) << true;
        // A name of only whitespace counts as no name.
        QTest::newRow("spaces only")
            << Setup([](AddActionFlow &f) { f.review().setName(" \t "); }) << false;
        // Making a switch needs a status app to read its state from.
        QTest::newRow("switch without a status app")
            << Setup([](AddActionFlow &f) { f.review().setMakeSwitch(true); }) << false;
        QTest::newRow("switch with a status app") << Setup([](AddActionFlow &f) {
            f.review().setMakeSwitch(true);
            f.review().setSwitchStatusApp("Rhythmbox");
        }) << true;
        // Clearing the off shortcut blocks Add, though the review filled it in from the on
        // shortcut.
        QTest::newRow("switch without an off shortcut") << Setup([](AddActionFlow &f) {
            f.review().setMakeSwitch(true);
            f.review().setSwitchStatusApp("Rhythmbox");
            f.review().setOffShortcut(QString());
        }) << false;
    }

    void addEnabling()
    {
        QFETCH(Setup, setup);
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        flow.chooseIntent(Intent::shortcut);
        flow.details().setShortcut("Morning");
        flow.continueToReview();
        // The review starts its off shortcut as the on shortcut, so a switch made here only needs
        // a status app.
        QCOMPARE(flow.review().offShortcut(), "Morning");
        setup(flow);
        QFETCH(bool, canAdd);
        QCOMPARE(flow.canAdd(), canAdd);
        // add() returns a control exactly when canAdd() holds, so it cannot bypass the checks.
        QCOMPARE(flow.add().has_value(), flow.canAdd());
    }

    // Turning a shortcut button into a switch moves its action to onAction, adds the off shortcut
    // and a status check on the chosen app.
    void shortcutButtonBecomesASwitch()
    {
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        flow.enterReview(shortcutButton("play", "  Play", "Morning"));
        QVERIFY(flow.review().offersSwitch());
        flow.review().setMakeSwitch(true);
        flow.review().setOffShortcut("Quit Rhythmbox");
        flow.review().setSwitchStatusApp("Rhythmbox");
        flow.review().setIcon(QString());
        const Control added = flow.add().value();
        QCOMPARE(added.type, ControlType::toggle);
        // The title is kept as given, leading spaces included.
        QCOMPARE(added.title, "  Play");
        QVERIFY(!added.action);
        // An empty icon string leaves the control with no icon at all.
        QVERIFY(!added.icon);
        QCOMPARE(added.onAction, action(Action::Kind::shortcut, "Morning"));
        QCOMPARE(added.offAction, action(Action::Kind::shortcut, "Quit Rhythmbox"));
        QCOMPARE(added.statusCheck->target, "Rhythmbox");
        // A switch gets a second try button for its off action.
        QCOMPARE(flow.review().tryButtons().size(), 2);
        QCOMPARE(flow.review().tryButtons().at(1).label, "Try Turning Off");
    }

    // Rows give the setup and the three progress labels' texts and marks.
    void progressHeader_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("marks");
        // Marks are compared as ints so the column is a plain QList<int> and Mark needs no
        // metatype.
        const int done = int(Mark::done), current = int(Mark::current), toCome = int(Mark::toCome);
        QTest::newRow("step 1") << Setup([](AddActionFlow &) {})
                                << QStringList{"What it does", "Pick it", "Try it and name it"}
                                << QList<int>{current, toCome, toCome};
        // Once an intent is chosen the first label names it and is marked done.
        QTest::newRow("step 2") << Setup([](AddActionFlow &f) { f.chooseIntent(Intent::value); })
                                << QStringList{"Show a value", "Pick it", "Try it and name it"}
                                << QList<int>{done, current, toCome};
        // After Continue the second label names what was picked, here the default free disk
        // preset.
        QTest::newRow("free disk review") << Setup([](AddActionFlow &f) {
            f.chooseIntent(Intent::value);
            f.continueToReview();
        }) << QStringList{"Show a value", "Free disk space", "Try it and name it"}
                                          << QList<int>{done, done, current};
        // A custom readout keeps the generic "Pick it" text, though that step is marked done.
        QTest::newRow("a custom readout is not summed up") << Setup([](AddActionFlow &f) {
            f.chooseIntent(Intent::value);
            f.details().setValuePreset(std::nullopt);
            f.details().setCustomValue("date");
            f.continueToReview();
        }) << QStringList{"Show a value", "Pick it", "Try it and name it"}
                                                           << QList<int>{done, done, current};
        QTest::newRow("shortcut button") << Setup([](AddActionFlow &f) {
            f.chooseIntent(Intent::shortcut);
            f.details().setShortcut("Morning");
            f.continueToReview();
        }) << QStringList{"Run a shortcut", "Morning", "Try it and name it"}
                                         << QList<int>{done, done, current};
        // An offered control is summed up as its item in its app, both named from the studio
        // catalog.
        QTest::newRow("offered control") << Setup([](AddActionFlow &f) {
            f.chooseIntent(Intent::appControl);
            f.details().setControlApp("a.b.Player");
            f.details().setControlItem("mute");
            f.continueToReview();
        }) << QStringList{"Control an app", "Mute in Player Pro", "Try it and name it"}
                                         << QList<int>{done, done, current};
    }

    // Exactly three labels are expected, one per step.
    void progressHeader()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, marks);
        ScriptedEditorClient client;
        connect(client);
        AddActionFlow flow(client, {});
        setup(flow);
        const QList<AddActionFlow::ProgressLabel> labels = flow.progress();
        QCOMPARE(labels.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(labels.at(i).text, texts.at(i));
            QCOMPARE(int(labels.at(i).mark), marks.at(i));
        }
    }

    // The badge names the control whose off action uses the shortcut; an unused shortcut gets
    // none. No connection is needed.
    void shortcutBadges()
    {
        ScriptedEditorClient client;
        AddActionFlow flow(client, existingActions());
        QCOMPARE(flow.details().shortcutBadge("Morning"), std::optional<QString>("Used by Lights"));
        QCOMPARE(flow.details().shortcutBadge("Evening"), std::optional<QString>());
    }

    // Rows give the scripted try outcome and the failure hint the review must show.
    void tries_data()
    {
        QTest::addColumn<ClientTestOutcome>("outcome");
        QTest::addColumn<QString>("hint");
        const QString hint = "You can still add it and fix it on Studio later.";
        // A passing action try shows no hint.
        QTest::newRow("ok") << ClientTestOutcome::action(true, "hi") << QString();
        QTest::newRow("not ok") << ClientTestOutcome::action(false, "boom") << hint;
        QTest::newRow("no answer") << ClientTestOutcome::failed("No answer from the host.") << hint;
        // A status check result never hints, even when false.
        QTest::newRow("a state never hints")
            << ClientTestOutcome::statusCheck(false, "") << QString();
    }

    // setTestOutcome scripts what the client answers; the test then follows one try from start to
    // end.
    void tries()
    {
        QFETCH(ClientTestOutcome, outcome);
        ScriptedEditorClient client;
        connect(client);
        client.setTestOutcome(outcome);
        AddActionFlow flow(client, {});
        flow.chooseIntent(Intent::command);
        flow.details().setCommand("echo hi");
        flow.continueToReview();
        QVERIFY(flow.review().canTry());
        flow.review().tryPart(ActionTry::Part::action);
        QVERIFY(flow.review().isTrying());
        // While one try runs, canTry() is false, so a second cannot start.
        QVERIFY(!flow.review().canTry());
        QTRY_VERIFY(!flow.review().isTrying());
        QCOMPARE(flow.review().result(), outcome);
        QFETCH(QString, hint);
        QCOMPARE(flow.review().failureHint(), hint);
    }

    // On a view-only connection trying is disabled and tryPart does nothing.
    void triesNeedEditing()
    {
        ScriptedEditorClient client;
        connect(client, false);
        AddActionFlow flow(client, {});
        flow.somethingElse();
        QVERIFY(!flow.review().canTry());
        flow.review().tryPart(ActionTry::Part::action);
        QVERIFY(!flow.review().isTrying());
    }

    // "Something else" reviews a blank command, to be written on the card: there is nothing to
    // try yet, as in the action's popover.
    void aBlankDraftIsNotTried()
    {
        // With answers held by setTestsWait, waitingTests counts every try sent, so 0 shows none
        // left the flow.
        ScriptedEditorClient client;
        connect(client);
        client.setTestsWait(true);
        AddActionFlow flow(client, {});
        flow.somethingElse();
        // A blank command still has one try button, shown but disabled.
        QCOMPARE(flow.review().tryButtons().size(), 1);
        QVERIFY(!flow.review().canTry());
        flow.review().tryPart(ActionTry::Part::action);
        QVERIFY(!flow.review().isTrying());
        QCOMPARE(client.waitingTests(), 0);
    }

    // A try still running when its flow is deleted must not reach the deleted flow; the test
    // passes by not crashing.
    void aTryAnsweredAfterTheFlowIsGoneIsDropped()
    {
        ScriptedEditorClient client;
        connect(client);
        auto *flow = new AddActionFlow(client, {});
        flow->chooseIntent(Intent::command);
        flow->details().setCommand("echo hi");
        flow->continueToReview();
        flow->review().tryPart(ActionTry::Part::action);
        QVERIFY(flow->review().isTrying());
        delete flow;
        // The answer is delivered on the event loop; with its context gone nothing is touched.
        QCoreApplication::processEvents();
    }

    // Every choice of the details and of the review tells the sheet once when it changes the
    // value and not at all when it sets the value held: a sheet that sets what it shows (a
    // picker's selection, a field's text) must not redraw for nothing.
    void aChoiceSignalsOnlyAChange_data()
    {
        // Each row is a setter that the test calls twice on the same flow.
        QTest::addColumn<Setup>("set");
        // Adapts a setter on the details to a Setup; `details` and `review` are the flow's own
        // parts.
        const auto details = [](std::function<void(AddActionDetails &)> set) {
            return Setup([set](AddActionFlow &flow) { set(flow.details()); });
        };
        const auto review = [](std::function<void(AddActionReview &)> set) {
            return Setup([set](AddActionFlow &flow) { set(flow.review()); });
        };
        QTest::newRow("app") << details([](AddActionDetails &d) { d.setApp("Rhythmbox"); });
        QTest::newRow("quit shortcut")
            << details([](AddActionDetails &d) { d.setQuitShortcut(QString("Morning")); });
        QTest::newRow("shortcut") << details([](AddActionDetails &d) { d.setShortcut("Morning"); });
        QTest::newRow("command kind")
            << details([](AddActionDetails &d) { d.setCommandKind(Action::Kind::script); });
        QTest::newRow("command") << details([](AddActionDetails &d) { d.setCommand("echo hi"); });
        // The preset flow's details hold a preset, so clearing it is a change.
        QTest::newRow("value preset")
            << details([](AddActionDetails &d) { d.setValuePreset(std::nullopt); });
        QTest::newRow("custom value")
            << details([](AddActionDetails &d) { d.setCustomValue("date"); });
        QTest::newRow("control app")
            << details([](AddActionDetails &d) { d.setControlApp("a.b.Player"); });
        QTest::newRow("control item")
            << details([](AddActionDetails &d) { d.setControlItem("volume"); });
        // The review starts named "Hello" from the preset, so "Hi" is a change.
        QTest::newRow("name") << review([](AddActionReview &r) { r.setName("Hi"); });
        QTest::newRow("icon") << review([](AddActionReview &r) { r.setIcon("star"); });
        QTest::newRow("make a switch") << review([](AddActionReview &r) { r.setMakeSwitch(true); });
        QTest::newRow("off shortcut")
            << review([](AddActionReview &r) { r.setOffShortcut("Evening"); });
        QTest::newRow("status app")
            << review([](AddActionReview &r) { r.setSwitchStatusApp("Rhythmbox"); });
    }

    // Each row's setter runs twice: the first call must emit `changed` once, the second, setting
    // the same value, must emit nothing.
    void aChoiceSignalsOnlyAChange()
    {
        QFETCH(Setup, set);
        ScriptedEditorClient client;
        connect(client);
        // A preset opens the flow on the review; its details are still there to set.
        AddActionFlow flow(client, {}, shortcutButton("hello", "Hello", "Morning"));
        // Created after the constructor so only the setters' signals are counted.
        QSignalSpy changed(&flow, &AddActionFlow::changed);
        set(flow);
        QCOMPARE(changed.size(), 1);
        set(flow);
        QCOMPARE(changed.size(), 1);
    }
};

// The moc output included after this line is needed because the Q_OBJECT class is declared in this
// .cpp file.
QUORVEL_GUILESS_TEST_MAIN(AddActionFlowTest)
#include "AddActionFlowTest.moc"
