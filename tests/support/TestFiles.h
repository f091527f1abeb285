#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

// Files a test places and reads back. They are written plainly, not through Platform/Files: what a
// test places stands for what a user, another program or an earlier run left on disk.
namespace Quorvel::TestFiles {

// The bytes at path; none where it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

} // namespace Quorvel::TestFiles
