#pragma once

#include "Platform/Files/PendingWrite.h"

#include <QString>

namespace Quorvel {

// The id this host advertises, and its file: read at once, or made and stored when the file is
// missing or unusable; a new id whose write failed waits in the file's pending write until it is
// stored, so the host keeps the id it advertised.
class HostIdFile {
public:
    explicit HostIdFile(PendingWrite::Timings retry);

    // An upper-case UUID.
    const QString &id() const { return m_id; }

private:
    // Before the id: loading it may start a write that waits.
    PendingWrite m_file;
    QString m_id;
};

} // namespace Quorvel
