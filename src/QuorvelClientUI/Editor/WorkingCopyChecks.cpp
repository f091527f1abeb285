/*
 * Caches the editor's derived values in mutable optionals that the const getters fill on demand
 * and the change notices reset. Each row's problems are kept under its row id in m_checked, with
 * the action and id sharing they were worked out for, so a row is checked again only when those
 * differ. checked() reads m_counted, m_catalog and m_info, so followIDs() runs first in
 * rowProblems() and draftKeepsTheRules().
 */
#include "QuorvelClientUI/Editor/WorkingCopyChecks.h"

#include "QuorvelClientUI/Editor/ActionProblems.h"
#include "QuorvelCore/Model/DeckValidator.h"

#include <QSet>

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

void WorkingCopyChecks::actionChanged(const QList<EditableControl> &rows, qsizetype index,
                                      bool wasChanged)
{
    const EditableControl &row = rows.at(index);
    // Only a total already counted is adjusted: e.g. a row going from unchanged to changed adds 1
    // - 0 = 1.
    if (m_changedRows)
        *m_changedRows += (row.isChanged() ? 1 : 0) - (wasChanged ? 1 : 0);
    m_rowsKeepTheRules.reset();
    m_draftKeepsTheRules.reset();
    // Another id can make another row's id shared, or no longer shared: every row again.
    if (!m_problems || m_idsMayDiffer || index >= m_ids.size() ||
        m_ids.at(index) != row.control.id) {
        // Also taken when nothing is cached yet or the index lies past the ids last counted; the
        // flag makes the next followIDs() count the ids again before rows are rechecked.
        m_idsMayDiffer = true;
        m_problems.reset();
        return;
    }
    (*m_problems)[index] = checked(row).problems;
}

void WorkingCopyChecks::titleChanged()
{
    m_draftKeepsTheRules.reset();
}

void WorkingCopyChecks::rowsChanged()
{
    // Anything about the rows may differ, so every total is dropped; m_checked stays, since
    // checked() compares each row's action before reusing an entry.
    m_idsMayDiffer = true;
    m_problems.reset();
    m_changedRows.reset();
    m_removed.reset();
    m_orderChange.reset();
    m_rowsKeepTheRules.reset();
    m_draftKeepsTheRules.reset();
}

int WorkingCopyChecks::changedRows(const QList<EditableControl> &rows) const
{
    if (!m_changedRows)
        m_changedRows = int(std::count_if(rows.cbegin(), rows.cend(),
                                          [](const EditableControl &row) { return row.isChanged(); }));
    return *m_changedRows;
}

int WorkingCopyChecks::removedCount(const QList<EditableControl> &rows,
                                    const std::optional<Deck> &baseline) const
{
    if (!baseline)
        return 0;
    // Fills m_removed and m_orderChange together, so whichever getter runs second reuses the work.
    countLoaded(rows, *baseline);
    return *m_removed;
}

int WorkingCopyChecks::orderChangeCount(const QList<EditableControl> &rows,
                                        const std::optional<Deck> &baseline) const
{
    if (!baseline)
        return 0;
    countLoaded(rows, *baseline);
    return *m_orderChange;
}

void WorkingCopyChecks::countLoaded(const QList<EditableControl> &rows,
                                    const Deck &baseline) const
{
    if (m_removed && m_orderChange)
        return;
    QStringList rowOrder;
    QSet<QString> kept;
    for (const EditableControl &row : rows) {
        // Rows without an original are new: they count neither as kept nor in the order.
        if (row.original) {
            rowOrder.append(row.original->id);
            kept.insert(row.original->id);
        }
    }
    QStringList loadedOrder;
    int removed = 0;
    // Baseline actions whose id no row's original carries are removed; the rest, in loaded order,
    // are compared with the rows' order.
    for (const Control &control : baseline.controls) {
        if (kept.contains(control.id))
            loadedOrder.append(control.id);
        else
            ++removed;
    }
    m_removed = removed;
    // Any difference in order is one change however many rows moved: originals A, B, C shown as C,
    // A, B give 1.
    m_orderChange = rowOrder == loadedOrder ? 0 : 1;
}

bool WorkingCopyChecks::draftKeepsTheRules(const QString &title,
                                           const QList<EditableControl> &rows) const
{
    if (m_draftKeepsTheRules)
        return *m_draftKeepsTheRules;
    if (!m_rowsKeepTheRules) {
        // The deck rules ask nothing of actions together but that their ids differ.
        followIDs(rows, m_catalog, m_info);
        // An id repeated across rows breaks the rules even when every row keeps them on its own.
        m_rowsKeepTheRules =
            m_counted->eachOnce() &&
            std::all_of(rows.cbegin(), rows.cend(),
                        [this](const EditableControl &row) { return checked(row).keepsTheRules; });
    }
    // The title's rule, with an action that keeps its own (the first).
    m_draftKeepsTheRules =
        *m_rowsKeepTheRules && !rows.isEmpty() &&
        DeckValidator::problems(Deck{title, {rows.front().control}}).isEmpty();
    return *m_draftKeepsTheRules;
}

QList<QStringList> WorkingCopyChecks::rowProblems(const QList<EditableControl> &rows,
                                                  const std::optional<HostCatalog> &catalog,
                                                  const std::optional<HostInfo> &info) const
{
    // Brings m_counted and the host values up to date before rows are checked; this may reset
    // m_problems.
    followIDs(rows, catalog, info);
    if (m_problems && m_problems->size() == rows.size())
        return *m_problems;
    QList<QStringList> problems;
    problems.reserve(rows.size());
    for (const EditableControl &row : rows)
        problems.append(checked(row).problems);
    // Rows that are gone are forgotten.
    if (m_checked.size() > rows.size()) {
        // The loop above has filled an entry for every current row, so rebuilding from those rows
        // keeps exactly them and drops the rest.
        QHash<QUuid, Checked> kept;
        kept.reserve(rows.size());
        for (const EditableControl &row : rows)
            kept.insert(row.id, m_checked.value(row.id));
        m_checked = std::move(kept);
    }
    m_problems = problems;
    return problems;
}

void WorkingCopyChecks::followIDs(const QList<EditableControl> &rows,
                                  const std::optional<HostCatalog> &catalog,
                                  const std::optional<HostInfo> &info) const
{
    // Before the first count the host values count as changed, so the first call always records
    // them.
    const bool hostSame = m_counted && catalog == m_catalog && info == m_info;
    if (hostSame && !m_idsMayDiffer)
        return;
    // What the host offers changes what is missing of any action.
    if (!hostSame) {
        m_checked.clear();
        m_problems.reset();
        m_catalog = catalog;
        m_info = info;
    }
    // Other ids change only whether each row's id is shared; checked() sees that row by row.
    QStringList ids = actionIDs(rows);
    // Ids compare as written here; only a real difference rebuilds the counts and drops the
    // results that depend on them.
    if (!m_counted || ids != m_ids) {
        m_counted = RowIDs(ids);
        m_ids = std::move(ids);
        m_problems.reset();
        m_rowsKeepTheRules.reset();
        m_draftKeepsTheRules.reset();
    }
    m_idsMayDiffer = false;
}

const WorkingCopyChecks::Checked &WorkingCopyChecks::checked(const EditableControl &row) const
{
    auto found = m_checked.find(row.id);
    const bool shared = m_counted->count(row.control.id) > 1;
    if (found == m_checked.end() || found->shared != shared ||
        !EditableControl::identical(found->control, row.control)) {
        // keepsTheRules comes from the rule problems alone, not from the fuller list
        // actionProblems builds from them with the id counts and host values.
        const QStringList rules = ruleProblemsAlone(row.control);
        found = m_checked.insert(
            row.id, Checked{row.control,
                            actionProblems(row.control, rules, *m_counted, m_catalog, m_info),
                            rules.isEmpty(), shared});
    }
    return *found;
}

} // namespace Quorvel
