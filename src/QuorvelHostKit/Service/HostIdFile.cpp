/*
 * Builds the pending write first, then has HostTokenStore read or make the id through it.
 */
#include "QuorvelHostKit/Service/HostIdFile.h"

#include "QuorvelHostKit/Service/HostTokenStore.h"

namespace Quorvel {

HostIdFile::HostIdFile(PendingWrite::Timings retry)
    : m_file(PendingWrite::Folder::make, retry), m_id(HostTokenStore::hostID(m_file))
{}

} // namespace Quorvel
