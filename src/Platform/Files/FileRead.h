#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <optional>

namespace Quorvel {

// The one way the program reads a file: the whole file up to a limit each caller names, and only a
// regular file. Anything else at the path (a folder, a named pipe, a device, a socket, also
// reached through a symbolic link) is refused before it is opened, with what it is: a pipe would
// hold the caller until someone writes to it, and a device such as /dev/zero never ends. A file
// longer than the limit is refused by the size it has when opened, before a byte is read, or as
// soon as more than the limit has been read (a file still growing). The caller is held only for
// the file work of at most the limit's bytes. Tells a missing file from one that is there but
// can't be read, and a failure that lasts until someone changes the file from one that may pass.
struct FileRead {
    // What stands at the path when it is not a regular file.
    enum class Kind { file, folder, pipe, device, socket, other };

    // The file's bytes; none when it could not be read.
    std::optional<QByteArray> bytes;
    // The errno of the failure: ENOENT when nothing is there, EFBIG for a file over the limit,
    // EINVAL (EISDIR for a folder) for anything that is not a regular file.
    int error = 0;
    // With EFBIG: the file's size as the system gave it before any read, or none when the file
    // grew past the limit while it was read.
    std::optional<qint64> size;
    // What is at the path when it is not a regular file.
    Kind kind = Kind::file;
    // The limit the read was given.
    qsizetype largestBytes = 0;

    bool missing() const { return !bytes && error == ENOENT; }
    bool tooLarge() const { return !bytes && error == EFBIG; }
    bool notAFile() const { return kind != Kind::file; }
    // Whether the file can't be read as it stands until someone changes it (not a file, over
    // the limit, no permission to read it, a loop of links), as against a failure that may pass
    // (an I/O error, no descriptors left) or a missing file.
    bool lasts() const;
    // Why the file could not be read, in words for a log line or a person: "a named pipe, not a
    // file", "larger than 65536 bytes (2147483648 bytes)", "Permission denied". Empty when it was
    // read.
    QString problem() const;

    // Reads the regular file at `path` whole, when it holds at most largestBytes.
    static FileRead read(const QString &path, qsizetype largestBytes);
    // Reads at most the first `count` bytes of the regular file at `path` (a script's first
    // line); a longer file is no failure here.
    static FileRead start(const QString &path, qsizetype count);
};

} // namespace Quorvel
