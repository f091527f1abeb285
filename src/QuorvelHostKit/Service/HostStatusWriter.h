#pragma once

#include "Platform/Files/PendingWrite.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"

#include <QString>

namespace Quorvel {

// Writes the host status file: a write that failed waits in the file's pending write until it
// succeeds or a newer state replaces it, and each reason of a failure is logged once.
class HostStatusWriter {
public:
    explicit HostStatusWriter(PendingWrite::Timings retry);

    static QString filePath();
    // True when the file now tells this status.
    bool write(const HostStatusFile &status);
    // Removes the file, whose last copy may say the host listens while it has stopped and a
    // write of that failed. A missing file is fine; any other failure is logged.
    void removeStale();

private:
    PendingWrite m_file;
    // Why the file could not be written the last time, empty after a good write.
    QString m_lastError;
};

} // namespace Quorvel
