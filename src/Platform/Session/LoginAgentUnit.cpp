/*
 * Manages a systemd user unit that starts the program at login. It writes the unit text into the
 * user's systemd folder and runs systemctl --user without waiting, to read whether the unit is
 * enabled, enable or disable it, and start it. Every systemctl run goes through systemctlLater,
 * which answers once from the event loop: on the process's end, a failed start or the deadline,
 * and never after the context is gone. start() rewrites the unit and runs daemon-reload before
 * starting whenever the file on disk differs from the text for the current executable.
 */
#include "Platform/Session/LoginAgentUnit.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Session/SessionLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace Quorvel {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

LoginAgentUnit::LoginAgentUnit() : LoginAgentUnit(Options()) {}

LoginAgentUnit::LoginAgentUnit(Options options) : m_options(std::move(options)) {}

QString LoginAgentUnit::unitPath() const
{
    // An empty unitFolder option means systemd/user under the user's configuration folder.
    QString folder = m_options.unitFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/systemd/user");
    }
    return folder + u'/' + QString::fromLatin1(unitName);
}

QString LoginAgentUnit::executable() const
{
    // An empty option means this process's own binary.
    return m_options.executable.isEmpty() ? QCoreApplication::applicationFilePath()
                                          : m_options.executable;
}

QString LoginAgentUnit::quotedExecPath(const QString &path)
{
    QString escaped = path;
    // Backslashes go first, so the ones added for quotes are not doubled again. % and $ are
    // doubled because systemd expands specifiers and variables in ExecStart: /opt/a%b$c becomes
    // "/opt/a%%b$$c".
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    escaped.replace(u'%', QStringLiteral("%%"));
    escaped.replace(u'$', QStringLiteral("$$"));
    return u'"' + escaped + u'"';
}

QString LoginAgentUnit::conditionPath(const QString &path)
{
    QString escaped = path;
    // Only % is doubled; the path goes into the condition without quotes.
    escaped.replace(u'%', QStringLiteral("%%"));
    return escaped;
}

// %1 is the quoted command, %2=%3 marks the started process as the agent, and %4 is the unquoted
// executable path for the condition.
QString LoginAgentUnit::unitText() const
{
    // The unit outlives the program when its package is removed or its build folder deleted:
    // without the program it is skipped at login, where it would fail and be restarted to fail.
    return QStringLiteral("[Unit]\n"
                          "Description=Quorvel\n"
                          "PartOf=graphical-session.target\n"
                          "After=graphical-session.target\n"
                          "ConditionFileIsExecutable=%4\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=%1\n"
                          "Environment=%2=%3\n"
                          "Restart=on-failure\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=graphical-session.target\n")
        .arg(quotedExecPath(executable()), QString::fromLatin1(agentVariable),
             QString::fromLatin1(label), conditionPath(executable()));
}

bool LoginAgentUnit::unitMatchesExecutable() const
{
    // The unit is a few hundred bytes; one far larger is not the program's.
    const FileRead file = FileRead::read(unitPath(), 64 * 1024);
    // Any difference, from a moved program to a hand edit, counts as out of date; so does a
    // missing or unreadable file.
    return file.bytes && QString::fromUtf8(*file.bytes) == unitText();
}

bool LoginAgentUnit::isRunningAsAgent()
{
    // Either the current variable or the earlier one marks the agent, but only when it holds label
    // exactly.
    for (const char *variable : {agentVariable, earlierAgentVariable}) {
        if (qEnvironmentVariableIsSet(variable) &&
            qEnvironmentVariable(variable) == QLatin1String(label))
            return true;
    }
    return false;
}

QString LoginAgentUnit::startFailure(const QString &program, const QString &reason)
{
    return QStringLiteral("%1 could not be started: %2").arg(program, reason);
}

QString LoginAgentUnit::timeoutFailure(const QStringList &arguments)
{
    return QStringLiteral("systemctl --user %1 did not finish in time").arg(arguments.join(u' '));
}

LoginAgentUnit::Result LoginAgentUnit::resultOf(QProcess &process, const QStringList &arguments)
{
    Result result;
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // A crash counts as failure whatever exit code is reported.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // systemctl failing silently still gets a message, for example "systemctl --user enable x
    // failed with status 1".
    if (!result.ok && result.error.isEmpty()) {
        result.error = QStringLiteral("systemctl --user %1 failed with status %2")
                           .arg(arguments.join(u' '))
                           .arg(process.exitCode());
    }
    return result;
}

void LoginAgentUnit::systemctlLater(const QStringList &arguments, QObject *context,
                                    std::function<void(Result)> done) const
{
    // The process belongs to the context: a caller that goes takes its systemctl with it.
    auto *process = new QProcess(context);
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // Answered once, by whichever comes first: the end, a failed start or the deadline. A process
    // still running as its context goes is ended then (below): that end tells nobody.
    auto pending = std::make_shared<std::function<void(Result)>>(std::move(done));
    const auto answer = [process, pending,
                         guard = QPointer<QObject>(context)](const Result &result) {
        // A context already gone gets no answer, even though its process may still end.
        if (!*pending || !guard)
            return;
        const std::function<void(Result)> reply = std::exchange(*pending, {});
        // Drops the process's own signal connections before the kill, so the finished it sends
        // next reaches only the deleteLater connected below.
        process->disconnect();
        // One that is still running goes once it has ended: deleted before, Qt would warn that it
        // was destroyed while running.
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        }
        reply(result);
    };
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [program = m_options.systemctl, process, answer](QProcess::ProcessError error) {
            // Only a failed start answers here: after a crash or other error the process still
            // sends finished, which answers with its result.
            if (error == QProcess::FailedToStart)
                answer(Result{false, {}, startFailure(program, process->errorString())});
        });
    QObject::connect(process, &QProcess::finished, process,
                     [process, arguments, answer] { answer(resultOf(*process, arguments)); });
    // The deadline is a child of the process, so it goes with it and can't fire for a process
    // already answered.
    QObject::connect(deadline, &QTimer::timeout, process, [arguments, answer] {
        answer(Result{false, {}, timeoutFailure(arguments)});
    });
    // Killed and reaped before the context's children go: left to its destructor, Qt warns of a
    // process destroyed while running.
    QObject::connect(context, &QObject::destroyed, process, [process] {
        if (process->state() == QProcess::NotRunning)
            return;
        process->disconnect();
        process->kill();
        process->waitForFinished();
    });
    deadline->start(m_options.commandTimeout);
    process->start(m_options.systemctl, QStringList{QStringLiteral("--user")} + arguments);
}

LoginAgentUnit::Status LoginAgentUnit::statusFrom(const Result &result)
{
    // "enabled-runtime" is enabled until the next boot only, which does not start at login.
    if (result.output == QLatin1String("enabled"))
        return Status::enabled;
    if (result.output.isEmpty()) {
        qCDebug(lcLoginItem) << "No start-at-login unit:" << result.error;
        return Status::notFound;
    }
    return Status::notRegistered;
}

QStringList LoginAgentUnit::statusArguments()
{
    return {QStringLiteral("is-enabled"), QString::fromLatin1(unitName)};
}

void LoginAgentUnit::readStatus(QObject *context, std::function<void(Status)> done) const
{
    systemctlLater(statusArguments(), context,
                   [done = std::move(done)](const Result &result) { done(statusFrom(result)); });
}

bool LoginAgentUnit::writeUnit(QString *error) const
{
    const QString path = unitPath();
    if (const int failure = PrivateFile::makeFolder(QFileInfo(path).path())) {
        setError(error, QStringLiteral("Could not make the folder of %1: %2")
                            .arg(path, PrivateFile::errorText(failure)));
        return false;
    }
    if (const int failure = PrivateFile::replace(path, unitText().toUtf8())) {
        setError(
            error,
            QStringLiteral("Could not write %1: %2").arg(path, PrivateFile::errorText(failure)));
        return false;
    }
    return true;
}

void LoginAgentUnit::setRegistered(bool on, QObject *context,
                                   std::function<void(QString)> done) const
{
    // Moves done into the timer's handler; each path below calls it at most once.
    const auto answerLater = [context, &done](const QString &error) {
        QTimer::singleShot(0, context, [error, done = std::move(done)] { done(error); });
    };
    QString error;
    // Enabling writes the unit first. Disabling a unit with no file answers at once and never runs
    // systemctl.
    if (on && !writeUnit(&error)) {
        answerLater(error);
        return;
    }
    if (!on && !QFileInfo::exists(unitPath())) {
        answerLater(QStringLiteral("Quorvel is not set to start at login"));
        return;
    }
    // `enable` also makes a running user manager reload its units.
    const QString command = on ? QStringLiteral("enable") : QStringLiteral("disable");
    systemctlLater({command, QString::fromLatin1(unitName)}, context,
                   [path = unitPath(), on, done = std::move(done)](const Result &result) {
                       if (!result.ok)
                           done(result.error);
                       else if (!on && !QFile::remove(path))
                           done(QStringLiteral("Could not remove %1").arg(path));
                       else
                           done({});
                   });
}

void LoginAgentUnit::start(QObject *context, std::function<void(QString)> done) const
{
    // Uses this only while the call runs: systemctlLater copies what it needs before returning.
    auto startUnit = [this, context](std::function<void(QString)> answer) {
        systemctlLater({QStringLiteral("start"), QString::fromLatin1(unitName)}, context,
                       [answer = std::move(answer)](const Result &result) {
                           answer(result.ok ? QString() : result.error);
                       });
    };
    // A matching unit is started straight away. Otherwise it is rewritten and reloaded, and
    // start() runs again, this time finding the unit matching.
    if (unitMatchesExecutable()) {
        startUnit(std::move(done));
        return;
    }
    qCInfo(lcLoginItem) << "The start-at-login unit is out of date; it now starts" << executable();
    QString error;
    if (!writeUnit(&error)) {
        // Answered from the event loop even on failure, as every systemctl answer is.
        QTimer::singleShot(0, context, [error, done = std::move(done)] { done(error); });
        return;
    }
    // The unit is started only once systemd read it again. The options are copied: the unit
    // object may be gone by then, the context not.
    systemctlLater({QStringLiteral("daemon-reload")}, context,
                   [unit = *this, context, done = std::move(done)](const Result &reload) mutable {
                       if (!reload.ok)
                           done(reload.error);
                       else
                           unit.start(context, std::move(done));
                   });
}

} // namespace Quorvel
