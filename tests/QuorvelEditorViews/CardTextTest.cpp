/*
 * Tests the texts the editor shows: the result line of a test run, a card's state line, the
 * editor's subtitle and summary, plus reading and writing the advanced fields' give-up time and
 * check interval. Each data function lists inputs with the text expected from them, and its paired
 * slot fetches one row and compares a single call of the code under test against it. The helpers
 * below build a control, a live state, a changed row and a found host with fixed values, so that
 * the rows stay short.
 */
#include "../QuorvelClientUI/EditorTestSupport.h"
#include "ModelBuilders.h"
#include "QuorvelEditorViews/AdvancedFields.h"
#include "QuorvelEditorViews/CardStateLine.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelEditorViews/TestResultText.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// Every control made here has the id "a", the same id that live() gives its state, so a state
// built with live() is the state of this control.
Control controlOfType(ControlType type)
{
    Control made;
    made.id = QStringLiteral("a");
    made.title = QStringLiteral("A");
    made.type = type;
    return made;
}

// Detail defaults to none and busy to false, so live(true) is simply an "on" reading with nothing
// else to show.
ControlState live(std::optional<bool> isOn, std::optional<QString> detail = std::nullopt,
                  bool busy = false)
{
    ControlState state;
    state.id = QStringLiteral("a");
    state.isOn = isOn;
    state.detail = detail;
    state.isBusy = busy;
    return state;
}

// Changing only the title is enough to make a loaded row differ from what it was loaded with,
// which the state-line rows read as a change not saved.
EditableControl changed(EditableControl row)
{
    row.control.title = QStringLiteral("B");
    return row;
}

// Id and name are both the given name, so the subtitle rows can expect that name in their text.
DiscoveredHost found(const QString &name)
{
    DiscoveredHost host;
    host.id = name;
    host.name = name;
    return host;
}

} // namespace

// The texts of the card and the editor's header and footer, and the card's advanced fields.
class CardTextTest : public QObject {
    Q_OBJECT

private slots:
    // Output is shown exactly as it came, its leading space and trailing newline included; only
    // empty output falls back to "Done" or "It didn't work". A check with no reading and no detail
    // gives an empty text.
    void testResult_data()
    {
        QTest::addColumn<ClientTestOutcome>("outcome");
        QTest::addColumn<TestResultText>("shown");
        const QString ok = QStringLiteral("checkmark.circle.fill");
        const QString bad = QStringLiteral("xmark.octagon.fill");
        QTest::newRow("ran with output")
            << ClientTestOutcome::action(true, QStringLiteral(" hi\n"))
            << TestResultText{ok, QStringLiteral(" hi\n"), StatusTone::green};
        QTest::newRow("ran silently")
            << ClientTestOutcome::action(true, QString())
            << TestResultText{ok, QStringLiteral("Done"), StatusTone::green};
        QTest::newRow("failed with output")
            << ClientTestOutcome::action(false, QStringLiteral("no such file"))
            << TestResultText{bad, QStringLiteral("no such file"), StatusTone::red};
        QTest::newRow("failed silently")
            << ClientTestOutcome::action(false, QString())
            << TestResultText{bad, QStringLiteral("It didn't work"), StatusTone::red};
        QTest::newRow("on with detail")
            << ClientTestOutcome::statusCheck(true, QStringLiteral("42%"))
            << TestResultText{QStringLiteral("circle.fill"), QStringLiteral("On: 42%"),
                              StatusTone::green};
        QTest::newRow("off") << ClientTestOutcome::statusCheck(false, QString())
                             << TestResultText{QStringLiteral("circle"), QStringLiteral("Off"),
                                               StatusTone::secondary};
        QTest::newRow("no reading, no detail")
            << ClientTestOutcome::statusCheck(std::nullopt, QString())
            << TestResultText{QStringLiteral("circle"), QString(), StatusTone::secondary};
        // Escapes, bidi overrides and other control characters come out as <U+XXXX>, but a line
        // feed is kept; in the next row "\r\n" turns into "<U+000D>\n".
        QTest::newRow("output with escapes and an override")
            << ClientTestOutcome::action(
                   true, QStringLiteral("\u001B[31mred\u001B[0m \u202Eevil\u202C done\n"))
            << TestResultText{
                   ok, QStringLiteral("<U+001B>[31mred<U+001B>[0m <U+202E>evil<U+202C> done\n"),
                   StatusTone::green};
        QTest::newRow("failure with a control character")
            << ClientTestOutcome::action(false, QStringLiteral("bad\u0007 input\r\n"))
            << TestResultText{bad, QStringLiteral("bad<U+0007> input<U+000D>\n"), StatusTone::red};
        // A check's detail goes through the same escaping as action output, after the "On: "
        // prefix.
        QTest::newRow("check's detail with an override")
            << ClientTestOutcome::statusCheck(true, QStringLiteral("\u202E%24"))
            << TestResultText{QStringLiteral("circle.fill"), QStringLiteral("On: <U+202E>%24"),
                              StatusTone::green};
        // A failed exchange shows its own message with the failure symbol and red tone.
        QTest::newRow("no answer")
            << ClientTestOutcome::failed(QStringLiteral("No answer from the host."))
            << TestResultText{bad, QStringLiteral("No answer from the host."), StatusTone::red};
    }
    void testResult()
    {
        QFETCH(ClientTestOutcome, outcome);
        QFETCH(TestResultText, shown);
        QCOMPARE(TestResultText::of(outcome), shown);
    }

    // The rows fix the order of the rules: a new row says "New, not saved" even with a state; busy
    // wins over a change; a button keeps "Changed, not saved" even with a state, while a switch's
    // on or off reading replaces it, and a switch with an unknown reading shows nothing even when
    // changed.
    void stateLine_data()
    {
        QTest::addColumn<EditableControl>("row");
        QTest::addColumn<std::optional<ControlState>>("state");
        QTest::addColumn<QString>("text");
        // added() marks the row as new, while loaded() gives a row that counts as saved until its
        // control is changed.
        const EditableControl newSwitch = EditableControl::added(controlOfType(ControlType::toggle));
        const EditableControl loadedSwitch = EditableControl::loaded(controlOfType(ControlType::toggle));
        const EditableControl loadedButton = EditableControl::loaded(controlOfType(ControlType::button));
        const EditableControl loadedReadout = EditableControl::loaded(controlOfType(ControlType::metric));
        QTest::newRow("new even with a state")
            << newSwitch << std::optional(live(true)) << QStringLiteral("New, not saved");
        QTest::newRow("no state, unchanged")
            << loadedButton << std::optional<ControlState>() << QString();
        QTest::newRow("no state, changed") << changed(loadedButton) << std::optional<ControlState>()
                                           << QStringLiteral("Changed, not saved");
        QTest::newRow("busy") << changed(loadedButton)
                              << std::optional(live(std::nullopt, {}, true))
                              << QStringLiteral("Working\u2026");
        QTest::newRow("changed button with a state")
            << changed(loadedButton) << std::optional(live(std::nullopt))
            << QStringLiteral("Changed, not saved");
        QTest::newRow("switch on, changed")
            << changed(loadedSwitch) << std::optional(live(true)) << QStringLiteral("On now");
        QTest::newRow("switch off")
            << loadedSwitch << std::optional(live(false)) << QStringLiteral("Off now");
        QTest::newRow("switch unknown, changed")
            << changed(loadedSwitch) << std::optional(live(std::nullopt)) << QString();
        // A readout shows its detail as its state line, escaped as a test result's output is.
        QTest::newRow("readout value")
            << loadedReadout << std::optional(live(std::nullopt, QStringLiteral("21 °C")))
            << QStringLiteral("21 °C");
        QTest::newRow("readout value with an escape")
            << loadedReadout << std::optional(live(std::nullopt, QStringLiteral("\u001B[1m21 °C")))
            << QStringLiteral("<U+001B>[1m21 °C");
    }
    void stateLine()
    {
        QFETCH(EditableControl, row);
        QFETCH(std::optional<ControlState>, state);
        QFETCH(QString, text);
        QCOMPARE(CardStateLine::text(row, state), text);
    }

    // The two actions start with different timeouts, 20 and 5, and the field reads 20.
    void giveUpTime()
    {
        Control toggle = controlOfType(ControlType::toggle);
        toggle.onAction = shellAction(QStringLiteral("true"), {.timeout = 20});
        toggle.offAction = shellAction(QStringLiteral("true"), {.timeout = 5});
        QCOMPARE(AdvancedFields::giveUpTime(toggle), std::optional<double>(20));
        // Setting writes the same timeout to both actions and makes no plain action; setting 0
        // clears the timeouts, so the field reads as empty.
        AdvancedFields::setGiveUpTime(toggle, 30);
        QCOMPARE(toggle.onAction->timeout, std::optional<double>(30));
        QCOMPARE(toggle.offAction->timeout, std::optional<double>(30));
        QVERIFY(!toggle.action);
        AdvancedFields::setGiveUpTime(toggle, 0);
        QCOMPARE(AdvancedFields::giveUpTime(toggle), std::optional<double>());
        QCOMPARE(toggle.offAction->timeout, std::optional<double>());
    }

    // Setting an interval on a control with no status check leaves it without one rather than
    // making one.
    void checkInterval()
    {
        Control readout = controlOfType(ControlType::metric);
        AdvancedFields::setCheckInterval(readout, 10);
        QVERIFY(!readout.statusCheck);
        readout.statusCheck = StatusCheck{StatusCheck::Kind::shellOutput, QStringLiteral("date"),
                                          std::nullopt, std::nullopt};
        // A negative interval is stored and read back as given, -3 in and -3 out.
        AdvancedFields::setCheckInterval(readout, -3);
        QCOMPARE(AdvancedFields::checkInterval(readout), std::optional<double>(-3));
    }

    // Connected rows show the name passed to subtitle, "Den", and not the host's name, which
    // appears only while connecting or pairing.
    void subtitle_data()
    {
        QTest::addColumn<ClientConnectionStatus>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("text");
        const DiscoveredHost studio = found(QStringLiteral("Studio"));
        QTest::newRow("connecting") << ClientConnectionStatus::connecting(studio) << 3 << false
                                    << QStringLiteral("connecting to Studio\u2026");
        // One action is singular and zero is plural; " · view only" is added only when the row is
        // not editable.
        QTest::newRow("connected, one") << ClientConnectionStatus::connected(studio) << 1 << true
                                        << QStringLiteral("on Den \u00B7 1 action");
        QTest::newRow("connected, none, view only")
            << ClientConnectionStatus::connected(studio) << 0 << false
            << QStringLiteral("on Den \u00B7 0 actions \u00B7 view only");
        QTest::newRow("pairing") << ClientConnectionStatus::needsPairing(studio, std::nullopt) << 2
                                 << false << QStringLiteral("Studio needs pairing");
        // A failure shows its reason after "not connected: ", and idle shows the words alone.
        QTest::newRow("failed") << ClientConnectionStatus::failed(QStringLiteral("Refused")) << 2
                                << false << QStringLiteral("not connected: Refused");
        QTest::newRow("idle") << ClientConnectionStatus::idle() << 2 << false
                              << QStringLiteral("not connected");
    }
    void subtitle()
    {
        QFETCH(ClientConnectionStatus, status);
        QFETCH(int, count);
        QFETCH(bool, editable);
        QFETCH(QString, text);
        QCOMPARE(EditorScreenText::subtitle(status, QStringLiteral("Den"), count, editable), text);
    }

    // The summary joins its parts with a middle dot: the unsaved count, the count needing
    // attention, then each name problem as written.
    void summary_data()
    {
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<int>("problems");
        QTest::addColumn<QStringList>("nameProblems");
        QTest::addColumn<bool>("hostChanged");
        QTest::addColumn<QString>("text");
        QTest::newRow("everything saved")
            << 0 << 0 << QStringList{} << false << QStringLiteral("Everything is saved on Den");
        QTest::newRow("all parts") << 3 << 1 << QStringList{"Give these actions a title."} << false
                                   << QStringLiteral("3 changes not saved \u00B7 1 needs attention "
                                                     "\u00B7 Give these actions a title.");
        // Both the noun and the verb follow their counts: "1 change" but "2 need".
        QTest::newRow("singular and plural")
            << 1 << 2 << QStringList{} << false
            << QStringLiteral("1 change not saved \u00B7 2 need attention");
        // The host holds other actions than the copy shown: nothing there is "saved".
        QTest::newRow("host changed, nothing unsaved")
            << 0 << 0 << QStringList{} << true << QString();
        // With the host changed the unsaved count is still shown, but the summary never claims
        // that everything is saved.
        QTest::newRow("host changed, changes")
            << 2 << 0 << QStringList{} << true << QStringLiteral("2 changes not saved");
    }
    void summary()
    {
        QFETCH(int, unsaved);
        QFETCH(int, problems);
        QFETCH(QStringList, nameProblems);
        QFETCH(bool, hostChanged);
        QFETCH(QString, text);
        QCOMPARE(EditorScreenText::summary(unsaved, problems, nameProblems, QStringLiteral("Den"),
                                           hostChanged),
                 text);
    }
};

// Runs the slots without a GUI through the project's own test entry.
QUORVEL_GUILESS_TEST_MAIN(CardTextTest)
#include "CardTextTest.moc"
