/*
 * Encodes the status and writes it through a pending write to the status file in the token store's
 * folder. It remembers the last failure text, so each new reason is logged once. removeStale
 * deletes the file when it can no longer be rewritten.
 */
#include "QuorvelHostKit/Service/HostStatusWriter.h"

#include "Platform/Files/PrivateFile.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include <cerrno>

namespace Quorvel {

HostStatusWriter::HostStatusWriter(PendingWrite::Timings retry)
    : m_file(PendingWrite::Folder::mustExist, retry)
{
    // A retry that succeeds (error 0) forgets the last reason, so a later failure with the same
    // text is logged again.
    QObject::connect(&m_file, &PendingWrite::retried, &m_file, [this](int error) {
        if (error == 0) {
            m_lastError.clear();
        }
    });
}

QString HostStatusWriter::filePath()
{
    return HostTokenStore::folderPath() + QLatin1Char('/') +
           QLatin1String(HostStatusFile::fileName);
}

bool HostStatusWriter::write(const HostStatusFile &status)
{
    const QString path = filePath();
    QString error;
    if (const std::optional<QByteArray> bytes = status.encoded(&error)) {
        // A nonzero return is the write's error number, turned into text for the log and the
        // result.
        if (const int failure = m_file.write(path, *bytes)) {
            error = PrivateFile::errorText(failure);
        }
    } else {
        // What waits from an earlier write no longer tells the host's state.
        m_file.cancel();
    }
    if (error.isEmpty()) {
        m_lastError.clear();
    } else if (error != m_lastError) {
        // Said once per reason: the file is written at every change of what the host shows.
        m_lastError = error;
        qCWarning(lcHostCoordinator, "Could not write %s: %s", qUtf8Printable(path),
                  qUtf8Printable(error));
    }
    return error.isEmpty();
}

void HostStatusWriter::removeStale()
{
    const QString path = filePath();
    const int failure = PrivateFile::removeFile(path);
    // ENOENT means the file is already gone, which needs no warning.
    if (failure == 0)
        qCWarning(lcHostCoordinator,
                  "Removed %s so that it claims no listener: the host stopped and the file "
                  "could not be rewritten",
                  qUtf8Printable(path));
    else if (failure != ENOENT)
        qCWarning(lcHostCoordinator,
                  "Could not remove %s, which may still say that the host listens: %s",
                  qUtf8Printable(path), qUtf8Printable(PrivateFile::errorText(failure)));
}

} // namespace Quorvel
