/*
 * Checks the sentences describe() builds for a control, given the studio catalog and optional host
 * info. Each data row builds a Control with the editor test helpers and sets only the parts that
 * matter to one wording rule: missing actions, app switches, readouts of known and unknown
 * commands, long and multi-line commands, intervals, and controls bound to an app's control. It
 * pairs each control with the exact sentence expected, and describesActions compares the two. A
 * last test passes no catalog, so names come out as the control and app ids give them.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ControlDescription.h"

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

// Exactly 42 characters: the five of "echo " and 37 letters. With the 43-character one below it
// pins the length at which a shown command starts to be cut.
const QString longCommand42 = QStringLiteral("echo ") + QString(37, u'a');
const QString longCommand43 = longCommand42 + u'b';

// A readout whose check shows a shell command's output. With no interval given, the rows below
// expect the description to say every 5 seconds.
Control readout(const QString &command, std::optional<double> interval = std::nullopt)
{
    Control made = control("r", "R", ControlType::metric);
    made.statusCheck = check(StatusCheck::Kind::shellOutput, command, interval);
    return made;
}

} // namespace

// The sentences that tell what a new action will do.
class ControlDescriptionTest : public QObject {
    Q_OBJECT

private slots:
    void describesActions_data()
    {
        QTest::addColumn<Control>("subject");
        QTest::addColumn<std::optional<HostInfo>>("hostInfo");
        QTest::addColumn<QString>("description");
        // The host info that lets a known command name the host. The rows with none show the
        // wording used when no host info is known.
        const std::optional<HostInfo> studio = HostInfo{"Studio", "1.0", true};
        const std::optional<HostInfo> none;
        // An app id that the studio catalog lists with a display name: the bound rows expect
        // "Player Pro", while the test without a catalog expects "Player".
        const QString app = "a.b.Player";

        QTest::newRow("button without an action") << control("b", "B", ControlType::button) << none
                                                  << "A button. Pressing it does nothing yet.";

        Control music = control("m", "Music", ControlType::toggle);
        music.onAction = action(Action::Kind::app, "Music");
        music.offAction = action(Action::Kind::applescript, "tell application \"Music\" to quit");
        music.statusCheck = check(StatusCheck::Kind::processRunning, "Music");
        QTest::newRow("app switch") << music << none
                                    << "A switch. Turning it on opens Music. Turning it off quits "
                                       "Music. It shows on while Music is running.";
        // The same switch with its check taken away. The last sentence falls back to the general
        // "while an app is running".
        Control unchecked = music;
        unchecked.statusCheck.reset();
        QTest::newRow("switch without a check")
            << unchecked << none
            << "A switch. Turning it on opens Music. Turning it off quits Music. It shows on "
               "while an app is running.";

        // With no check at all, a readout still states the 5-second refresh.
        QTest::newRow("readout without a check")
            << control("r", "R", ControlType::metric) << none
            << "A readout. It shows nothing yet, refreshed every 5 seconds.";
        // A recognised uptime command is described by what it shows rather than by its text. With
        // host info it names the host ("Studio"); without, it says "the host".
        QTest::newRow("uptime") << readout("uptime -p | sed 's/^up //'", 30) << studio
                                << "A readout. It shows how long Studio has been up, refreshed "
                                   "every 30 seconds.";
        QTest::newRow("uptime without host info")
            << readout("uptime -p | sed 's/^up //'", 30) << none
            << "A readout. It shows how long the host has been up, refreshed every 30 seconds.";
        // 60 seconds is worded as "every minute", not as "every 60 seconds".
        QTest::newRow("free disk") << readout("df -h / | awk 'NR==2 {print $4}'", 60) << none
                                   << "A readout. It shows free disk space, refreshed every "
                                      "minute.";
        QTest::newRow("older load command")
            << readout("sysctl -n vm.loadavg | awk '{print $2}'", 10) << none
            << "A readout. It shows the load average, refreshed "
               "every 10 seconds.";
        // 42 characters are shown whole, and 120 seconds reads as "2 minutes".
        QTest::newRow("command of 42") << readout(longCommand42, 120) << none
                                       << "A readout. It shows the output of " + longCommand42 +
                                              ", refreshed every 2 minutes.";
        // One character more and the command is cut to its first 40 characters followed by U+2026.
        // With no interval, the default 5 seconds is stated.
        QTest::newRow("command of 43")
            << readout(longCommand43) << none
            << "A readout. It shows the output of " + longCommand43.left(40) + QChar(0x2026) +
                   ", refreshed every 5 seconds.";
        // Surrounding spaces are trimmed and the lines joined with one space, so " date\nuptime
        // \n" reads as "date uptime".
        QTest::newRow("two lines") << readout(" date\nuptime \n") << none
                                   << "A readout. It shows the output of date uptime, refreshed "
                                      "every 5 seconds.";
        // An interval of 1e300 seconds is worded as 24 hours, not printed as a huge number.
        QTest::newRow("interval beyond a day") << readout("date", 1e300) << none
                                               << "A readout. It shows the output of date, "
                                                  "refreshed every 24 hours.";

        // Bound to an app control, a button gets one sentence naming the control's catalog title
        // ("Skip") and the app's display name.
        Control press = control("p", "P", ControlType::button);
        press.action = appControlAction(app, "skip", "press");
        QTest::newRow("bound button")
            << press << none << "A button that presses Skip in Player Pro.";
        Control mute = control("m", "Mute", ControlType::toggle);
        mute.onAction = appControlAction(app, "mute", "on");
        mute.offAction = appControlAction(app, "mute", "off");
        mute.statusCheck = check(StatusCheck::Kind::appControl, app, std::nullopt, "mute");
        QTest::newRow("bound switch")
            << mute << none
            << "A switch for Mute in Player Pro. It turns it on and off, and shows whether it's "
               "on as soon as it changes.";
        Control volume = control("v", "Volume", ControlType::metric);
        volume.statusCheck = check(StatusCheck::Kind::appControl, app, std::nullopt, "volume");
        QTest::newRow("bound readout")
            << volume << none
            << "A readout of Volume in Player Pro, updated as soon as it changes.";
        // Both actions still target the mute control, but a shell exit-code check keeps the switch
        // from counting as bound. It therefore gets the full on/off sentences, ending with the
        // check's command.
        Control shellChecked = mute;
        shellChecked.statusCheck = check(StatusCheck::Kind::shellExitCode, "pgrep player");
        QTest::newRow("switch with a shell check is not bound")
            << shellChecked << none
            << "A switch. Turning it on turns Mute in Player Pro on. Turning it off turns Mute in "
               "Player Pro off. It shows on while pgrep player succeeds.";
    }
    void describesActions()
    {
        QFETCH(Control, subject);
        QFETCH(std::optional<HostInfo>, hostInfo);
        QFETCH(QString, description);
        // Every row is described against the studio catalog, so the app and control titles come
        // from it.
        QCOMPARE(describe(subject, studioCatalog(), hostInfo), description);
    }

    void namesOfferedControlsWithoutTheCatalog()
    {
        Control press = control("p", "P", ControlType::button);
        press.action = appControlAction("a.b.Player", "skip", "press");
        // With neither catalog nor host info, the control's own name "skip" is used and the app is
        // called "Player".
        QCOMPARE(describe(press, std::nullopt, std::nullopt),
                 QString("A button that presses skip in Player."));
    }
};

QUORVEL_GUILESS_TEST_MAIN(ControlDescriptionTest)
#include "ControlDescriptionTest.moc"
