/*
 * Checks the editing helpers that turn a status check into editor choices and turn edits back into
 * checks. Those choices are a state row, a readout preset or command, a picked app item, a list of
 * app names, whether the check can run, and an interval menu. Each edit returns a new check, and
 * the tests compare it whole, so any field that is lost or left stale shows up. The check helper
 * is called with the kind, then the target, then optionally the interval and the item.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/CheckEditing.h"

#include <cmath>
#include <limits>

using namespace Quorvel;
using namespace ::EditorTest;

using Kind = StatusCheck::Kind;

class CheckEditingTest : public QObject {
    Q_OBJECT

private slots:
    void stateRows_data()
    {
        QTest::addColumn<StatusCheck>("check");
        QTest::addColumn<int>("row");
        // Row 0 is a running process and row 1 is a shell command, which covers both exit-code and
        // output checks. Row 2 is an app control.
        QTest::newRow("running") << check(Kind::processRunning, "x") << 0;
        QTest::newRow("exit code") << check(Kind::shellExitCode, "true") << 1;
        QTest::newRow("output shows as a command") << check(Kind::shellOutput, "true") << 1;
        QTest::newRow("app control") << check(Kind::appControl, "a.b.Player", {}, "mute") << 2;
    }

    void stateRows()
    {
        QFETCH(StatusCheck, check);
        QFETCH(int, row);
        QCOMPARE(CheckEditing::stateRow(check), row);
    }

    void choosingAStateRowStartsEmptyAndKeepsTheInterval()
    {
        // Moving an app-control check to row 1 gives an empty exit-code command. The app and item
        // are dropped, and interval 9 is kept.
        const StatusCheck chosen =
            CheckEditing::withStateRow(check(Kind::appControl, "a.b.Player", 9, "mute"), 1);
        QCOMPARE(chosen, check(Kind::shellExitCode, "", 9));
    }

    void aSwitchsOutputCheckBecomesAnExitCodeCheckOnItsFirstEdit_data()
    {
        QTest::addColumn<StatusCheck>("check");
        QTest::addColumn<StatusCheck>("edited");
        // Editing the command of an output check also switches it to an exit-code check, and
        // interval 7 survives the switch.
        QTest::newRow("output") << check(Kind::shellOutput, "pgrep x", 7)
                                << check(Kind::shellExitCode, "pgrep -x", 7);
        QTest::newRow("exit code")
            << check(Kind::shellExitCode, "pgrep x") << check(Kind::shellExitCode, "pgrep -x");
    }

    void aSwitchsOutputCheckBecomesAnExitCodeCheckOnItsFirstEdit()
    {
        QFETCH(StatusCheck, check);
        QFETCH(StatusCheck, edited);
        QCOMPARE(CheckEditing::withStateCommand(check, "pgrep -x"), edited);
    }

    void appNames()
    {
        HostCatalog catalog = studioCatalog();
        // Both spellings of Rhythmbox stay in the list, so names that differ only in case are not
        // merged. With no catalog the list is empty.
        catalog.runningApps = {"Rhythmbox", "rhythmbox", "Zed"};
        QCOMPARE(CheckEditing::appNames(catalog),
                 (QStringList{"Firefox ESR", "Rhythmbox", "rhythmbox", "Zed"}));
        QCOMPARE(CheckEditing::appNames(std::nullopt), QStringList());
    }

    void readoutSource_data()
    {
        QTest::addColumn<StatusCheck>("check");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("command");
        // The preset is recognised even with spaces and a line break around the command. The
        // command text still gives back those characters unchanged.
        QTest::newRow("free disk with space around it")
            << check(Kind::shellOutput, " " + freeDiskCommand + "\n") << "freeDisk"
            << " " + freeDiskCommand + "\n";
        // One extra flag is enough to stop the command matching the preset.
        QTest::newRow("other command")
            << check(Kind::shellOutput, freeDiskCommand + " -x") << "" << freeDiskCommand + " -x";
        // An app-control check matches no preset and shows no command text.
        QTest::newRow("app control shows no command")
            << check(Kind::appControl, "a.b.Player", {}, "volume") << ""
            << "";
    }

    void readoutSource()
    {
        QFETCH(StatusCheck, check);
        QFETCH(QString, preset);
        const auto current = CheckEditing::currentPreset(check);
        QCOMPARE(current ? current->rawValue() : QString(), preset);
        QFETCH(QString, command);
        QCOMPARE(CheckEditing::commandText(check), command);
    }

    void readoutEdits()
    {
        // A preset brings its own interval: 30 seconds for uptime and 10 for load.
        QCOMPARE(CheckEditing::presetCheck(ValuePreset::uptime()).interval, 30.0);
        QCOMPARE(CheckEditing::presetCheck(ValuePreset::load()).interval, 10.0);
        // Typing a readout command over an app-control check turns it into a shell-output check
        // and keeps interval 8.
        QCOMPARE(CheckEditing::withReadoutCommand(
                     check(Kind::appControl, "a.b.Player", 8, "volume"), "d"),
                 check(Kind::shellOutput, "d", 8));
        QCOMPARE(CheckEditing::withPickedItem("a.b.Player", "volume"),
                 check(Kind::appControl, "a.b.Player", std::nullopt, "volume"));
        // An empty item name gives no check, and the picked item is reported only for the app the
        // check is bound to.
        QCOMPARE(CheckEditing::withPickedItem("a.b.Player", ""), std::nullopt);
        const StatusCheck bound = check(Kind::appControl, "a.b.Player", {}, "volume");
        QCOMPARE(CheckEditing::pickedItem(bound, "a.b.Player"), "volume");
        QCOMPARE(CheckEditing::pickedItem(bound, "other"), "");
    }

    void canCheck_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("enabled");
        // Spaces and tabs alone count as blank, but a lone line break does not, so that target is
        // still enabled.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces and tabs") << " \t" << false;
        QTest::newRow("a line break") << "\n" << true;
        QTest::newRow("true") << "true" << true;
    }

    void canCheck()
    {
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        QCOMPARE(CheckEditing::canCheck(check(Kind::shellExitCode, target)), enabled);
    }

    void intervals_data()
    {
        QTest::addColumn<std::optional<double>>("current");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("chosen");
        // 2^63 seconds, the longest interval the host keeps; the rows beyond it check that bigger
        // and infinite values are capped the same way.
        const double huge = std::ldexp(1.0, 63);
        // The menu has seven standard entries: index 0 is the host's default, 3 is a minute and 6
        // is an hour. A value not in the menu adds an eighth entry, at index 7, and that entry is
        // chosen.
        QTest::newRow("absent: the host's default") << std::optional<double>() << "" << 0;
        QTest::newRow("a minute") << std::optional<double>(60) << "" << 3;
        QTest::newRow("45") << std::optional<double>(45) << "Every 45 seconds" << 7;
        // 5.5 is worded as 5 seconds and 0 as "Every second". 7200 reads as 2 hours, and anything
        // from 2^63 up, even infinity, reads as 24 hours.
        QTest::newRow("5.5 worded as 5") << std::optional<double>(5.5) << "Every 5 seconds" << 7;
        QTest::newRow("0") << std::optional<double>(0) << "Every second" << 7;
        QTest::newRow("two hours") << std::optional<double>(7200) << "Every 2 hours" << 7;
        QTest::newRow("2^63 s: the host's longest")
            << std::optional<double>(huge) << "Every 24 hours" << 7;
        QTest::newRow("beyond 2^64") << std::optional<double>(huge * 4) << "Every 24 hours" << 7;
        QTest::newRow("infinite") << std::optional<double>(std::numeric_limits<double>::infinity())
                                  << "Every 24 hours" << 7;
    }

    void intervals()
    {
        QFETCH(std::optional<double>, current);
        QFETCH(QString, extra);
        const QList<CheckEditing::IntervalOption> options = CheckEditing::intervalOptions(current);
        // Seven options when the current value is standard or absent, and eight when an extra
        // entry has to be added.
        QCOMPARE(options.size(), extra.isEmpty() ? 7 : 8);
        QCOMPARE(options.at(3).text, "Every minute");
        QCOMPARE(options.at(6).text, "Every hour");
        if (!extra.isEmpty())
            QCOMPARE(options.last().text, extra);
        QFETCH(int, chosen);
        QCOMPARE(CheckEditing::chosenInterval(current), chosen);
    }
};

QUORVEL_GUILESS_TEST_MAIN(CheckEditingTest)
#include "CheckEditingTest.moc"
