/*
 * Checks DeckValidator's rules on decks built by the small helpers below. Data rows pair a deck
 * with the exact, ordered list of problem messages DeckValidator::problems must return. Each
 * deck's controls are also checked one at a time, to confirm that controlProblems agrees with
 * validating a one-control deck. Non-finite time-outs and intervals get their own rows, which also
 * require WireCodec to refuse encoding such a deck. The last tests pin what Deck::sample holds and
 * show that each call returns a fresh deck.
 */
#include "QuorvelCore/Model/DeckValidator.h"
#include "ModelBuilders.h"
#include "QuorvelCore/Model/QuitAppScript.h"
#include "QuorvelCore/Model/ReadoutPreset.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "TestEntry.h"

#include <QtTest>

#include <limits>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// NaN compares false with every number, and positive infinity passes any test for being positive,
// so neither fails a plain range comparison; the rows that use them expect a separate
// finite-number message instead.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Builds an app_control action aimed at a fixed app id; control or value can be left empty to
// trigger the missing-control and value rules.
Action appControl(std::optional<QString> control, std::optional<QString> value)
{
    return actionOf(Action::Kind::appControl, QStringLiteral("org.example.Mixer"),
                    {.control = control, .value = value});
}

// Shell exit-code status check on target, with no interval unless one is passed; the last field is
// always empty.
StatusCheck check(const QString &target, std::optional<double> interval = std::nullopt)
{
    return StatusCheck{StatusCheck::Kind::shellExitCode, target, interval, std::nullopt};
}

// The default shell "true" action gives a button with no problems of its own, as the
// trailing-space row shows; passing std::nullopt gives a button without an action.
Control button(const QString &id,
               std::optional<Action> action = shellAction(QStringLiteral("true")))
{
    return Control{id,
                   QStringLiteral("Title"),
                   ControlType::button,
                   std::nullopt,
                   action,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt};
}

// Toggle built from its on and off actions and status check, with the single action field used by
// buttons left empty.
Control toggle(const QString &id, std::optional<Action> on, std::optional<Action> off,
               std::optional<StatusCheck> statusCheck)
{
    return Control{id,
                   QStringLiteral("Title"),
                   ControlType::toggle,
                   std::nullopt,
                   std::nullopt,
                   on,
                   off,
                   statusCheck};
}

// Metric that carries only a status check, so rows can add a stray action by hand and see whether
// it is reported.
Control metric(const QString &id, std::optional<StatusCheck> statusCheck)
{
    return Control{id,
                   QStringLiteral("Title"),
                   ControlType::metric,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   statusCheck};
}

// The non-blank title keeps deck-level problems out of the list, so rows built with it show only
// control problems.
Deck deckOf(std::vector<Control> controls)
{
    return Deck{QStringLiteral("Deck"), std::move(controls)};
}

} // namespace

// Each data row runs through both DeckValidator entry points, so the deck-wide and the per-control
// checks must agree message for message.
class DeckValidatorTest : public QObject {
    Q_OBJECT

    // Each action checked alone finds what a titled deck of that action alone finds.
    static void checkedAloneAsInADeckOfItsOwn(const Deck &deck)
    {
        // The one-control deck is titled "x", so it adds no title or empty-deck problem, and a
        // duplicate-id problem cannot arise from it. Its lone control is #1, so controlProblems
        // must name a control with an unusable id "action #1" too.
        for (const Control &control : deck.controls)
            QCOMPARE(DeckValidator::controlProblems(control),
                     DeckValidator::problems(Deck{QStringLiteral("x"), {control}}));
    }

private slots:
    // Expected order in every row: deck title, then whether there are controls, then each control
    // in deck order, and within a control its id, title, actions and status check.
    void findsProblemsInOrder_data()
    {
        QTest::addColumn<Deck>("deck");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("sample deck") << Deck::sample() << QStringList();
        // A title of only spaces counts as empty, and an empty control list adds its own problem
        // after the title one.
        QTest::newRow("blank name, no controls")
            << Deck{QStringLiteral("  "), {}}
            << QStringList{"the title is empty", "there are no actions"};
        // Both the tab and the ideographic space U+3000 count as blank, so this title is empty.
        QTest::newRow("name of a tab and an ideographic space")
            << Deck{QStringLiteral("\t\u3000"), {button("a")}} << QStringList{"the title is empty"};
        // A lone line feed is not treated as blank: the row expects no problem, unlike the tab and
        // ideographic space above.
        QTest::newRow("name of only a line feed")
            << Deck{QStringLiteral("\n"), {button("a")}} << QStringList();
        // Two controls sharing an id produce a single problem that quotes the id.
        QTest::newRow("duplicate ids") << deckOf({button("lamp"), button("lamp")})
                                       << QStringList{"\"lamp\": id is used more than once"};
        // The precomposed and decomposed spellings of "café" count as one id; the problem quotes
        // the second spelling, the one that repeats an earlier id.
        QTest::newRow("canonically equivalent ids")
            << deckOf({button(QStringLiteral("caf\u00e9")), button(QStringLiteral("cafe\u0301"))})
            << QStringList{"\"cafe\u0301\": id is used more than once"};
        // Ids are not trimmed before comparison, so "lamp " is a separate id from "lamp" and
        // raises nothing.
        QTest::newRow("trailing space makes another id")
            << deckOf({button("lamp"), button("lamp ")}) << QStringList();
        // An empty id cannot name the control, so the message uses its 1-based position in the
        // deck, here #2.
        QTest::newRow("empty id at position 2")
            << deckOf({button("a"), button("")}) << QStringList{"action #2: id is empty"};
        // An id of only spaces is reported as empty, yet the message still quotes it. Two such ids
        // raise no duplicate-id problem.
        QTest::newRow("id of two spaces, twice")
            << deckOf({button("  "), button("  ")})
            << QStringList{"\"  \": id is empty", "\"  \": id is empty"};
        Control untitled = button("x");
        untitled.title = QStringLiteral(" ");
        QTest::newRow("blank title") << deckOf({untitled}) << QStringList{"\"x\": title is empty"};
        // A button is judged by its action field alone; an on_action set on a button does not
        // count as its action.
        Control onlyOnAction = button("x", std::nullopt);
        onlyOnAction.onAction = shellAction("true");
        QTest::newRow("button with only an on_action")
            << deckOf({onlyOnAction}) << QStringList{"\"x\": action is missing"};
        // A toggle with nothing set reports the on action, then the off action, then the missing
        // status check.
        QTest::newRow("bare toggle")
            << deckOf({toggle("t", std::nullopt, std::nullopt, std::nullopt)})
            << QStringList{"\"t\": on_action is missing", "\"t\": off_action is missing",
                           "\"t\": toggles need a status_check so they can show on or off"};
        // The metric's stray action raises nothing, even with an empty target; only the missing
        // check is reported.
        Control metricWithAction = metric("m", std::nullopt);
        metricWithAction.action = shellAction("");
        QTest::newRow("metric with an action and no check")
            << deckOf({metricWithAction}) << QStringList{"\"m\": metrics need a status_check"};
        // An interval below 1 second is refused.
        QTest::newRow("interval 0.5")
            << deckOf({metric("m", check("true", 0.5))})
            << QStringList{"\"m\": status_check interval must be at least 1 second"};
        // Exactly 1 second is the smallest interval accepted.
        QTest::newRow("interval 1") << deckOf({metric("m", check("true", 1.0))}) << QStringList();
        // A button's optional status check is still validated: the blank target and the short
        // interval are both reported, target first.
        Control checkedButton = button("b");
        checkedButton.statusCheck = check(" ", 0.5);
        QTest::newRow("button with a bad status check")
            << deckOf({checkedButton})
            << QStringList{"\"b\": status_check target is empty",
                           "\"b\": status_check interval must be at least 1 second"};
        QTest::newRow("timeout 0") << deckOf({button("x", shellAction("true", {.timeout = 0}))})
                                   << QStringList{"\"x\": action timeout must be positive"};
        QTest::newRow("timeout -5") << deckOf({button("x", shellAction("true", {.timeout = -5}))})
                                    << QStringList{"\"x\": action timeout must be positive"};
        // Any positive time-out, however small, passes the time-out rule.
        QTest::newRow("timeout 0.001")
            << deckOf({button("x", shellAction("true", {.timeout = 0.001}))}) << QStringList();
        // The target problem comes before the time-out problem within one action.
        QTest::newRow("empty target and bad timeout")
            << deckOf({button("x", shellAction("\t", {.timeout = 0}))})
            << QStringList{"\"x\": action target is empty",
                           "\"x\": action timeout must be positive"};
        // A program is given its command as a C string, which ends at a NUL.
        const QString nul(QChar(0));
        // Text after the NUL does not hide it: the action target and the status-check target each
        // get their own problem, named by field.
        Control nulChecked = button("b", shellAction("print a" + nul + "b; touch /tmp/afterNUL"));
        nulChecked.statusCheck = check("pgrep x" + nul + "y");
        QTest::newRow("NUL in a command and its check")
            << deckOf({nulChecked})
            << QStringList{"\"b\": action target holds a NUL character",
                           "\"b\": status_check target holds a NUL character"};
        // The NUL rule also covers a toggle's on and off actions, a script action and a
        // shell-output check, even when the NUL is the only or first character.
        QTest::newRow("NUL in a switch's commands and a readout's source")
            << deckOf({toggle("t", shellAction(nul), actionOf(Action::Kind::script, "~/x" + nul),
                              check("true")),
                       metric("m", StatusCheck{StatusCheck::Kind::shellOutput, nul + "df",
                                               std::nullopt, std::nullopt})})
            << QStringList{"\"t\": on_action target holds a NUL character",
                           "\"t\": off_action target holds a NUL character",
                           "\"m\": status_check target holds a NUL character"};
        // Accepted values include "on" and the levels 0, 0.5 and 1, so both ends of the 0-to-1
        // range are allowed.
        QTest::newRow("app_control values that pass")
            << deckOf({button("a", appControl("c", "0.5")), button("b", appControl("c", "on")),
                       button("c", appControl("c", "1")), button("d", appControl("c", "0"))})
            << QStringList();
        const QString valueProblem =
            QStringLiteral("\"x\": action value must be on, off, press, or a level from 0 to 1");
        // Values above 1, a leading space and upper case are all refused, so values are compared
        // exactly, with no trimming or case folding.
        for (const char *value : {"1.5", "50", " on", "ON"}) {
            QTest::addRow("app_control value \"%s\"", value)
                << deckOf({button("x", appControl("c", QString::fromLatin1(value)))})
                << QStringList{valueProblem};
        }
        // A missing value gets the same message as a bad one.
        QTest::newRow("app_control without value")
            << deckOf({button("x", appControl("c", std::nullopt))}) << QStringList{valueProblem};
        // The empty control is reported before the value problem.
        QTest::newRow("app_control with an empty control")
            << deckOf({button("x", appControl("", std::nullopt))})
            << QStringList{"\"x\": action needs the app's control", valueProblem};
        // An app_control status check with an empty target reports both the empty target and the
        // missing control, in that order.
        StatusCheck appCheck{StatusCheck::Kind::appControl, QString(), std::nullopt, std::nullopt};
        QTest::newRow("app_control status check without control")
            << deckOf({metric("m", appCheck)})
            << QStringList{"\"m\": status_check target is empty",
                           "\"m\": status_check needs the app's control"};
        // One toggle carrying a fault in each field: empty id, empty on-action target, zero
        // time-out, no off action, and a check with an empty target and a half-second interval.
        Control everything =
            toggle("", shellAction("", {.timeout = 0}), std::nullopt, check("", 0.5));
        everything.title = QString();
        // The deck's title problem comes first; because the control's id is empty, all of its
        // problems are labelled by position as #1.
        QTest::newRow("every problem of a toggle in order")
            << Deck{QString(), {everything}}
            << QStringList{"the title is empty",
                           "action #1: id is empty",
                           "action #1: title is empty",
                           "action #1: on_action target is empty",
                           "action #1: on_action timeout must be positive",
                           "action #1: off_action is missing",
                           "action #1: status_check target is empty",
                           "action #1: status_check interval must be at least 1 second"};
    }

    void findsProblemsInOrder()
    {
        QFETCH(Deck, deck);
        QFETCH(QStringList, problems);
        // The whole list must match, so the order of the messages is tested along with their text.
        QCOMPARE(DeckValidator::problems(deck), problems);
        checkedAloneAsInADeckOfItsOwn(deck);
    }

    // A non-finite time-out or interval cannot be written as JSON, so a deck holding one could
    // be neither saved nor sent: the rules refuse it where a bad number would be refused.
    void refusesNonFiniteNumbers_data()
    {
        // Same columns as the rows above: a deck and its ordered problem messages.
        QTest::addColumn<Deck>("deck");
        QTest::addColumn<QStringList>("problems");
        // NaN gets the finite-number message, not the positive-time-out one.
        QTest::newRow("NaN timeout")
            << deckOf({button("x", shellAction("true", {.timeout = notANumber}))})
            << QStringList{"\"x\": action timeout must be a finite number of seconds"};
        QTest::newRow("infinite timeout")
            << deckOf({button("x", shellAction("true", {.timeout = infinity}))})
            << QStringList{"\"x\": action timeout must be a finite number of seconds"};
        // The finite-number problem comes after the target problem and before the app-control
        // problem.
        QTest::newRow("infinite timeout between target and app control")
            << deckOf({button("x", actionOf(Action::Kind::appControl, "",
                                            {.timeout = infinity, .control = "", .value = "on"}))})
            << QStringList{"\"x\": action target is empty",
                           "\"x\": action timeout must be a finite number of seconds",
                           "\"x\": action needs the app's control"};
        // Negative infinity already fails the ordinary rule and keeps its text.
        QTest::newRow("negative infinite timeout")
            << deckOf({button("x", shellAction("true", {.timeout = -infinity}))})
            << QStringList{"\"x\": action timeout must be positive"};
        // The message names the field that holds the bad time-out, here off_action.
        QTest::newRow("NaN off_action timeout")
            << deckOf({toggle("t", shellAction("a"), shellAction("b", {.timeout = notANumber}),
                              check("c"))})
            << QStringList{"\"t\": off_action timeout must be a finite number of seconds"};
        // A NaN interval gets the finite-number message for status checks.
        QTest::newRow("NaN interval")
            << deckOf({metric("m", check("true", notANumber))})
            << QStringList{"\"m\": status_check interval must be a finite number of seconds"};
        // Negative infinity fails the minimum-interval rule and keeps that message.
        QTest::newRow("negative infinite interval")
            << deckOf({metric("m", check("true", -infinity))})
            << QStringList{"\"m\": status_check interval must be at least 1 second"};
        // For a status check, the finite-interval problem comes last, after the target and control
        // problems.
        StatusCheck appCheck{StatusCheck::Kind::appControl, QString(), infinity, std::nullopt};
        QTest::newRow("infinite interval after the other status check problems")
            << deckOf({metric("m", appCheck)})
            << QStringList{"\"m\": status_check target is empty",
                           "\"m\": status_check needs the app's control",
                           "\"m\": status_check interval must be a finite number of seconds"};
    }

    void refusesNonFiniteNumbers()
    {
        QFETCH(Deck, deck);
        QFETCH(QStringList, problems);
        QCOMPARE(DeckValidator::problems(deck), problems);
        // Besides failing validation, each of these decks must also fail to encode through
        // WireCodec's pretty encoder.
        QVERIFY(!WireCodec::prettyEncoder(true).encode(deck));
        checkedAloneAsInADeckOfItsOwn(deck);
    }

    // The sample keeps its ids, titles, types, icons, time-out and interval, and says what it
    // does with commands this desktop runs.
    void sampleDeckIsTheDocumentedOne()
    {
        const Deck sample = Deck::sample();
        QCOMPARE(sample.deckName, QStringLiteral("Studio Controls"));
        QCOMPARE(sample.controls.size(), std::size_t(3));
        const Control &stream = sample.controls[0];
        QCOMPARE(stream.id, QStringLiteral("turntable_stream"));
        QCOMPARE(stream.title, QStringLiteral("Turntable Stream"));
        QCOMPARE(stream.type, ControlType::toggle);
        QCOMPARE(stream.icon, std::optional<QString>("record.circle"));
        QCOMPARE(stream.onAction, std::optional(actionOf(Action::Kind::app, "SonoBus")));
        QCOMPARE(stream.offAction,
                 std::optional(actionOf(Action::Kind::applescript,
                                        "tell application \"SonoBus\" to quit", {.timeout = 30})));
        // quitAppName recovers "SonoBus" from the off action's quit script, tying the sample to
        // the quit-app script form.
        QCOMPARE(quitAppName(stream.offAction->target), std::optional<QString>("SonoBus"));
        QCOMPARE(stream.statusCheck,
                 std::optional(StatusCheck{StatusCheck::Kind::processRunning, "SonoBus",
                                           std::nullopt, std::nullopt}));

        const Control &hello = sample.controls[1];
        QCOMPARE(hello.id, QStringLiteral("say_hello"));
        QCOMPARE(hello.title, QStringLiteral("Say Hello"));
        QCOMPARE(hello.type, ControlType::button);
        QCOMPARE(hello.icon, std::optional<QString>("speaker.wave.2"));
        QCOMPARE(hello.action, std::optional(shellAction("notify-send 'Hello from the studio'")));

        const Control &uptime = sample.controls[2];
        QCOMPARE(uptime.id, QStringLiteral("uptime"));
        QCOMPARE(uptime.title, QStringLiteral("Uptime"));
        QCOMPARE(uptime.type, ControlType::metric);
        QCOMPARE(uptime.icon, std::optional<QString>("clock"));
        QCOMPARE(uptime.statusCheck,
                 std::optional(StatusCheck{StatusCheck::Kind::shellOutput,
                                           readoutPresetCommand(ReadoutPreset::uptime), 30,
                                           std::nullopt}));
        // The uptime target maps back to its preset, so the preset command and
        // readoutPresetForCommand agree.
        QCOMPARE(readoutPresetForCommand(uptime.statusCheck->target), ReadoutPreset::uptime);
        // The test expects the encoded text to hold the sed expression of the uptime command with
        // each slash written as \/.
        QVERIFY(WireCodec::prettyEncoder(true).encode(sample)->contains(R"(sed 's\/^up \/\/')"));
    }

    void sampleDeckCopiesAreIndependent()
    {
        // Clearing one copy must leave the next call with all three controls, so every call hands
        // out its own deck.
        Deck copy = Deck::sample();
        copy.controls.clear();
        QCOMPARE(Deck::sample().controls.size(), std::size_t(3));
    }
};

QUORVEL_GUILESS_TEST_MAIN(DeckValidatorTest)
#include "DeckValidatorTest.moc"
