/*
 * Writes one file through PrivateFile and, when that fails, keeps the path and bytes and tries
 * again on a single-shot timer until a write succeeds or a create finds the file already there.
 * Each new write or create replaces whatever waited, and errors are the int PrivateFile returns, 0
 * for success.
 */
#include "Platform/Files/PendingWrite.h"

#include "Platform/Files/PrivateFile.h"
#include "Platform/PlatformLogging.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace Quorvel {

PendingWrite::PendingWrite(Folder folder, Timings timings, QObject *parent)
    : QObject(parent), m_folder(folder), m_timings(timings)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PendingWrite::retry);
}

int PendingWrite::write(const QString &path, const QByteArray &bytes)
{
    return put(Placement::replace, path, bytes);
}

int PendingWrite::create(const QString &path, const QByteArray &bytes)
{
    return put(Placement::create, path, bytes);
}

int PendingWrite::put(Placement placement, const QString &path, const QByteArray &bytes)
{
    m_placement = placement;
    m_path = path;
    m_bytes = bytes;
    const int error = attempt();
    // Success, or EEXIST on a create, ends it here; only other errors start the retries.
    if (error == 0 || isFinal(error)) {
        cancel();
        return error;
    }
    m_timer.start(m_timings.first);
    return error;
}

void PendingWrite::cancel()
{
    m_timer.stop();
    m_bytes.clear();
}

int PendingWrite::attempt() const
{
    if (m_folder == Folder::make) {
        if (const int error = PrivateFile::makeFolder(QFileInfo(m_path).path())) {
            return error;
        }
    }
    return m_placement == Placement::create ? PrivateFile::create(m_path, m_bytes)
                                            : PrivateFile::replace(m_path, m_bytes);
}

bool PendingWrite::isFinal(int error) const
{
    // Only a create that meets an existing file gives up; every other error is tried again.
    return m_placement == Placement::create && error == EEXIST;
}

void PendingWrite::retry()
{
    const int error = attempt();
    if (error == 0) {
        qCInfo(lcFiles, "Wrote %s, which could not be written before", qUtf8Printable(m_path));
        cancel();
    } else if (isFinal(error)) {
        qCInfo(lcFiles, "Left %s as it is: it appeared before it could be written",
               qUtf8Printable(m_path));
        cancel();
    } else {
        // The wait doubles after each failure, capped at longest: with first at 1 s, 2 s, then 4
        // s, and so on.
        m_timer.start(std::min(m_timer.intervalAsDuration() * 2, m_timings.longest));
    }
    emit retried(error);
}

} // namespace Quorvel
