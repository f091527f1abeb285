/*
 * Fakes systemctl with a shell script in a private temporary folder, steered through files there.
 * The setters write "state", "agent", "fail-start" and "hold", which the script reads on each call
 * while appending its arguments to "calls". calls() reads that log back. On start the script runs
 * the agent in a new session and saves its pid, which the destructor uses to kill the agent's
 * whole process group.
 */
#include "StandInSystemctl.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace Quorvel::AppTest {

namespace {

// shift drops the first argument before logging. is-enabled exits 1 when "state" is missing or
// empty, otherwise prints it and succeeds only for "enabled".
const char script[] = R"(#!/bin/sh
dir=$(dirname "$0")
shift
echo "$*" >> "$dir/calls"
while [ -e "$dir/hold" ]; do sleep 0.02; done
case "$1" in
is-enabled)
    [ -s "$dir/state" ] || { echo "Failed to get unit file state for $2" >&2; exit 1; }
    state=$(cat "$dir/state")
    echo "$state"
    [ "$state" = enabled ]
    ;;
start)
    if [ -e "$dir/fail-start" ]; then
        echo "Job for $2 failed." >&2
        exit 1
    fi
    if [ -s "$dir/agent" ]; then
        setsid sh "$dir/agent" >/dev/null 2>&1 < /dev/null &
        echo $! > "$dir/agent.pid"
    fi
    ;;
esac
exit 0
)";

} // namespace

StandInSystemctl::StandInSystemctl()
{
    write(QStringLiteral("systemctl"), script);
    // Owner-only read, write and execute, so it can be run as a program.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

StandInSystemctl::~StandInSystemctl()
{
    QFile pidFile(m_folder.filePath(QStringLiteral("agent.pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        // setsid made the agent the leader of its own group.
        const pid_t group = pid_t(pidFile.readAll().trimmed().toLongLong());
        // A missing or unreadable pid parses as 0, and kill(0) would signal the test's own group.
        if (group > 0)
            ::kill(-group, SIGKILL);
    }
}

void StandInSystemctl::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_folder.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void StandInSystemctl::setState(const QString &state)
{
    write(QStringLiteral("state"), state.toUtf8());
}

void StandInSystemctl::setAgent(const QString &command)
{
    // exec makes the command replace the shell, so it runs as the process whose pid the script
    // records.
    write(QStringLiteral("agent"), ("exec " + command + "\n").toUtf8());
}

void StandInSystemctl::failStart()
{
    write(QStringLiteral("fail-start"), "1");
}

void StandInSystemctl::hold()
{
    write(QStringLiteral("hold"), "1");
}

void StandInSystemctl::release()
{
    // The script polls for "hold" every 0.02 s, so waiting calls continue soon after.
    QFile::remove(m_folder.filePath(QStringLiteral("hold")));
}

QStringList StandInSystemctl::calls() const
{
    QFile file(m_folder.filePath(QStringLiteral("calls")));
    // No "calls" file means the script never ran.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One line per call; SkipEmptyParts drops the trailing empty entry and calls that had no
    // further arguments.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace Quorvel::AppTest
