#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Quorvel {

// The whole file, or the errno of the failure, so that a missing file can be told apart from one
// that exists but cannot be read.
struct FileRead {
    std::optional<QByteArray> bytes;
    int error = 0;
    // With EFBIG: the file's size as the system gave it before any read, or none when the file
    // grew past the limit while it was read (a file that tells no size, or one still written).
    std::optional<qint64> size;

    // Reads the file at `path`. A file longer than `largestBytes` (when given) is refused with
    // EFBIG: by the size it has when opened, before any byte is read, or once that many bytes
    // have been passed, so that a stray huge file is never read whole.
    static FileRead read(const QString &path, std::optional<qsizetype> largestBytes = std::nullopt);
};

} // namespace Quorvel
