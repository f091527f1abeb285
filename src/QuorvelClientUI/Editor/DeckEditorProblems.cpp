#include "QuorvelClientUI/Editor/DeckEditorProblems.h"

#include "QuorvelClientUI/Editor/ActionProblems.h"
#include "QuorvelCore/Model/DeckValidator.h"

#include <algorithm>

namespace Quorvel {

namespace {

QStringList actionIDs(const QList<EditableControl> &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const EditableControl &row : rows)
        ids.append(row.control.id);
    return ids;
}

} // namespace

QStringList DeckEditorProblems::deckNameProblems(const QString &deckName)
{
    // A title of line breaks is not blank here.
    if (std::all_of(deckName.cbegin(), deckName.cend(),
                    [](QChar c) { return c == u' ' || c == u'\t'; }))
        return {untitledProblem};
    return {};
}

void DeckEditorProblems::actionChanged(const QList<EditableControl> &rows, qsizetype index)
{
    m_draftKeepsTheRules.reset();
    if (index < 0 || index >= rows.size())
        return rowsChanged();
    const EditableControl &row = rows.at(index);
    // Another id can make another row's id shared, or no longer shared: every row again.
    if (m_idsMayDiffer || !m_counted || index >= m_ids.size() ||
        m_ids.at(index) != row.control.id) {
        m_idsMayDiffer = true;
        m_problems.reset();
        m_breaking.reset();
        return;
    }
    // The row's own part of what is kept, and no other row's.
    const auto before = m_checked.constFind(row.id);
    const bool brokeBefore = before != m_checked.cend() && !before->keepsTheRules;
    const bool knewBefore = before != m_checked.cend();
    const Checked &now = checked(row);
    if (m_problems)
        (*m_problems)[index] = now.problems;
    if (m_breaking && knewBefore)
        *m_breaking += (now.keepsTheRules ? 0 : 1) - (brokeBefore ? 1 : 0);
    else
        m_breaking.reset();
}

void DeckEditorProblems::titleChanged()
{
    m_draftKeepsTheRules.reset();
}

void DeckEditorProblems::rowsChanged()
{
    m_idsMayDiffer = true;
    m_problems.reset();
    m_breaking.reset();
    m_draftKeepsTheRules.reset();
}

QList<QStringList> DeckEditorProblems::rowProblems(const QList<EditableControl> &rows,
                                                   const std::optional<HostCatalog> &catalog,
                                                   const std::optional<HostInfo> &info) const
{
    followIDs(rows, catalog, info);
    if (m_problems && m_problems->size() == rows.size())
        return *m_problems;
    QList<QStringList> problems;
    problems.reserve(rows.size());
    for (const EditableControl &row : rows)
        problems.append(checked(row).problems);
    // Rows that are gone are forgotten.
    if (m_checked.size() > rows.size()) {
        QHash<QUuid, Checked> kept;
        kept.reserve(rows.size());
        for (const EditableControl &row : rows)
            kept.insert(row.id, m_checked.value(row.id));
        m_checked = std::move(kept);
    }
    m_problems = problems;
    return problems;
}

bool DeckEditorProblems::draftKeepsTheRules(const QString &title,
                                            const QList<EditableControl> &rows) const
{
    if (m_draftKeepsTheRules)
        return *m_draftKeepsTheRules;
    followIDs(rows, m_catalog, m_info);
    if (!m_breaking) {
        m_breaking = int(std::count_if(rows.cbegin(), rows.cend(), [this](const EditableControl &row) {
            return !checked(row).keepsTheRules;
        }));
    }
    // The deck rules ask nothing of actions together but that their ids differ; the title's rule
    // is asked with an action that keeps its own (the first).
    m_draftKeepsTheRules =
        *m_breaking == 0 && m_counted->eachOnce() && !rows.isEmpty() &&
        DeckValidator::problems(Deck{title, {rows.front().control}}).isEmpty();
    return *m_draftKeepsTheRules;
}

void DeckEditorProblems::followIDs(const QList<EditableControl> &rows,
                                   const std::optional<HostCatalog> &catalog,
                                   const std::optional<HostInfo> &info) const
{
    const bool hostSame = m_counted && catalog == m_catalog && info == m_info;
    if (hostSame && !m_idsMayDiffer)
        return;
    // What the host offers changes what is missing of any action.
    if (!hostSame) {
        m_checked.clear();
        // Every row is checked once now: the table made at its size, not grown row by row.
        m_checked.reserve(rows.size());
        m_problems.reset();
        m_catalog = catalog;
        m_info = info;
    }
    // Other ids change only whether each row's id is shared; checked() sees that row by row.
    QStringList ids = actionIDs(rows);
    if (!m_counted || ids != m_ids) {
        m_counted = RowIDs(ids);
        m_ids = std::move(ids);
        m_problems.reset();
        m_draftKeepsTheRules.reset();
    }
    m_idsMayDiffer = false;
}

const DeckEditorProblems::Checked &DeckEditorProblems::checked(const EditableControl &row) const
{
    auto found = m_checked.find(row.id);
    const bool shared = m_counted->count(row.control.id) > 1;
    if (found == m_checked.end() || found->shared != shared || !found->control ||
        !EditableControl::identical(*found->control, row.control)) {
        const QStringList rules = ruleProblemsAlone(row.control);
        // A row first checked as it was loaded is kept as its original, held already; an
        // edited row (and one a sheet changed before its first check) is kept as a copy.
        const bool asLoaded = found == m_checked.end() && row.original &&
                              EditableControl::identical(*row.original, row.control);
        found = m_checked.insert(
            row.id, Checked{asLoaded ? row.original : SharedControl(row.control),
                            actionProblems(row.control, rules, *m_counted, m_catalog, m_info),
                            rules.isEmpty(), shared});
    }
    return *found;
}

} // namespace Quorvel
