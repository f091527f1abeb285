#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <optional>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Files a test places and reads back. They are written plainly, not through Platform/Files: what a
// test places stands for what a user, another program or an earlier run left on disk.
namespace Quorvel::TestFiles {

// The bytes at path; none where it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The C++ sources (*.cpp and *.h) under folder and its subfolders, relative to it, sorted: what a
// check over the project's own sources reads.
inline QStringList sourcesUnder(const QString &folder)
{
    const QDir root(folder);
    QStringList sources;
    QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        sources.append(root.relativeFilePath(files.next()));
    sources.sort();
    return sources;
}

// A C++ source's text with its comments blanked line for line, so that a line number found in it
// still points at its line: what a check over the project's own sources searches.
inline QString withoutComments(QString text)
{
    static const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator each = comments.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (each.hasNext())
        matches.append(each.next());
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString blank = QString(match->captured().count(u'\n'), u'\n');
        text.replace(match->capturedStart(), match->capturedLength(), blank);
    }
    return text;
}

// The code of the source at path under folder, as a check over the project's own sources searches
// it: its text with the comments blanked (withoutComments); none where it cannot be read, which
// the check reports rather than passing over.
inline std::optional<QString> codeOf(const QString &folder, const QString &path)
{
    QFile file(QDir(folder).filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return withoutComments(QString::fromUtf8(file.readAll()));
}

// Puts bytes at path in place of what was there, making its folder first, and for a program to
// run, executable by its owner. False where any step fails, so that a test can check its own
// setup: QVERIFY(writeFile(…)).
inline bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable ||
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Puts bytes at path as most editors save: a finished file renamed over the old one, so that a
// watcher never sees it half written. False where any step fails.
inline bool writeByRename(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// While it lives, file permissions bind this thread as they bind a normal user, also when the test
// runs as root: the capabilities that pass over them (reading and searching anything, writing
// anything) leave the thread's effective set, and come back with the end of its scope. A file
// of mode 000 is then unreadable, as it is to the user who made it.
class PermissionsBind {
public:
    PermissionsBind() { m_bound = change(false); }
    ~PermissionsBind() { change(true); }
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;

    // Whether they bind now (false where the capabilities could not be changed).
    bool bound() const { return m_bound; }

private:
    static bool change(bool effective)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const __u32 passOver = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
        data[0].effective = effective ? data[0].effective | (data[0].permitted & passOver)
                                      : data[0].effective & ~passOver;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    bool m_bound = false;
};

// Puts a file of size bytes at path that takes no room on disk (its bytes are all zero), for
// files too large to write whole. False where any step fails.
inline bool writeSparseFile(const QString &path, qint64 size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// Puts a device at path that reads as /dev/zero does (zero bytes without end), for a test's own
// folder. Tests never link to the system's devices: whatever wrongly writes through a link to
// one (Qt's safe-save files follow links) replaces the device it names, and this one stands for
// nothing else. False where devices can't be made (a normal user).
inline bool makeZeroDevice(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}

// The bytes this process has read so far, through any read call of any thread (the "rchar" of
// /proc/self/io); -1 where it can't be told. What a file that was never read leaves unchanged.
inline qint64 bytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).trimmed().toLongLong();
    }
    return -1;
}

} // namespace Quorvel::TestFiles
