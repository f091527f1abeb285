#include "Platform/Session/LoginAgentUnit.h"
#include "Quorvel/LoginItem.h"
#include "TestEntry.h"

#include "AppTestSupport.h"
#include "StandInSystemctl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;
using namespace Quorvel;
using namespace Quorvel::AppTest;

namespace {

// Far beyond what systemctl takes on a quiet machine; only a fault runs into it.
constexpr int unitAnswerLimitMs = 30000;

// Turns start at login on or off as the program does and waits until it is done.
bool startsAtLoginSet(const LoginAgentUnit &unit, bool on)
{
    // The callback only sets done on this frame; qWaitFor keeps the event loop turning until done
    // is true or the limit passes, so false here means the callback never came.
    QObject context;
    bool done = false;
    setStartsAtLogin(unit, on, &context, [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, unitAnswerLimitMs);
}

} // namespace

// The login agent's unit: its text, what the real systemd tools make of it in the test's own
// XDG_CONFIG_HOME (no user manager runs here: verify and enable/is-enabled/disable work offline),
// and the rewrite of a unit that names a moved program.
class LoginAgentUnitTest : public QObject {
    Q_OBJECT

private slots:
    void unitText();
    void quotedExecPath_data();
    void quotedExecPath();
    void isRunningAsAgent_data();
    void isRunningAsAgent();
    void realSystemdAcceptsTheUnit();
    void unitRunsOnlyWhileItsProgramIsThere_data();
    void unitRunsOnlyWhileItsProgramIsThere();
    void realSystemctlRegistersAndUnregisters();
    void statusFromSystemctl_data();
    void statusFromSystemctl();
    void startRewritesAStaleUnit_data();
    void startRewritesAStaleUnit();
    void startKeepsAMatchingUnit();
    void failuresAreLogged();
    void systemctlIsNotWaitedFor_data();
    void systemctlIsNotWaitedFor();
};

// Each check compares whole lines, so the ExecStart line must carry the path exactly as
// quotedExecPath renders it.
void LoginAgentUnitTest::unitText()
{
    LoginAgentUnit::Options options;
    options.executable = QStringLiteral("/opt/Quorvel/bin/quorvel");
    const QString text = LoginAgentUnit(options).unitText();
    const QStringList lines = text.split(u'\n');
    // This path has no %, $, quote or backslash, so it is only wrapped in double quotes, as in the
    // plain row of quotedExecPath_data.
    QVERIFY(lines.contains(QStringLiteral("ExecStart=\"/opt/Quorvel/bin/quorvel\"")));
    QVERIFY(lines.contains(
        QStringLiteral("Environment=QUORVEL_LOGIN_AGENT=com.vantrel.quorvel.agent")));
    // Nothing of the unit speaks another system's words.
    QVERIFY(!text.contains(QStringLiteral("XPC")));
    QVERIFY(lines.contains(QStringLiteral("Restart=on-failure")));
    QVERIFY(lines.contains(QStringLiteral("WantedBy=graphical-session.target")));
}

void LoginAgentUnitTest::quotedExecPath_data()
{
    // Each row shows one escape: % is doubled so systemd reads no specifier, $ is doubled so it
    // expands no variable, and a quote or backslash gets a backslash before it, all inside
    // surrounding double quotes.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "/usr/bin/quorvel"
                           << "\"/usr/bin/quorvel\"";
    QTest::newRow("space") << "/home/a b/quorvel"
                           << "\"/home/a b/quorvel\"";
    QTest::newRow("percent is no specifier") << "/x/100%/q"
                                             << "\"/x/100%%/q\"";
    QTest::newRow("dollar is no variable") << "/x/$HOME/q"
                                           << "\"/x/$$HOME/q\"";
    // As C++ literals, the path /x/"a\b becomes "/x/\"a\\b": the quote gains a backslash and the
    // backslash is doubled.
    QTest::newRow("quote and backslash") << "/x/\"a\\b"
                                         << "\"/x/\\\"a\\\\b\"";
}

void LoginAgentUnitTest::quotedExecPath()
{
    QFETCH(QString, path);
    QTEST(LoginAgentUnit::quotedExecPath(path), "quoted");
}

void LoginAgentUnitTest::isRunningAsAgent_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("agent");
    const QByteArray current = LoginAgentUnit::agentVariable;
    // A unit an earlier version wrote and enabled still starts the agent.
    const QByteArray earlier = LoginAgentUnit::earlierAgentVariable;
    // Every row is added once for the current variable and once for the earlier one, named for
    // example "<variable>: absent", so both names are held to the same rules.
    for (const QByteArray &variable : {current, earlier}) {
        const auto row = [&](const char *name, const QByteArray &value, bool agent) {
            QTest::addRow("%s: %s", variable.constData(), name) << variable << value << agent;
        };
        // A null QByteArray means the variable is unset, unlike the empty but not null value of
        // the "empty" row, which sets it to an empty string.
        row("absent", QByteArray(), false);
        row("the agent's label", "com.vantrel.quorvel.agent", true);
        row("another service", "com.example.other", false);
        // A value that only begins with the agent's label does not count; only the exact label
        // makes the program the agent.
        row("the label with more", "com.vantrel.quorvel.agent2", false);
        row("empty", "", false);
    }
}

void LoginAgentUnitTest::isRunningAsAgent()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    // isNull, not isEmpty, keeps "absent" (unset) apart from "empty" (set to nothing).
    if (value.isNull())
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), value);
    QTEST(LoginAgentUnit::isRunningAsAgent(), "agent");
    // Unset afterwards so the variable does not carry into the next row or test.
    qunsetenv(variable.constData());
}

void LoginAgentUnitTest::realSystemdAcceptsTheUnit()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed");
    // The unit in the test's private XDG_CONFIG_HOME, starting a program that exists.
    const LoginAgentUnit unit;
    // turned returns an error text, empty on success; turning on writes the unit file that verify
    // reads from unitPath.
    QVERIFY(turned(unit, true).isEmpty());
    QProcess verify;
    verify.start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"), unit.unitPath()});
    QVERIFY(verify.waitForFinished());
    QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());
    // A zero exit is not enough: any warning systemd-analyze prints on stderr fails the test too.
    QVERIFY2(verify.readAllStandardError().isEmpty(), "systemd-analyze warned about the unit");
    // Turned off again so that realSystemctlRegistersAndUnregisters starts with no unit; its
    // result is not checked.
    turned(unit, false);
}

void LoginAgentUnitTest::unitRunsOnlyWhileItsProgramIsThere_data()
{
    // The same awkward names as the quoting rows, to show that the Condition line is escaped so
    // that systemd reads back the real path.
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "quorvel";
    QTest::newRow("space") << "my programs/quorvel";
    QTest::newRow("percent is no specifier") << "100%/quorvel";
    QTest::newRow("dollar is no variable") << "$HOME/quorvel";
}

// A unit left enabled after its program went (the package removed, the build folder deleted) is
// skipped at login rather than failing there again and again.
void LoginAgentUnitTest::unitRunsOnlyWhileItsProgramIsThere()
{
    QFETCH(QString, name);
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    LoginAgentUnit::Options options;
    options.executable = folder.filePath(name);
    const QStringList lines = LoginAgentUnit(options).unitText().split(u'\n');
    QStringList conditions;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Condition")))
            conditions << line;
    }
    // Exactly one Condition line, so holds() judges the whole condition the unit has.
    QCOMPARE(conditions.size(), 1);
    // What systemd makes of the unit's condition, with the program there and without it.
    const auto holds = [&] {
        QProcess check;
        // systemd-analyze condition evaluates the given line and exits with 0 only when it holds.
        check.start(analyze, {QStringLiteral("condition"), conditions.first()});
        return check.waitForFinished() && check.exitStatus() == QProcess::NormalExit &&
               check.exitCode() == 0;
    };
    // The temporary folder exists, but nothing is at the program's path yet.
    QVERIFY(!holds());
    QVERIFY(QDir().mkpath(QFileInfo(options.executable).path()));
    QFile program(options.executable);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    // Not yet a program: the unit could only fail.
    QVERIFY(!holds());
    // The empty file failed the condition; giving the owner execute permission makes it hold, so
    // the condition asks for an executable, not just a file.
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    QVERIFY(holds());
    QVERIFY(program.remove());
    QVERIFY(!holds());
}

void LoginAgentUnitTest::realSystemctlRegistersAndUnregisters()
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty())
        QSKIP("systemctl is not installed");
    const LoginAgentUnit unit;
    // Nothing is written yet, so the status is notFound, not notRegistered.
    QCOMPARE(statusOf(unit), LoginAgentUnit::Status::notFound);

    QString error = turned(unit, true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(statusOf(unit), LoginAgentUnit::Status::enabled);
    // Enabling links the unit into graphical-session.target.wants, the target its WantedBy line
    // names.
    QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          "/systemd/user/graphical-session.target.wants/" +
                          LoginAgentUnit::unitName));

    error = turned(unit, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // After turning off, the status is notFound again, as before turning on.
    QCOMPARE(statusOf(unit), LoginAgentUnit::Status::notFound);

    // Turning off what is not on fails and says so.
    QVERIFY(!turned(unit, false).isEmpty());
}

void LoginAgentUnitTest::statusFromSystemctl_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<LoginAgentUnit::Status>("status");
    // Only the exact word "enabled" counts: "enabled-runtime", which lasts only until the next
    // boot, and "masked" both map to notRegistered, and an empty answer to notFound.
    QTest::newRow("enabled") << "enabled" << LoginAgentUnit::Status::enabled;
    QTest::newRow("disabled") << "disabled" << LoginAgentUnit::Status::notRegistered;
    QTest::newRow("until the next boot only")
        << "enabled-runtime" << LoginAgentUnit::Status::notRegistered;
    QTest::newRow("masked") << "masked" << LoginAgentUnit::Status::notRegistered;
    QTest::newRow("unknown unit") << "" << LoginAgentUnit::Status::notFound;
}

void LoginAgentUnitTest::statusFromSystemctl()
{
    QFETCH(QString, printed);
    StandInSystemctl systemctl;
    systemctl.setState(printed);
    LoginAgentUnit::Options options;
    options.systemctl = systemctl.path();
    QTEST(statusOf(LoginAgentUnit(options)), "status");
    // The status takes one is-enabled call naming the unit and nothing more.
    QCOMPARE(systemctl.calls(),
             QStringList{QStringLiteral("is-enabled ") + LoginAgentUnit::unitName});
}

void LoginAgentUnitTest::startRewritesAStaleUnit_data()
{
    QTest::addColumn<bool>("moved");
    // The two ways a unit on disk can be stale: it starts another path, or it names this program
    // but carries the earlier agent variable.
    QTest::newRow("the program moved") << true;
    QTest::newRow("written by an earlier version") << false;
}

void LoginAgentUnitTest::startRewritesAStaleUnit()
{
    QFETCH(bool, moved);
    StandInSystemctl systemctl;
    LoginAgentUnit::Options options;
    options.systemctl = systemctl.path();
    options.unitFolder = systemctl.unitFolder();
    if (moved) {
        options.executable = QStringLiteral("/old/place/quorvel");
        // Registered with a path that is not this program's, then the options switch to the
        // running test binary, so the file on disk no longer matches.
        QVERIFY(turned(LoginAgentUnit(options), true).isEmpty());
        options.executable = QCoreApplication::applicationFilePath();
    }
    const LoginAgentUnit unit(options);
    if (!moved) {
        QVERIFY(turned(unit, true).isEmpty());
        // The unit as an earlier version wrote it, for this very program.
        QString earlier = unit.unitText();
        // Only the variable's name changes, so the file names this very program yet still differs
        // from what this version writes.
        earlier.replace(QLatin1String(LoginAgentUnit::agentVariable),
                        QLatin1String(LoginAgentUnit::earlierAgentVariable));
        QFile file(unit.unitPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(earlier.toUtf8()) == earlier.toUtf8().size());
        file.close();
    }

    QVERIFY(!unit.unitMatchesExecutable());
    QCOMPARE(started(unit), QString());
    QVERIFY(unit.unitMatchesExecutable());
    const QString unitName = QString::fromLatin1(LoginAgentUnit::unitName);
    // The enable comes from setting up; daemon-reload follows the rewrite so that systemd reads
    // the new file before start runs.
    QCOMPARE(systemctl.calls(), (QStringList{"enable " + unitName, QStringLiteral("daemon-reload"),
                                             "start " + unitName}));
}

void LoginAgentUnitTest::startKeepsAMatchingUnit()
{
    StandInSystemctl systemctl;
    LoginAgentUnit::Options options;
    options.systemctl = systemctl.path();
    options.unitFolder = systemctl.unitFolder();
    const LoginAgentUnit unit(options);
    QVERIFY(turned(unit, true).isEmpty());
    QCOMPARE(started(unit), QString());
    const QString unitName = QString::fromLatin1(LoginAgentUnit::unitName);
    // With a matching unit no daemon-reload comes between enable and start.
    QCOMPARE(systemctl.calls(), (QStringList{"enable " + unitName, "start " + unitName}));

    systemctl.failStart();
    // When the start fails, started returns systemctl's own error text.
    QCOMPARE(started(unit), "Job for " + unitName + " failed.");
}

void LoginAgentUnitTest::failuresAreLogged()
{
    StandInSystemctl systemctl;
    LoginAgentUnit::Options options;
    options.systemctl = systemctl.path();
    options.unitFolder = systemctl.unitFolder();
    const LoginAgentUnit unit(options);

    // ignoreMessage also fails the test if this critical message is not logged; startsAtLoginSet
    // returning true shows the callback still comes after a failure.
    QTest::ignoreMessage(QtCriticalMsg,
                         "Couldn't turn off start at login: Quorvel is not set to start at login");
    QVERIFY(startsAtLoginSet(unit, false));

    // A unit folder that cannot be made: turning on fails and says why.
    options.unitFolder = QStringLiteral("/proc/no-such-place");
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("^Couldn't turn on start at login: Could not make"));
    QVERIFY(startsAtLoginSet(LoginAgentUnit(options), true));
}

void LoginAgentUnitTest::systemctlIsNotWaitedFor_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("expected");
    const QString unit = QString::fromLatin1(LoginAgentUnit::unitName);
    // A late answer gives the real outcome; no answer gives notFound for status, and for on or off
    // an error naming the systemctl command that timed out.
    QTest::newRow("status, late") << "status" << true << "enabled";
    QTest::newRow("status, never") << "status" << false << "notFound";
    QTest::newRow("on, late") << "on" << true << "";
    QTest::newRow("on, never") << "on" << false
                               << "systemctl --user enable " + unit + " did not finish in time";
    QTest::newRow("off, late") << "off" << true << "";
    QTest::newRow("off, never") << "off" << false
                                << "systemctl --user disable " + unit + " did not finish in time";
}

// A user manager that answers late or never holds nothing up: the event loop goes on, a late
// answer is taken, and one that never comes ends in the time-out's error.
void LoginAgentUnitTest::systemctlIsNotWaitedFor()
{
    QFETCH(QString, operation);
    QFETCH(bool, answers);
    // A systemctl that ran out of time is ended and let go of once it has ended, not while it
    // still runs.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    LoginAgentUnit::Options options;
    options.systemctl = systemctl.path();
    options.unitFolder = systemctl.unitFolder();
    // Long enough for a late answer on a busy machine; never waited out by a late one.
    options.commandTimeout = answers ? 60s : 500ms;
    const LoginAgentUnit unit(options);
    // Turning off needs the unit on first; that enable is recorded, which is why the off rows
    // expect two calls below.
    if (operation == QLatin1String("off"))
        QVERIFY(turned(unit, true).isEmpty());
    systemctl.hold();

    QObject context;
    std::optional<QString> result;
    if (operation == QLatin1String("status")) {
        // Any status other than enabled is reported as "notFound", which matches the rows'
        // expected text.
        unit.readStatus(&context, [&result](LoginAgentUnit::Status status) {
            result = status == LoginAgentUnit::Status::enabled ? QStringLiteral("enabled")
                                                               : QStringLiteral("notFound");
        });
    } else {
        unit.setRegistered(operation == QLatin1String("on"), &context,
                           [&result](const QString &error) { result = error; });
    }
    if (answers) {
        // Asked and waiting: the loop goes round meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(systemctl.calls().size() == (operation == "off" ? 2 : 1),
                                 unitAnswerLimitMs);
        QVERIFY(!result.has_value());
        systemctl.release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), unitAnswerLimitMs);
    QTEST(*result, "expected");
    // Once the result is in, no QProcess is left under the context, so a timed-out systemctl is
    // deleted after it ends.
    QTRY_VERIFY_WITH_TIMEOUT(context.findChildren<QProcess *>().isEmpty(), unitAnswerLimitMs);
    systemctl.release();
}

QUORVEL_GUILESS_TEST_MAIN(LoginAgentUnitTest)
#include "LoginAgentUnitTest.moc"
