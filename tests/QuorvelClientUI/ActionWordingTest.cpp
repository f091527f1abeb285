/*
 * Checks the phrases the editor puts into its sentences: what an action does, what a status check
 * tests, how often a check runs, how an app's control is named, which app an open command opens,
 * and how long text is cut. Expected phrases are compared whole, so a changed word, space or cut
 * point fails a row. studioCatalog from the support header supplies catalog names, such as Player
 * Pro for a.b.Player and Mute for its mute item.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/ActionWording.h"

#include <limits>

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

// Exactly 42 characters, and one more.
const QString command42 = QStringLiteral("echo ") + QString(37, u'a');
// command42 is the longest command shown whole; one character more goes past the limit.
const QString command43 = command42 + u'b';
// The expected cut: the first 40 characters and an ellipsis, so a 43-character command reads as
// 41.
const QString cut43 = command43.left(40) + QChar(0x2026);

} // namespace

// The phrases the editor builds its sentences from.
class ActionWordingTest : public QObject {
    Q_OBJECT

private slots:
    void wordsActions_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("withCatalog");
        QTest::addColumn<QString>("phrase");
        using K = Action::Kind;
        // For every action kind, text of only blanks and line breaks reads as doing nothing yet.
        for (const K kind :
             {K::app, K::shortcut, K::shell, K::applescript, K::script, K::appControl})
            QTest::addRow("empty %d", int(kind))
                << action(kind, " \n ") << false << "does nothing yet";
        // Names are trimmed before they go into the phrase.
        QTest::newRow("app") << action(K::app, " Rhythmbox ") << false << "opens Rhythmbox";
        QTest::newRow("shortcut") << action(K::shortcut, "Morning") << false << "runs Morning";
        // Only blanks a shell or a name's match pass over go: a line separator ends the
        // shortcut's name, a no-break space is part of the command's last word.
        QTest::newRow("shortcut ending in a line separator")
            << action(K::shortcut, QStringLiteral("Morning\u2028")) << false
            << QStringLiteral("runs Morning\u2028");
        QTest::newRow("command ending in a no-break space")
            << action(K::shell, QStringLiteral(" ls\u00A0\n")) << false
            << QStringLiteral("runs the command ls\u00A0");
        // A shell command of the form open -a App reads as opening App, with the name bare or in
        // either kind of quotes and blanks around it allowed; any further argument falls back to
        // the raw command.
        QTest::newRow("open bare") << action(K::shell, "open -a Safari") << false << "opens Safari";
        QTest::newRow("open double quotes")
            << action(K::shell, "open -a \"Google Chrome\"") << false << "opens Google Chrome";
        QTest::newRow("open single quotes")
            << action(K::shell, "  open  -a 'My App' \n") << false << "opens My App";
        QTest::newRow("open with arguments") << action(K::shell, "open -a Safari --args x") << false
                                             << "runs the command open -a Safari --args x";
        // At 42 characters the command is shown whole; at 43 it is cut to cut43.
        QTest::newRow("command of 42")
            << action(K::shell, command42) << false << "runs the command " + command42;
        QTest::newRow("command of 43")
            << action(K::shell, command43) << false << "runs the command " + cut43;
        // A line break inside the command is shown as one space.
        QTest::newRow("two lines")
            << action(K::shell, "cd /tmp\nls") << false << "runs the command cd /tmp ls";
        // Only the exact lower-case quit form on one line, with blanks or line breaks only around
        // it and a non-empty name without quotes, reads as quitting; every other script reads as
        // running an AppleScript.
        QTest::newRow("quit form") << action(K::applescript, "tell application \"Music\" to quit")
                                   << false << "quits Music";
        QTest::newRow("quit form, blanks around")
            << action(K::applescript, "  tell application \"Music\" to quit\t") << false
            << "quits Music";
        QTest::newRow("quit form, line breaks around")
            << action(K::applescript, "\ntell application \"Music\" to quit\n") << false
            << "quits Music";
        QTest::newRow("quit form, line break inside")
            << action(K::applescript, "tell application \"Music\"\nto quit") << false
            << "runs an AppleScript";
        QTest::newRow("quit form, other case")
            << action(K::applescript, "Tell Application \"Music\" to quit") << false
            << "runs an AppleScript";
        QTest::newRow("quit form, more after it")
            << action(K::applescript, "tell application \"Music\" to quit\ndo shell script \"x\"")
            << false << "runs an AppleScript";
        QTest::newRow("quit form, quote in the name")
            << action(K::applescript, "tell application \"A\" to quit\" to quit") << false
            << "runs an AppleScript";
        QTest::newRow("quit form, empty name")
            << action(K::applescript, "tell application \"\" to quit") << false
            << "runs an AppleScript";
        QTest::newRow("script") << action(K::script, "/home/me/bin/backup.sh") << false
                                << "runs the script /home/me/bin/backup.sh";
        // A numeric value from 0 to 1 reads as a percentage: 0.25 is 25%, and 0.125 is 12.5,
        // rounded up to 13%. A value above 1, like 1.5, or no value reads as using the control.
        QTest::newRow("level") << appControlAction("a.b.Player", "Mute", "0.25") << false
                               << "sets Mute in Player to 25%";
        QTest::newRow("level one") << appControlAction("a.b.Player", "Mute", "1") << false
                                   << "sets Mute in Player to 100%";
        QTest::newRow("level half a percent rounds up")
            << appControlAction("a.b.Player", "Mute", "0.125") << false
            << "sets Mute in Player to 13%";
        QTest::newRow("press") << appControlAction("a.b.Player", "Mute", "press") << false
                               << "presses Mute in Player";
        // With a catalog, the catalog's names replace the raw ones: the item mute becomes Mute and
        // the app a.b.Player becomes Player Pro.
        QTest::newRow("on") << appControlAction("a.b.Player", "mute", "on") << true
                            << "turns Mute in Player Pro on";
        QTest::newRow("off") << appControlAction("a.b.Player", "mute", "off") << true
                             << "turns Mute in Player Pro off";
        QTest::newRow("out of range")
            << appControlAction("a.b.Player", "Mute", "1.5") << false << "uses Mute in Player";
        QTest::newRow("no value") << appControlAction("a.b.Player", "Mute", std::nullopt) << false
                                  << "uses Mute in Player";
    }
    void wordsActions()
    {
        QFETCH(Action, action);
        QFETCH(bool, withCatalog);
        QFETCH(QString, phrase);
        const auto catalog = withCatalog ? std::optional(studioCatalog()) : std::nullopt;
        QCOMPARE(actionPhrase(action, catalog), phrase);
    }

    // A process check names the trimmed process, a command check the command cut like an action's,
    // and an output check always reads the same whatever its command. An app-control check with no
    // app reads generically.
    void wordsStatusChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<std::optional<QString>>("control");
        QTest::addColumn<QString>("phrase");
        using K = StatusCheck::Kind;
        const std::optional<QString> none;
        QTest::newRow("running, empty")
            << int(K::processRunning) << " " << none << "an app is running";
        QTest::newRow("running") << int(K::processRunning) << " Rhythmbox\n"
                                 << none << "Rhythmbox is running";
        QTest::newRow("exit code, empty")
            << int(K::shellExitCode) << "" << none << "a command succeeds";
        QTest::newRow("exit code") << int(K::shellExitCode) << "pgrep -x obs\n"
                                   << none << "pgrep -x obs succeeds";
        QTest::newRow("exit code, long")
            << int(K::shellExitCode) << command43 << none << cut43 + " succeeds";
        QTest::newRow("output") << int(K::shellOutput) << "uptime" << none
                                << "a command has output";
        QTest::newRow("output, empty")
            << int(K::shellOutput) << "" << none << "a command has output";
        QTest::newRow("app control, empty")
            << int(K::appControl) << "" << std::optional<QString>("mute")
            << "an app's switch is on";
        QTest::newRow("app control")
            << int(K::appControl) << "a.b.Player" << std::optional<QString>("mute")
            << "Mute in Player Pro is on";
    }
    void wordsStatusChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(std::optional<QString>, control);
        QFETCH(QString, phrase);
        QCOMPARE(statusCheckPhrase(StatusCheck::Kind(kind), target, control, studioCatalog()),
                 phrase);
    }

    // No interval reads as every 5 seconds; half a second, one second, a negative value or NaN
    // reads as every second. Seconds are rounded down, so 59.9 is 59; whole minutes and hours read
    // as such, 120 as 2 minutes and 7200 as 2 hours, while 90 and 5400 keep the smaller unit. A
    // day or more, up to infinity, reads as every 24 hours.
    void wordsIntervals_data()
    {
        QTest::addColumn<std::optional<double>>("interval");
        QTest::addColumn<QString>("phrase");
        const auto seconds = [](double s) { return std::optional<double>(s); };
        QTest::newRow("absent") << std::optional<double>() << "every 5 seconds";
        QTest::newRow("half") << seconds(0.5) << "every second";
        QTest::newRow("one") << seconds(1) << "every second";
        QTest::newRow("negative") << seconds(-30) << "every second";
        QTest::newRow("just below a minute") << seconds(59.9) << "every 59 seconds";
        QTest::newRow("minute") << seconds(60) << "every minute";
        QTest::newRow("ninety") << seconds(90) << "every 90 seconds";
        QTest::newRow("two minutes") << seconds(120) << "every 2 minutes";
        QTest::newRow("hour") << seconds(3600) << "every hour";
        QTest::newRow("ninety minutes") << seconds(5400) << "every 90 minutes";
        QTest::newRow("two hours") << seconds(7200) << "every 2 hours";
        QTest::newRow("a day") << seconds(86400) << "every 24 hours";
        QTest::newRow("beyond a day") << seconds(90000) << "every 24 hours";
        QTest::newRow("beyond any whole number") << seconds(1e300) << "every 24 hours";
        QTest::newRow("infinite") << seconds(std::numeric_limits<double>::infinity())
                                  << "every 24 hours";
        QTest::newRow("not a number")
            << seconds(std::numeric_limits<double>::quiet_NaN()) << "every second";
    }
    void wordsIntervals()
    {
        QFETCH(std::optional<double>, interval);
        QFETCH(QString, phrase);
        QCOMPARE(intervalPhrase(interval), phrase);
    }

    // Without a catalog, the app is named by the last non-empty part of its dotted id: a.b.. gives
    // b, while .. has no such part and stays as it is. An unknown item keeps its raw id, an absent
    // item reads as a control, and an app the catalog doesn't offer falls back to its id's last
    // part even with a catalog.
    void namesAppControls_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<std::optional<QString>>("control");
        QTest::addColumn<bool>("withCatalog");
        QTest::addColumn<QString>("phrase");
        const auto id = [](const char *text) { return std::optional<QString>(text); };
        QTest::newRow("no catalog") << "a.b.Player" << id("mute") << false << "mute in Player";
        QTest::newRow("named by the catalog")
            << "a.b.Player" << id("mute") << true << "Mute in Player Pro";
        QTest::newRow("unknown item") << "a.b.Player" << id("x") << true << "x in Player Pro";
        QTest::newRow("no item") << "a.b.Player" << std::optional<QString>() << true
                                 << "a control in Player Pro";
        QTest::newRow("app not offering")
            << "org.other.Mixer" << id("fader") << true << "fader in Mixer";
        QTest::newRow("plain name") << "Player" << id("mute") << false << "mute in Player";
        QTest::newRow("trailing dots") << "a.b.." << id("mute") << false << "mute in b";
        QTest::newRow("only dots") << ".." << id("mute") << false << "mute in ..";
        // An empty app leaves the phrase ending in a space.
        QTest::newRow("empty app") << "" << std::optional<QString>() << false << "a control in ";
    }
    void namesAppControls()
    {
        QFETCH(QString, app);
        QFETCH(std::optional<QString>, control);
        QFETCH(bool, withCatalog);
        QFETCH(QString, phrase);
        const auto catalog = withCatalog ? std::optional(studioCatalog()) : std::nullopt;
        QCOMPARE(appControlPhrase(app, control, catalog), phrase);
    }

    // openCommandApp returns an app kind's text untrimmed, and for a shell command only the bare
    // or quoted name after open -a; an unclosed quote, more arguments or another option finds
    // nothing, and so do script and shortcut kinds with the same text.
    void findsOpenedApps_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<std::optional<QString>>("app");
        using K = Action::Kind;
        const auto name = [](const char *text) { return std::optional<QString>(text); };
        QTest::newRow("app, untrimmed") << action(K::app, " Rhythmbox") << name(" Rhythmbox");
        QTest::newRow("open -a") << action(K::shell, "open -a Safari") << name("Safari");
        QTest::newRow("double quotes") << action(K::shell, "open -a \"A B\"") << name("A B");
        QTest::newRow("single quotes") << action(K::shell, "open -a 'A B'") << name("A B");
        QTest::newRow("unclosed quote")
            << action(K::shell, "open -a \"A B") << std::optional<QString>();
        QTest::newRow("more arguments")
            << action(K::shell, "open -a Safari x") << std::optional<QString>();
        QTest::newRow("other option")
            << action(K::shell, "open -b Safari") << std::optional<QString>();
        QTest::newRow("script") << action(K::script, "open -a Safari") << std::optional<QString>();
        QTest::newRow("shortcut") << action(K::shortcut, "Safari") << std::optional<QString>();
    }
    void findsOpenedApps()
    {
        QFETCH(Action, action);
        QFETCH(std::optional<QString>, app);
        QCOMPARE(openCommandApp(action), app);
    }

    // Characters are what the user sees: a flag or a letter with an accent is one.
    void countsUserPerceivedCharacters()
    {
        // The two regional indicator code points make one flag, four UTF-16 units in all.
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
        const QString accented = QStringLiteral("e\u0301");
        // Replacing the first x with the flag keeps 42 user-perceived characters, though more
        // UTF-16 units, so the text is not cut.
        QCOMPARE(flattenedText(QString(42, u'x').replace(0, 1, flag)),
                 QString(42, u'x').replace(0, 1, flag));
        const QString accents = accented.repeated(43);
        // 43 accented letters are 86 code units; counted as 43 characters, they are cut to 40 and
        // an ellipsis.
        QCOMPARE(flattenedText(accents), accented.repeated(40) + QChar(0x2026));
        // 42 accented letters fit exactly and are kept whole.
        QCOMPARE(flattenedText(accented.repeated(42)), accented.repeated(42));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QUORVEL_GUILESS_TEST_MAIN(ActionWordingTest)
#include "ActionWordingTest.moc"
