#include "QuorvelClientUI/Editor/DeckEditorProblems.h"

#include "QuorvelClientUI/Editor/ActionProblems.h"

#include <algorithm>

namespace Quorvel {

QStringList DeckEditorProblems::deckNameProblems(const QString &deckName)
{
    // A title of line breaks is not blank here.
    if (std::all_of(deckName.cbegin(), deckName.cend(),
                    [](QChar c) { return c == u' ' || c == u'\t'; }))
        return {untitledProblem};
    return {};
}

QList<QStringList> DeckEditorProblems::rowProblems(const QList<EditableControl> &rows,
                                                   const QStringList &ids,
                                                   const std::optional<HostCatalog> &catalog,
                                                   const std::optional<HostInfo> &info) const
{
    // Any change of an id can make another row's id shared or no longer shared.
    if (ids != m_knownIDs || catalog != m_knownCatalog || info != m_knownInfo) {
        m_known.clear();
        m_knownIDs = ids;
        m_knownCatalog = catalog;
        m_knownInfo = info;
    }
    QHash<QUuid, Known> known;
    known.reserve(rows.size());
    QList<QStringList> problems;
    problems.reserve(rows.size());
    for (const EditableControl &row : rows) {
        auto found = m_known.find(row.id);
        if (found == m_known.end() || !EditableControl::identical(found->control, row.control)) {
            found = m_known.insert(
                row.id, Known{row.control, actionProblems(row.control, ids, catalog, info)});
        }
        problems.append(found->problems);
        known.insert(row.id, *found);
    }
    // Rows that are gone are forgotten.
    m_known = std::move(known);
    return problems;
}

} // namespace Quorvel
