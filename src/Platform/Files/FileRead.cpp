#include "Platform/Files/FileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// Read in pieces of this size; the files read here are small and usually fit in one.
constexpr qsizetype readChunkBytes = 64 * 1024;

} // namespace

FileRead FileRead::read(const QString &path, std::optional<qsizetype> largestBytes)
{
    // A named pipe at the path would hold the caller until someone writes to it; without a
    // writer it reads as empty, and a regular file reads the same either way.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {std::nullopt, errno, std::nullopt};
    }
    // Reading a file of hundreds of megabytes held the event loop for a minute and more; its size
    // alone is enough to turn it away.
    struct stat status {};
    if (largestBytes && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > *largestBytes) {
        ::close(fd);
        return {std::nullopt, EFBIG, qint64(status.st_size)};
    }
    QByteArray bytes;
    QByteArray chunk(readChunkBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            return {std::nullopt, error, std::nullopt};
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk.constData(), count);
        if (largestBytes && bytes.size() > *largestBytes) {
            ::close(fd);
            return {std::nullopt, EFBIG, std::nullopt};
        }
    }
    ::close(fd);
    return {bytes, 0, std::nullopt};
}

} // namespace Quorvel
