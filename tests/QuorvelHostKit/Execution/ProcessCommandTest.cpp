/*
 * Tests ProcessCommand, which turns actions and checks into a program, its arguments and a
 * time-out in seconds, together with expandTilde and parseShortcutList. Nothing is run: tools()
 * supplies paths under /test, so each expected command shows which tool was picked. Actions
 * without a time-out get 60 seconds, shell checks 15, process lookups 5 and the shortcut list 20.
 * Kinds the host handles itself produce no command at all.
 */
#include "QuorvelHostKit/Execution/ProcessCommand.h"
#include "QuorvelHostKit/Execution/ShortcutList.h"
#include "TestEntry.h"

#include <QDir>
#include <QTest>

using namespace Quorvel;

namespace {

// Distinct fake paths for the four tools, so each expected command shows which tool was chosen.
ExecutorTools tools()
{
    ExecutorTools tools;
    tools.zsh = QStringLiteral("/test/zsh");
    tools.pgrep = QStringLiteral("/test/pgrep");
    tools.shortcuts = QStringLiteral("/test/quorvel-shortcuts");
    tools.osascript = QStringLiteral("/test/osascript");
    return tools;
}

// Builds an action from only the fields a command depends on.
Action action(Action::Kind kind, const QString &target, std::optional<double> timeout)
{
    Action action;
    action.type = kind;
    action.target = target;
    action.timeout = timeout;
    return action;
}

} // namespace

class ProcessCommandTest : public QObject {
    Q_OBJECT

private slots:
    void actionCommands_data();
    void actionCommands();
    void kindsRunInsideTheHostHaveNoCommand_data();
    void kindsRunInsideTheHostHaveNoCommand();
    void checkCommands_data();
    void checkCommands();
    void tildeExpansion_data();
    void tildeExpansion();
    void shortcutListParsing_data();
    void shortcutListParsing();
};

void ProcessCommandTest::actionCommands_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<ProcessCommand>("command");
    const QString home = QDir::homePath();
    // Shell commands run through zsh as a login shell; without a time-out the command gets 60
    // seconds.
    QTest::newRow("shell without time-out") << action(Action::Kind::shell, "say hi", std::nullopt)
                                            << ProcessCommand{"/test/zsh", {"-lc", "say hi"}, 60};
    QTest::newRow("shell with time-out") << action(Action::Kind::shell, "make", 5.0)
                                         << ProcessCommand{"/test/zsh", {"-lc", "make"}, 5};
    QTest::newRow("shortcut") << action(Action::Kind::shortcut, "Lights Off", std::nullopt)
                              << ProcessCommand{
                                     "/test/quorvel-shortcuts", {"run", "Lights Off"}, 60};
    // A fractional time-out is kept as it is, here 2.5.
    QTest::newRow("applescript") << action(Action::Kind::applescript, "beep", 2.5)
                                 << ProcessCommand{"/test/osascript", {"-e", "beep"}, 2.5};
    // A leading "~/" is expanded to the home folder, and the script is passed to a login zsh as
    // one argument.
    QTest::newRow("script under home")
        << action(Action::Kind::script, "~/bin/backup.sh", std::nullopt)
        << ProcessCommand{"/test/zsh", {"-l", home + "/bin/backup.sh"}, 60};
    // A path with a space stays a single argument.
    QTest::newRow("script by absolute path")
        << action(Action::Kind::script, "/opt/run me.sh", 1.0)
        << ProcessCommand{"/test/zsh", {"-l", "/opt/run me.sh"}, 1};
}

void ProcessCommandTest::actionCommands()
{
    QFETCH(Action, action);
    QFETCH(ProcessCommand, command);
    QCOMPARE(ProcessCommand::forAction(action, tools()), command);
}

void ProcessCommandTest::kindsRunInsideTheHostHaveNoCommand_data()
{
    QTest::addColumn<Action::Kind>("kind");
    // app and app_control run inside the host, so forAction returns nullopt even with a target and
    // a time-out set.
    QTest::newRow("app") << Action::Kind::app;
    QTest::newRow("app_control") << Action::Kind::appControl;
}

void ProcessCommandTest::kindsRunInsideTheHostHaveNoCommand()
{
    QFETCH(Action::Kind, kind);
    QCOMPARE(ProcessCommand::forAction(action(kind, "Editor", 5.0), tools()), std::nullopt);
}

void ProcessCommandTest::checkCommands_data()
{
    QTest::addColumn<ProcessCommand>("command");
    QTest::addColumn<ProcessCommand>("expected");
    QTest::newRow("shell check") << ProcessCommand::forShellCheck("pgrep -q x", tools())
                                 << ProcessCommand{"/test/zsh", {"-lc", "pgrep -q x"}, 15};
    // A name of at most 15 bytes is matched exactly against the process name with -x; "--" ends
    // the options, so "-v" is taken as a name.
    QTest::newRow("short process name") << ProcessCommand::forProcessLookup("Xorg", tools())
                                        << ProcessCommand{"/test/pgrep", {"-x", "--", "Xorg"}, 5};
    QTest::newRow("name like an option") << ProcessCommand::forProcessLookup("-v", tools())
                                         << ProcessCommand{"/test/pgrep", {"-x", "--", "-v"}, 5};
    // Regex characters are escaped with backslashes, while the space is kept: "g++ (x.y)" becomes
    // g\+\+ \(x\.y\).
    QTest::newRow("short name with pattern characters")
        << ProcessCommand::forProcessLookup("g++ (x.y)", tools())
        << ProcessCommand{"/test/pgrep", {"-x", "--", "g\\+\\+ \\(x\\.y\\)"}, 5};
    // Exactly 15 bytes still uses -x, the longest name the kernel keeps whole.
    QTest::newRow("fifteen bytes")
        << ProcessCommand::forProcessLookup("abcdefghijklmno", tools())
        << ProcessCommand{"/test/pgrep", {"-x", "--", "abcdefghijklmno"}, 5};
    // From 16 bytes on, -f matches the full command line: an optional directory without spaces,
    // then the name, then a space or the end. So "/usr/libexec/gnome-shell-calendar-server --x"
    // matches, but "gnome-shell-calendar-server-x" does not.
    QTest::newRow("longer than the kernel keeps")
        << ProcessCommand::forProcessLookup("gnome-shell-calendar-server", tools())
        << ProcessCommand{
               "/test/pgrep", {"-f", "--", "^([^ ]*/)?gnome-shell-calendar-server( |$)"}, 5};
    // Escaping applies in the long form too, including "*".
    QTest::newRow("long name with pattern characters")
        << ProcessCommand::forProcessLookup("my.app(v2)+helper*", tools())
        << ProcessCommand{
               "/test/pgrep", {"-f", "--", "^([^ ]*/)?my\\.app\\(v2\\)\\+helper\\*( |$)"}, 5};
    QTest::newRow("shortcut list") << ProcessCommand::forShortcutList(tools())
                                   << ProcessCommand{"/test/quorvel-shortcuts", {"list"}, 20};
}

void ProcessCommandTest::checkCommands()
{
    QFETCH(ProcessCommand, command);
    QFETCH(ProcessCommand, expected);
    QCOMPARE(command, expected);
}

void ProcessCommandTest::tildeExpansion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expanded");
    const QString home = QDir::homePath();
    // "~" alone becomes the home folder, and "~user" becomes that user's home.
    QTest::newRow("home alone") << "~" << home;
    QTest::newRow("under home") << "~/a b/c.sh" << home + "/a b/c.sh";
    QTest::newRow("another user's home") << "~root/x.sh"
                                         << "/root/x.sh";
    // An unknown user, a tilde not at the start, and a relative path are all left unchanged.
    QTest::newRow("unknown user") << "~nosuchuser-quorvel/x"
                                  << "~nosuchuser-quorvel/x";
    QTest::newRow("tilde inside") << "/tmp/~/x"
                                  << "/tmp/~/x";
    QTest::newRow("relative") << "x.sh"
                              << "x.sh";
}

void ProcessCommandTest::tildeExpansion()
{
    QFETCH(QString, path);
    QFETCH(QString, expanded);
    QCOMPARE(expandTilde(path), expanded);
}

void ProcessCommandTest::shortcutListParsing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("nothing") << "" << QStringList();
    // Lines are trimmed, blank ones dropped, and the rest sorted without regard to case.
    QTest::newRow("trimmed, blank lines dropped, sorted without regard to case")
        << "Zebra Lights\n\n  morning routine \t\nAlarm\n \t \n"
        << QStringList{"Alarm", "morning routine", "Zebra Lights"};
    // Names equal but for case keep the order they had in the output, so the sort is stable.
    QTest::newRow("names equal but for case keep their order")
        << "beta\nAlpha\nalpha\n"
        << QStringList{"Alpha", "alpha", "beta"};
}

void ProcessCommandTest::shortcutListParsing()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QCOMPARE(parseShortcutList(output), names);
}

QUORVEL_APPLESS_TEST_MAIN(ProcessCommandTest)
#include "ProcessCommandTest.moc"
