#include "Platform/Desktop/ProcessTable.h"
#include "Platform/Files/FileRead.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel::ProcessTable {

namespace {

const QString procRoot = QStringLiteral("/proc/");
// Far more than a process's files here hold: a command line is at most a few megabytes.
constexpr qsizetype processFileBytes = 16 * 1024 * 1024;

// The kernel marks the executable link of a replaced or removed file with this suffix.
const QString deletedSuffix = QStringLiteral(" (deleted)");

// Flatpak describes the application of a sandbox in this file at the sandbox's root.
const QString flatpakInfo = QStringLiteral("root/.flatpak-info");
const QByteArray applicationNameKey = QByteArrayLiteral("name=");

QString linkTarget(const QString &link)
{
    std::array<char, PATH_MAX> buffer{};
    const QByteArray name = QFile::encodeName(link);
    const ssize_t length = ::readlink(name.constData(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return QString();
    return QFile::decodeName(QByteArray(buffer.data(), length));
}

QString executableOf(const QString &procDir)
{
    QString path = linkTarget(procDir + QStringLiteral("exe"));
    if (path.endsWith(deletedSuffix))
        path.chop(deletedSuffix.size());
    return path;
}

QStringList argumentsOf(const QString &procDir)
{
    const FileRead cmdline = FileRead::read(procDir + QStringLiteral("cmdline"), processFileBytes);
    if (!cmdline.bytes)
        return {};
    QByteArray bytes = *cmdline.bytes;
    // The words are separated, and the last one ended, by NUL bytes.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    if (bytes.isEmpty())
        return arguments;
    for (const QByteArray &word : bytes.split('\0'))
        arguments.append(QFile::decodeName(word));
    return arguments;
}

// The "name" of the "[Application]" group of a Flatpak sandbox's info file.
QString flatpakIdOf(const QString &procDir)
{
    const FileRead file = FileRead::read(procDir + flatpakInfo, processFileBytes);
    if (!file.bytes)
        return QString();
    bool inApplication = false;
    for (const QByteArray &full : file.bytes->split('\n')) {
        const QByteArray line = full.trimmed();
        if (line.startsWith('['))
            inApplication = line == "[Application]";
        else if (inApplication && line.startsWith(applicationNameKey))
            return QString::fromUtf8(line.mid(applicationNameKey.size()));
    }
    return QString();
}

bool ownedByThisUser(const QString &procDir)
{
    struct stat info {};
    return ::stat(QFile::encodeName(procDir).constData(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace

ProcessInfo read(qint64 pid, const QString &root)
{
    const QString procDir = root + QString::number(pid) + u'/';
    ProcessInfo process;
    process.pid = pid;
    process.executablePath = executableOf(procDir);
    process.arguments = argumentsOf(procDir);
    process.workingFolder = linkTarget(procDir + QStringLiteral("cwd"));
    process.flatpakId = flatpakIdOf(procDir);
    return process;
}

QList<ProcessInfo> ownProcesses()
{
    QList<ProcessInfo> processes;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return processes;
    while (const dirent *item = ::readdir(proc)) {
        bool isNumber = false;
        const qint64 pid = QByteArray(item->d_name).toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString procDir = procRoot + QString::number(pid) + u'/';
        if (!ownedByThisUser(procDir))
            continue;
        const ProcessInfo process = read(pid, procRoot);
        if (!process.executablePath.isEmpty() || !process.arguments.isEmpty())
            processes.append(process);
    }
    ::closedir(proc);
    std::sort(processes.begin(), processes.end(),
              [](const ProcessInfo &a, const ProcessInfo &b) { return a.pid < b.pid; });
    return processes;
}

namespace {

// The fields of PROC/PID/stat after the process's name, the state first: the name (the second
// field, in parentheses) may hold spaces and parentheses itself, so the fields are read after its
// end. Empty when the table has no answer.
QList<QByteArray> statFieldsAfterName(qint64 pid, const QString &root)
{
    const FileRead stat =
        FileRead::read(root + QString::number(pid) + QStringLiteral("/stat"), processFileBytes);
    if (!stat.bytes)
        return {};
    const QByteArray &line = *stat.bytes;
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    return line.mid(nameEnd + 1).simplified().split(' ');
}

// Where the stat file's fourth field (the parent's id) and its twenty-second (the start time)
// are among the fields after the name.
constexpr qsizetype parentField = 1;
constexpr qsizetype startField = 19;

} // namespace

qint64 parentOf(qint64 pid, const QString &root)
{
    const QList<QByteArray> fields = statFieldsAfterName(pid, root);
    return fields.size() > parentField ? fields.at(parentField).toLongLong() : 0;
}

quint64 startOf(qint64 pid, const QString &root)
{
    const QList<QByteArray> fields = statFieldsAfterName(pid, root);
    return fields.size() > startField ? fields.at(startField).toULongLong() : 0;
}

bool runSameProgram(qint64 first, qint64 second)
{
    const QString program = executableOf(procRoot + QString::number(first) + u'/');
    return !program.isEmpty() && executableOf(procRoot + QString::number(second) + u'/') == program;
}

bool isOwnProcess(qint64 pid)
{
    return pid > 0 && ownedByThisUser(procRoot + QString::number(pid) + u'/');
}

QList<qint64> outermost(const QList<qint64> &pids)
{
    QList<qint64> outer;
    for (const qint64 pid : pids) {
        if (!pids.contains(parentOf(pid)))
            outer.append(pid);
    }
    return outer;
}

bool terminate(qint64 pid, QString *error)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), SIGTERM) == 0)
        return true;
    const int reason = errno;
    if (error && reason != ESRCH)
        *error = QString::fromLocal8Bit(std::strerror(reason));
    return false;
}

} // namespace Quorvel::ProcessTable
