/*
 * Tallies each id under its canonical text; an id is counted as shared once, when its tally first
 * reaches two.
 */
#include "QuorvelClientUI/Editor/RowIDs.h"

#include "QuorvelCore/Model/CanonicalText.h"

namespace Quorvel {

RowIDs::RowIDs(const QStringList &ids)
{
    m_counts.reserve(ids.size());
    for (const QString &id : ids) {
        if (++m_counts[canonicalText(id)] == 2)
            ++m_shared;
    }
}

int RowIDs::count(const QString &id) const
{
    return m_counts.value(canonicalText(id));
}

} // namespace Quorvel
