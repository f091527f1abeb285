/*
 * Checks RunChoice::choose, which picks the action a press runs and the state it aims for, from
 * the control's type, the state asked for and the state last seen. Each control gets three actions
 * with their own commands, so the command chosen shows which action was picked. States pass
 * through the data table as -1, 0 or 1.
 */
#include "QuorvelHostKit/Service/RunChoice.h"
#include "ModelBuilders.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// Every control gets the same press and on commands; withOffAction set to false leaves offAction
// empty, to test a switch that cannot be turned off.
Control controlOf(ControlType type, bool withOffAction = true)
{
    Control made;
    made.id = QStringLiteral("c");
    made.title = QStringLiteral("C");
    made.type = type;
    made.action = shellAction(QStringLiteral("press"));
    made.onAction = shellAction(QStringLiteral("on"));
    if (withOffAction) {
        made.offAction = shellAction(QStringLiteral("off"));
    }
    return made;
}

// -1 for none, else 0 or 1: data tables hold plain values.
std::optional<bool> fromInt(int value)
{
    // -1 gives no value, 1 gives true, and any other value, 0 in these rows, gives false.
    return value < 0 ? std::nullopt : std::optional(value == 1);
}

} // namespace

class RunChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void RunChoiceTest::choose_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withOffAction");
    QTest::addColumn<int>("desired");
    QTest::addColumn<int>("freshIsOn");
    QTest::addColumn<QString>("runs");
    QTest::addColumn<int>("wanted");

    const int button = int(ControlType::button);
    const int toggle = int(ControlType::toggle);
    const int metric = int(ControlType::metric);
    // A button always runs press and aims for no state, even when a state is asked for.
    QTest::newRow("button") << button << true << -1 << -1 << "press" << -1;
    QTest::newRow("button ignores a state asked for") << button << true << 0 << 1 << "press" << -1;
    // With nothing asked, a switch flips from its last-seen state, and an unknown state counts as
    // off, so it turns on.
    QTest::newRow("switch of unknown state turns on") << toggle << true << -1 << -1 << "on" << 1;
    QTest::newRow("switch that is off turns on") << toggle << true << -1 << 0 << "on" << 1;
    QTest::newRow("switch that is on turns off") << toggle << true << -1 << 1 << "off" << 0;
    // An asked state runs its action even when the switch already shows it.
    QTest::newRow("off asked while off") << toggle << true << 0 << 0 << "off" << 0;
    QTest::newRow("on asked while on") << toggle << true << 1 << 1 << "on" << 1;
    // Off is still the state aimed for, but with no off action nothing runs.
    QTest::newRow("off asked without off action") << toggle << false << 0 << 1 << "" << 0;
    // A readout runs nothing and aims for no state.
    QTest::newRow("readout") << metric << true << 1 << 1 << "" << -1;
}

void RunChoiceTest::choose()
{
    QFETCH(int, type);
    QFETCH(bool, withOffAction);
    QFETCH(int, desired);
    QFETCH(int, freshIsOn);
    QFETCH(QString, runs);
    QFETCH(int, wanted);

    const RunChoice choice = RunChoice::choose(controlOf(ControlType(type), withOffAction),
                                               fromInt(desired), fromInt(freshIsOn));
    // An empty runs column means no action is expected.
    const std::optional<Action> expected =
        runs.isEmpty() ? std::nullopt : std::optional(shellAction(runs));
    QCOMPARE(choice.action, expected);
    QCOMPARE(choice.wanted, fromInt(wanted));
}

QUORVEL_GUILESS_TEST_MAIN(RunChoiceTest)
#include "RunChoiceTest.moc"
