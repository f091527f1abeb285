#pragma once

#include "Platform/Files/PendingWrite.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The program's settings file, ~/.config/Quorvel/Quorvel.ini, in the text of Qt's INI format.
// It is read and written through a settings format of its own rather than Qt's INI format: Qt
// 6.4's INI writer buffers the text in its safe-save file, the close that flushes it does not
// count a failure as one of the write, and so a full disk replaced the file with an empty or
// truncated one while every QSettings call reported success. Here the text goes to disk through
// PrivateFile::fill: a failed write leaves the old file as it was, byte for byte, is logged with
// the file's path, and the changes stay pending in the program (PendingSettings keeps the failed
// settings open, so that Qt keeps them) and are written again on a timer until a write succeeds.
// The file is the user's alone (0600), and so is its folder (0700). A file that can't be read as
// it stands (larger than any settings the program writes, without permission to read it, not a
// file, not exactly the text the writer writes back: a comment, a line that is neither a group
// nor a setting, a setting given twice with two values, bytes that are not UTF-8) is never
// written over: opening moves it aside (PrivateFile's moveAside), says so in the log, notes it
// for the settings window (KeptAside) and puts what could be read from it in its place, or
// nothing, so that the settings start from their defaults.
namespace Quorvel::SettingsFile {

// Closes settings: writes what is still pending, and logs a failure that Qt found before any
// byte was written (no room or no permission for its lock file or its new copy of the file).
// Settings whose write failed go to PendingSettings, which writes them once there is room.
class Closer {
public:
    Closer() = default;
    explicit Closer(int failedWritesBefore) : m_failedWritesBefore(failedWritesBefore) {}
    void operator()(QSettings *settings) const;

private:
    int m_failedWritesBefore = 0;
};

using Handle = std::unique_ptr<QSettings, Closer>;

// The largest settings file read. The cached deck of the largest message a host may send takes a
// few megabytes written as settings text, and everything else a few kilobytes; Qt reads the file
// whole and keeps it in memory several times over.
inline constexpr qsizetype largestFileBytes = 16 * 1024 * 1024;

// The format to open any settings file of the program with.
QSettings::Format format();
// The program's settings, with the folder made first (the user's alone), so that Qt never
// makes it with the umask's mode, and a file that can't be read as it stands moved aside. The
// file is read through the bounded reader and checked only when it changed since it was last
// checked.
Handle open();
// The settings another file of the settings format holds (an earlier version's), read through
// the bounded reader; none, with the reason in problem, when it can't be read or is missing.
std::optional<QSettings::SettingsMap> readOther(const QString &path, QString *problem = nullptr);
QString filePath();
QString folderPath();
// At start: makes the folder if needed, and takes the group's and others' permissions away from
// the folder and the file that an earlier version left readable by everyone. 0 or the errno of
// the first failure.
int makePrivate();
// The intervals at which changes that could not be written are tried again (PendingWrite's).
void setRetryTimings(PendingWrite::Timings timings);

} // namespace Quorvel::SettingsFile
