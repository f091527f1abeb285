/*
 * Prepends each new entry and trims the list back to maxEntries, so the oldest entries fall off
 * the end; lastLog is set through assignObserved.
 */
#include "QuorvelHostKit/Service/HostActivityLog.h"

#include "QuorvelCore/ObservedField.h"

namespace Quorvel {

void HostActivityLog::add(const HostActivity &entry)
{
    m_entries.prepend(entry);
    if (m_entries.size() > maxEntries) {
        // At most one entry is ever over the limit: adding the 201st leaves 200, dropping the
        // oldest, which sits last.
        m_entries.resize(maxEntries);
    }
    emit changed();
}

void HostActivityLog::setLastLog(const QString &log)
{
    assignObserved(this, m_lastLog, log, &HostActivityLog::lastLogChanged);
}

} // namespace Quorvel
