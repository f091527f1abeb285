#include "Platform/Files/FileRead.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// Read in pieces of this size; the files read here are small and usually fit in one.
constexpr qsizetype readChunkBytes = 64 * 1024;

FileRead::Kind fileKindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileRead::Kind::file;
    if (S_ISDIR(mode))
        return FileRead::Kind::folder;
    if (S_ISFIFO(mode))
        return FileRead::Kind::pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileRead::Kind::device;
    if (S_ISSOCK(mode))
        return FileRead::Kind::socket;
    return FileRead::Kind::other;
}

FileRead failedRead(int error, qsizetype largestBytes)
{
    FileRead read;
    read.error = error;
    read.largestBytes = largestBytes;
    return read;
}

FileRead refusedRead(FileRead::Kind kind, qsizetype largestBytes)
{
    FileRead read = failedRead(kind == FileRead::Kind::folder ? EISDIR : EINVAL, largestBytes);
    read.kind = kind;
    return read;
}

// Reads what the regular file at path holds, up to limit bytes; with whole, one byte more than
// the limit is a failure (EFBIG), else it ends the read.
FileRead readRegularFile(const QString &path, qsizetype limit, bool whole)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may do something of its own (a modem's
    // line, a tape's rewind), and what is not a file is refused anyway.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return failedRead(errno, limit);
    if (!S_ISREG(status.st_mode))
        return refusedRead(fileKindOf(status.st_mode), limit);
    if (whole && status.st_size > limit) {
        FileRead read = failedRead(EFBIG, limit);
        read.size = qint64(status.st_size);
        return read;
    }
    // Without blocking: a named pipe put in the file's place since the look would hold the
    // caller until someone writes to it.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failedRead(errno, limit);
    // The file opened is the one judged, whatever took the name meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const FileRead::Kind kind = fileKindOf(status.st_mode);
        ::close(fd);
        return refusedRead(kind == FileRead::Kind::file ? FileRead::Kind::other : kind, limit);
    }
    if (whole && status.st_size > limit) {
        ::close(fd);
        FileRead read = failedRead(EFBIG, limit);
        read.size = qint64(status.st_size);
        return read;
    }
    QByteArray bytes;
    bytes.reserve(qMin<qsizetype>(qsizetype(status.st_size), limit) + 1);
    QByteArray chunk(qMin(readChunkBytes, limit + 1), Qt::Uninitialized);
    for (;;) {
        const qsizetype wanted = qMin(chunk.size(), limit + 1 - bytes.size());
        if (wanted <= 0)
            break;
        const ssize_t count = ::read(fd, chunk.data(), size_t(wanted));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            return failedRead(error, limit);
        }
        if (count == 0)
            break;
        bytes.append(chunk.constData(), count);
    }
    ::close(fd);
    if (bytes.size() > limit) {
        if (whole)
            return failedRead(EFBIG, limit);
        bytes.truncate(limit);
    }
    FileRead read;
    read.bytes = std::move(bytes);
    read.largestBytes = limit;
    return read;
}

} // namespace

bool FileRead::lasts() const
{
    if (bytes)
        return false;
    return notAFile() || error == EFBIG || error == EACCES || error == EPERM || error == ELOOP ||
           error == EISDIR || error == ENOTDIR || error == ENAMETOOLONG;
}

QString FileRead::problem() const
{
    if (bytes)
        return {};
    switch (kind) {
    case Kind::file:
        break;
    case Kind::folder:
        return QStringLiteral("a folder, not a file");
    case Kind::pipe:
        return QStringLiteral("a named pipe, not a file");
    case Kind::device:
        return QStringLiteral("a device, not a file");
    case Kind::socket:
        return QStringLiteral("a socket, not a file");
    case Kind::other:
        return QStringLiteral("not a file");
    }
    if (error == EFBIG) {
        const QString larger = QStringLiteral("larger than %1 bytes").arg(largestBytes);
        return size ? larger + QStringLiteral(" (%1 bytes)").arg(*size) : larger;
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

FileRead FileRead::read(const QString &path, qsizetype largestBytes)
{
    return readRegularFile(path, qMax<qsizetype>(0, largestBytes), true);
}

FileRead FileRead::start(const QString &path, qsizetype count)
{
    return readRegularFile(path, qMax<qsizetype>(0, count), false);
}

} // namespace Quorvel
