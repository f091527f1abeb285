/*
 * Takes an exclusive, non-blocking flock on a lock file in the data folder and keeps its
 * descriptor open for the lock's life. While the lock is held, a small JSON note beside it names
 * the holder's pid and bus address. lock() makes the folder, turns away anything at the path that
 * is not a regular file or link, then opens and locks. unlock() removes the note and closes the
 * descriptor. Each failed step stores its errno in m_error, which problem() turns into advice for
 * the user.
 */
#include "Platform/Session/HomeLock.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Text/JsonText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

const QString pidKey = QStringLiteral("pid");
const QString busKey = QStringLiteral("bus");

} // namespace

HomeLock::HomeLock(QString folder) : m_folder(std::move(folder)) {}

HomeLock::~HomeLock()
{
    unlock();
}

QString HomeLock::lockPath() const
{
    return m_folder + u'/' + QLatin1String(lockFileName);
}

QString HomeLock::holderPath() const
{
    return m_folder + u'/' + QLatin1String(holderFileName);
}

HomeLock::Outcome HomeLock::lock()
{
    // A second open file of the same path, locked from this process, would conflict with this
    // one's own flock and come back as heldElsewhere.
    if (isHeld())
        return Outcome::held;
    if (const int failure = PrivateFile::makeFolder(m_folder)) {
        m_error = failure;
        return Outcome::unavailable;
    }
    // Only a file is opened: a device at the path could do something of its own when opened.
    struct stat status {};
    // Links pass this check. O_NOFOLLOW below then makes open fail with ELOOP, which problem()
    // words as a symbolic link. A missing path fails lstat here and is created by open.
    if (::lstat(QFile::encodeName(lockPath()).constData(), &status) == 0 &&
        !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        m_error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return Outcome::unavailable;
    }
    // Close-on-exec: a program the copy starts must not keep the lock after the copy has ended.
    // Opened for writing, so that the lock also holds on a network file system, where the kernel
    // takes it as a lock on the whole file.
    const int descriptor = ::open(QFile::encodeName(lockPath()).constData(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        m_error = errno;
        return Outcome::unavailable;
    }
    int locked;
    // Retried only when a signal interrupts the call; LOCK_NB means it never waits for another
    // holder.
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int failure = errno;
        ::close(descriptor);
        // EWOULDBLOCK: another open file of the lock holds it, whether another copy or another
        // HomeLock in this process.
        if (failure == EWOULDBLOCK)
            return Outcome::heldElsewhere;
        m_error = failure;
        return Outcome::unavailable;
    }
    // Closing this descriptor is what drops the lock, so it stays open until unlock().
    m_descriptor = descriptor;
    return Outcome::held;
}

QString HomeLock::problem() const
{
    const QString path = lockPath();
    const QString again = QStringLiteral(", then start Quorvel again.");
    switch (m_error) {
    // No failure recorded, so there is nothing to say.
    case 0:
        return {};
    case EISDIR:
        return QStringLiteral("A folder is at %1, where Quorvel keeps its lock file. Move it "
                              "away")
                   .arg(path) +
               again;
    // Set by open's O_NOFOLLOW when the lock path is a symbolic link.
    case ELOOP:
        return QStringLiteral("A symbolic link is at %1, where Quorvel keeps its lock file. "
                              "Remove it")
                   .arg(path) +
               again;
    // Set by lock() itself when lstat finds a device, socket or pipe at the path.
    case EINVAL:
        return QStringLiteral("Something that is not a file is at %1, where Quorvel keeps its "
                              "lock file. Move it away")
                   .arg(path) +
               again;
    case EACCES:
    case EPERM:
        return QStringLiteral("Quorvel may not open its lock file %1 (%2). Make it yours and "
                              "readable and writable by you, or remove it")
                   .arg(path, PrivateFile::errorText(m_error)) +
               again;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
        // Names the folder rather than the file, since the advice is to move the whole data
        // folder.
        return QStringLiteral("The file system of %1 takes no locks (%2), so Quorvel can't tell "
                              "whether it already runs for this home. Keep Quorvel's data folder "
                              "on a local file system (XDG_DATA_HOME chooses it)")
                   .arg(m_folder, PrivateFile::errorText(m_error)) +
               again;
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("There is no room for Quorvel's lock file %1 (%2). Free some "
                              "space")
                   .arg(path, PrivateFile::errorText(m_error)) +
               again;
    case EROFS:
        return QStringLiteral("Quorvel's data folder %1 is on a file system that can't be "
                              "written. Make it writable")
                   .arg(m_folder) +
               again;
    case ENOTDIR:
        return QStringLiteral("Quorvel's data folder %1 is not a folder. Move what is there "
                              "away")
                   .arg(m_folder) +
               again;
    default:
        return QStringLiteral("Quorvel can't take its lock file %1: %2. Mend or remove what is "
                              "there")
                   .arg(path, PrivateFile::errorText(m_error)) +
               again;
    }
}

void HomeLock::unlock()
{
    if (!isHeld())
        return;
    // Gone before the lock, so that the next holder's note is the only one there.
    PrivateFile::removeFile(holderPath());
    ::close(m_descriptor);
    m_descriptor = -1;
}

int HomeLock::writeHolder(const Holder &holder) const
{
    // The bus key is left out without an address, and readHolder reads an absent key back as an
    // empty address.
    QJsonObject note{{pidKey, holder.pid}};
    if (!holder.busAddress.isEmpty())
        note.insert(busKey, holder.busAddress);
    // Writes the whole note in one replace; 0 on success, else the errno.
    return PrivateFile::replace(holderPath(), QJsonDocument(note).toJson(QJsonDocument::Compact));
}

std::optional<HomeLock::Holder> HomeLock::readHolder() const
{
    // Reads at most largestHolderNote bytes; a missing, unreadable or larger file gives no bytes.
    const FileRead file = FileRead::read(holderPath(), largestHolderNote);
    if (!file.bytes)
        return std::nullopt;
    const QJsonObject note = JsonText::parse(*file.bytes).object();
    const QJsonValue pid = note.value(pidKey);
    const QJsonValue bus = note.value(busKey);
    // For example, {"pid":1234} gives Holder{1234, ""}, while {"pid":0}, {"pid":"1234"} or
    // {"pid":1234,"bus":5} give none.
    if (!pid.isDouble() || pid.toInteger() <= 0 || !(bus.isUndefined() || bus.isString()))
        return std::nullopt;
    return Holder{pid.toInteger(), bus.toString()};
}

} // namespace Quorvel
