/*
 * Builds once a NULL-terminated pointer array into the entries it owns, with room reserved for the
 * closing null.
 */
#include "QuorvelHostKit/Execution/ProgramEnvironment.h"

namespace Quorvel {

ProgramEnvironment::ProgramEnvironment(QByteArrayList entries) : m_entries(std::move(entries))
{
    m_pointers.reserve(size_t(m_entries.size()) + 1);
    for (QByteArray &entry : m_entries)
        m_pointers.push_back(entry.data());
    m_pointers.push_back(nullptr);
}

} // namespace Quorvel
