/*
 * Runs deck actions and status checks on the desktop. An action either is handled in the host
 * (opening an application from its desktop entry, quitting one, or handing app controls to
 * AppControls) or becomes a ProcessCommand that runProcess starts as a ProcessRun and awaits
 * through ProcessRunAwaiter. Status checks use the same paths: whether a process runs, a shell
 * command's exit code or output, or an app control's state. The AppControls pointer may be null,
 * and every use of it checks first.
 */
#include "QuorvelHostKit/Execution/SystemExecutor.h"

#include "QuorvelHostKit/Execution/AppControls.h"
#include "QuorvelHostKit/Execution/ChildEnvironment.h"
#include "QuorvelHostKit/Execution/ProcessCommand.h"
#include "QuorvelHostKit/Execution/ProcessRun.h"
#include "QuorvelHostKit/Execution/ShortcutList.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include "QuorvelCore/Model/QuitAppScript.h"

#include "Platform/Desktop/DesktopEntries.h"
#include "Platform/Desktop/ProcessTable.h"
#include "Platform/Desktop/RunningApplications.h"
#include "Platform/Text/OutsideText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <coroutine>
#include <optional>

namespace Quorvel {

namespace {

// Shared by run and status, so an action and a check on an app control fail with the same words
// when no AppControls was given.
const QString appControlsMissing = QStringLiteral("Controlling apps isn't available here");

// Suspends a coroutine until a process run delivers its outcome, which it always does later,
// from the event loop.
class ProcessRunAwaiter {
public:
    // The run is started only in await_suspend, never in the constructor.
    explicit ProcessRunAwaiter(ProcessRun *run) : m_run(run) {}

    // Never ready, so every co_await suspends first and only then starts the run.
    bool await_ready() const noexcept { return false; }
    // The callback stores the outcome before it resumes the waiter, so await_resume always finds
    // m_outcome filled.
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_run->start([this, waiter](ExecutionOutcome outcome) {
            m_outcome = std::move(outcome);
            waiter.resume();
        });
    }
    // Moves the outcome out; it is read once per await.
    ExecutionOutcome await_resume() { return std::move(*m_outcome); }

private:
    ProcessRun *m_run;
    // Empty until the run's callback fires.
    std::optional<ExecutionOutcome> m_outcome;
};

// The message ends in a newline, as the other failure texts here do.
ExecutionResult unknownApplication(const QString &name)
{
    return ExecutionResult::failure(
        QStringLiteral("Unable to find application named '%1'\n").arg(name));
}

// For example "editor.desktop" gives "editor"; an id without the suffix comes back unchanged.
QString withoutDesktopSuffix(const QString &id)
{
    static const QString suffix = QStringLiteral(".desktop");
    return id.endsWith(suffix) ? id.chopped(suffix.size()) : id;
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString programFileName(const QString &program)
{
    return QFileInfo(program).fileName();
}

// The installed applications that a name can mean: by Name, by id (with or without ".desktop")
// or by the file name of the program it runs, all ignoring case. An empty name means none: an
// entry without TryExec must not be taken for it.
QList<DesktopEntry> entriesCalled(const QString &name)
{
    QList<DesktopEntry> entries;
    if (name.isEmpty())
        return entries;
    for (const DesktopEntry &entry : DesktopEntries::installed()) {
        // Five ways to match: Name, id, id without ".desktop", the program's file name and
        // TryExec's file name. Every matching entry is kept, not only the first.
        if (sameIgnoringCase(entry.name, name) || sameIgnoringCase(entry.id, name) ||
            sameIgnoringCase(withoutDesktopSuffix(entry.id), name) ||
            sameIgnoringCase(programFileName(entry.program), name) ||
            sameIgnoringCase(programFileName(entry.tryExecutable), name))
            entries.append(entry);
    }
    return entries;
}

// The process ids pgrep printed, one per line, of this user's processes only: a quit must never
// reach another user's programs, even when the host runs with the rights to.
QList<qint64> ownProcessIds(const QString &pgrepOutput)
{
    QList<qint64> ids;
    // Empty lines, including the one after a trailing newline, are skipped.
    for (const QString &line : pgrepOutput.split(u'\n', Qt::SkipEmptyParts)) {
        bool isNumber = false;
        // Lines that are not numbers after trimming are dropped, as are ids of other users'
        // processes.
        const qint64 pid = line.trimmed().toLongLong(&isNumber);
        if (isNumber && ProcessTable::isOwnProcess(pid))
            ids.append(pid);
    }
    return ids;
}

} // namespace

// appControls may be null; run and status then answer with appControlsMissing.
SystemExecutor::SystemExecutor(AppControls *appControls, QObject *parent)
    : QObject(parent), m_appControls(appControls)
{}

QCoro::Task<ExecutionOutcome> SystemExecutor::run(Action action)
{
    switch (action.type) {
    case Action::Kind::app:
        // Opening an application is synchronous and never starts a process here.
        co_return launchApplication(action.target);
    case Action::Kind::appControl:
        if (!m_appControls)
            co_return ExecutionResult::failure(appControlsMissing);
        co_return co_await m_appControls->run(action);
    case Action::Kind::applescript:
        // A script that only quits an app is done in the host, without osascript.
        if (const std::optional<QString> name = quittingAppName(action.target))
            co_return co_await quitApplication(*name);
        // Checked before the command is built, so a missing osascript is told as a launch failure
        // with its own text.
        if (!QFileInfo(m_tools.osascript).isExecutable())
            co_return ExecutionError::launchFailed(appleScriptMissingText());
        break;
    case Action::Kind::shortcut:
    case Action::Kind::shell:
    case Action::Kind::script:
        break;
    }
    // Only shortcut, shell, script and an AppleScript that is not a quit reach this line.
    const ProcessCommand command = *ProcessCommand::forAction(action, m_tools);
    co_return co_await runProcess(command.program, command.arguments, command.timeout);
}

QCoro::Task<QStringList> SystemExecutor::listShortcuts()
{
    const ProcessCommand command = ProcessCommand::forShortcutList(m_tools);
    const ExecutionOutcome outcome =
        co_await runProcess(command.program, command.arguments, command.timeout);
    const auto *result = std::get_if<ExecutionResult>(&outcome);
    // A failed run and a run with a non-zero exit both give an empty list, the same as having no
    // shortcuts.
    if (!result || !result->ok())
        co_return QStringList();
    co_return parseShortcutList(result->standardOutput);
}

QCoro::Task<StatusOutcome> SystemExecutor::status(StatusCheck check, QObject *owner)
{
    switch (check.type) {
    case StatusCheck::Kind::processRunning: {
        const bool running = co_await isRunning(check.target, owner);
        // The text is only "running" or "stopped"; the state carries the answer.
        co_return StatusOutcome{running,
                                running ? QStringLiteral("running") : QStringLiteral("stopped")};
    }
    case StatusCheck::Kind::shellExitCode:
    case StatusCheck::Kind::shellOutput: {
        // Both kinds run the same shell command and differ only in how its result is read.
        const bool readsExitCode = check.type == StatusCheck::Kind::shellExitCode;
        const ProcessCommand command = ProcessCommand::forShellCheck(check.target, m_tools);
        const ExecutionOutcome outcome =
            co_await runProcess(command.program, command.arguments, command.timeout, owner);
        // An error outcome leaves the state unknown and gives the error's description as the text.
        if (const auto *error = std::get_if<ExecutionError>(&outcome))
            co_return StatusOutcome{std::nullopt, error->description()};
        const auto &result = std::get<ExecutionResult>(outcome);
        // Output checks never set a state, only the result's summary.
        if (!readsExitCode)
            co_return StatusOutcome{std::nullopt, result.summary()};
        const QString output = result.standardOutput.trimmed();
        // Exit-code checks take the state from ok() and the text from trimmed output; for example,
        // "  up\n" gives "up", and blank output gives no text.
        co_return StatusOutcome{result.ok(),
                                output.isEmpty() ? std::nullopt : std::optional(output)};
    }
    case StatusCheck::Kind::appControl:
        if (!m_appControls)
            co_return StatusOutcome{std::nullopt, appControlsMissing};
        co_return m_appControls->status(check.target, check.control);
    }
    // Reached only by a kind that the switch does not list.
    co_return StatusOutcome{};
}

QCoro::Task<bool> SystemExecutor::isRunning(QString name, QObject *owner)
{
    // A running application whose desktop entry matches the name settles the question without
    // starting a process; otherwise the lookup command decides, and an error outcome counts as not
    // running.
    if (!RunningApplications::list(entriesCalled(name)).isEmpty())
        co_return true;
    const ProcessCommand command = ProcessCommand::forProcessLookup(name, m_tools);
    const ExecutionOutcome outcome =
        co_await runProcess(command.program, command.arguments, command.timeout, owner);
    const auto *result = std::get_if<ExecutionResult>(&outcome);
    co_return result && result->ok();
}

QCoro::Task<ExecutionOutcome> SystemExecutor::quitApplication(QString name)
{
    qCDebug(lcSystemExecutor, "quit %s", qUtf8Printable(OutsideText::forLog(name)));
    const std::optional<DesktopEntry> entry = DesktopEntries::find(name);
    if (!entry)
        co_return unknownApplication(name);

    // Process ids come from two sources, the running applications of the entry and the lookup
    // command's output, and duplicates are dropped.
    QList<qint64> ids = RunningApplications::processIds(*entry);
    const ProcessCommand lookup = ProcessCommand::forProcessLookup(name, m_tools);
    const ExecutionOutcome found =
        co_await runProcess(lookup.program, lookup.arguments, lookup.timeout);
    if (const auto *result = std::get_if<ExecutionResult>(&found); result && result->ok()) {
        for (const qint64 pid : ownProcessIds(result->standardOutput)) {
            if (!ids.contains(pid))
                ids.append(pid);
        }
    }
    // The host never signals itself, even when its own process matches the name.
    ids.removeAll(QCoreApplication::applicationPid());

    int signalled = 0;
    QString refusal;
    // Only the ids that ProcessTable::outermost returns are signalled. If several refusals come,
    // refusal keeps the last one.
    for (const qint64 pid : ProcessTable::outermost(ids)) {
        QString error;
        if (ProcessTable::terminate(pid, &error))
            ++signalled;
        else if (!error.isEmpty())
            refusal = error;
    }
    // Nothing left to signal means the application is not running, which is what was asked.
    if (signalled == 0 && !refusal.isEmpty())
        co_return ExecutionResult::failure(
            QStringLiteral("Couldn't quit %1: %2\n").arg(entry->name, refusal));
    co_return ExecutionResult{};
}

// owner is handed to the ProcessRun, which status checks use to tie a run to the poller that asked
// for it.
QCoro::Task<ExecutionOutcome> SystemExecutor::runProcess(QString program, QStringList arguments,
                                                         double timeout, QObject *owner)
{
    qCDebug(lcSystemExecutor, "run %s %s", qUtf8Printable(OutsideText::forLog(program)),
            qUtf8Printable(OutsideText::forLog(arguments.join(u' '))));
    co_return co_await ProcessRunAwaiter(
        new ProcessRun(program, arguments, timeout, m_timings, owner));
}

ExecutionResult SystemExecutor::launchApplication(const QString &name) const
{
    qCDebug(lcSystemExecutor, "open %s", qUtf8Printable(OutsideText::forLog(name)));
    const auto entry = DesktopEntries::find(name);
    if (!entry)
        return unknownApplication(name);
    QString error;
    // DesktopEntries::launch receives secretEnvironmentVariable in a list, and on failure its
    // error text goes into the result.
    if (!DesktopEntries::launch(entry->id, {secretEnvironmentVariable}, &error))
        return ExecutionResult::failure(
            QStringLiteral("Couldn't open %1: %2\n").arg(entry->name, error));
    return ExecutionResult{};
}

} // namespace Quorvel
