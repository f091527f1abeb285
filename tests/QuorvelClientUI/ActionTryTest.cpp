/*
 * Tests ActionTry on a ScriptedEditorClient whose tests wait until answered: target picks the part
 * of a control to try, mayTry and run refuse when editing is off, the part is blank or a try is
 * still running, and result, finished and changed report the outcome. waitingTests counts tests
 * sent and not yet answered, and answerTests answers them.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ActionTry.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

struct MayTryRow {
    const char *name;
    bool editingAllowed;
    std::optional<ActionTry::Target> target;
    bool mayTry;
};

const std::vector<MayTryRow> &mayTryRows()
{
    // Text of only blanks counts as blank, and with editing off even a good command may not be
    // tried.
    static const std::vector<MayTryRow> rows{
        {"a command", true, action(Action::Kind::shell, "true"), true},
        {"a blank command", true, action(Action::Kind::shell, " \t"), false},
        {"a shortcut with no name", true, action(Action::Kind::shortcut, QString()), false},
        {"a check", true, check(StatusCheck::Kind::shellOutput, "echo 21"), true},
        {"a blank check", true, check(StatusCheck::Kind::processRunning, QString()), false},
        {"no part", true, std::nullopt, false},
        {"editing off", false, action(Action::Kind::shell, "true"), false},
    };
    return rows;
}

} // namespace

// The one rule for trying an action from the editor: what a part of an action sends, when it may
// be sent, and one try at a time with its result.
class ActionTryTest : public QObject {
    Q_OBJECT

private slots:
    // target gives a part only when the control has it set: this switch has neither an off action
    // nor a plain action.
    void partsOfAControl()
    {
        Control toggle = control("fan", "Fan", ControlType::toggle);
        toggle.onAction = action(Action::Kind::shell, "on");
        toggle.statusCheck = check(StatusCheck::Kind::shellExitCode, "test -e on");
        QVERIFY(ActionTry::target(toggle, ActionTry::Part::onAction) ==
                std::optional<ActionTry::Target>(toggle.onAction.value()));
        QVERIFY(ActionTry::target(toggle, ActionTry::Part::statusCheck) ==
                std::optional<ActionTry::Target>(toggle.statusCheck.value()));
        QVERIFY(!ActionTry::target(toggle, ActionTry::Part::offAction));
        QVERIFY(!ActionTry::target(toggle, ActionTry::Part::action));
    }

    void mayTry_data()
    {
        QTest::addColumn<int>("row");
        // Each data row carries only an index into mayTryRows; the test slot reads the rest of the
        // row from there.
        for (int row = 0; row < int(mayTryRows().size()); ++row)
            QTest::newRow(mayTryRows()[row].name) << row;
    }
    void mayTry()
    {
        QFETCH(int, row);
        const MayTryRow &expected = mayTryRows()[row];
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {}}, expected.editingAllowed);
        client.setTestsWait(true);
        ActionTry tries(client);
        QCOMPARE(tries.mayTry(expected.target), expected.mayTry);
        // run gives the same answer as mayTry, and a refused run sends nothing, so nothing is busy
        // or waiting.
        QCOMPARE(tries.run(expected.target), expected.mayTry);
        QCOMPARE(tries.isBusy(), expected.mayTry);
        QCOMPARE(client.waitingTests(), expected.mayTry ? 1 : 0);
    }

    // A second try waits for the first; the answer is the result, and clearing it is told.
    void oneAtATime()
    {
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {}});
        client.setTestsWait(true);
        client.setTestOutcome(ClientTestOutcome::action(false, "no"));
        ActionTry tries(client);
        QSignalSpy finished(&tries, &ActionTry::finished);
        const std::optional<ActionTry::Target> target = action(Action::Kind::shell, "false");
        QVERIFY(tries.run(target));
        // While the first try waits, a second is refused and sends no test.
        QVERIFY(!tries.mayTry(target));
        QVERIFY(!tries.run(target));
        QCOMPARE(client.waitingTests(), 1);
        QCOMPARE(client.answerTests(), 1);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!tries.isBusy());
        QCOMPARE(tries.result(), ClientTestOutcome::action(false, "no"));
        QVERIFY(tries.mayTry(target));
        // The spy starts after the try finished, so it counts only the change clearResult makes.
        QSignalSpy changed(&tries, &ActionTry::changed);
        tries.clearResult();
        QVERIFY(!tries.result());
        QCOMPARE(changed.size(), 1);
    }

    // Deleting the try while its test waits, then answering and handling events, must not reach
    // the deleted object.
    void anAnswerAfterTheTryIsGoneIsDropped()
    {
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {}});
        client.setTestsWait(true);
        auto *tries = new ActionTry(client);
        QVERIFY(tries->run(check(StatusCheck::Kind::shellOutput, "echo 21")));
        delete tries;
        QCOMPARE(client.answerTests(), 1);
        QCoreApplication::processEvents();
    }
};

QUORVEL_GUILESS_TEST_MAIN(ActionTryTest)
#include "ActionTryTest.moc"
