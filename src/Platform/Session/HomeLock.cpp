#include "Platform/Session/HomeLock.h"

#include "Platform/Files/PrivateFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
    if (isHeld())
        return Outcome::held;
    if (const int failure = PrivateFile::makeFolder(m_folder)) {
        m_error = failure;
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
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int failure = errno;
        ::close(descriptor);
        if (failure == EWOULDBLOCK)
            return Outcome::heldElsewhere;
        m_error = failure;
        return Outcome::unavailable;
    }
    m_descriptor = descriptor;
    return Outcome::held;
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
    QJsonObject note{{pidKey, holder.pid}};
    if (!holder.busAddress.isEmpty())
        note.insert(busKey, holder.busAddress);
    return PrivateFile::replace(holderPath(), QJsonDocument(note).toJson(QJsonDocument::Compact));
}

std::optional<HomeLock::Holder> HomeLock::readHolder() const
{
    QFile file(holderPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(largestHolderNote + 1);
    if (bytes.size() > largestHolderNote)
        return std::nullopt;
    const QJsonObject note = QJsonDocument::fromJson(bytes).object();
    const QJsonValue pid = note.value(pidKey);
    const QJsonValue bus = note.value(busKey);
    if (!pid.isDouble() || pid.toInteger() <= 0 || !(bus.isUndefined() || bus.isString()))
        return std::nullopt;
    return Holder{pid.toInteger(), bus.toString()};
}

} // namespace Quorvel
