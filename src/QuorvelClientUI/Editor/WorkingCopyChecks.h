#pragma once

#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelClientUI/Editor/RowIDs.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace Quorvel {

// What the deck editor works out from its working copy: each row's problems, how many rows are
// changed, how many loaded actions no row carries and whether their order changed, and whether
// the draft keeps the deck rules. A large deck's editor asks for them at every key typed, several
// times over (the footer, the cards, Save): each is worked out once after what it depends on
// changed, and a key typed into one action works out that action's part again, not every row's.
// The working copy tells it of every change: an action edited, the title edited, or anything
// else of the rows, their originals or the baseline.
class WorkingCopyChecks {
public:
    // The action of the row at index was replaced (wasChanged: whether the row counted as changed
    // before); rows, originals and baseline are as they were.
    void actionChanged(const QList<EditableControl> &rows, qsizetype index, bool wasChanged);
    void titleChanged();
    void rowsChanged();

    int changedRows(const QList<EditableControl> &rows) const;
    // Loaded actions that no row carries any more, and whether the loaded actions still carried
    // are in another order (one change).
    int removedCount(const QList<EditableControl> &rows, const std::optional<Deck> &baseline) const;
    int orderChangeCount(const QList<EditableControl> &rows,
                         const std::optional<Deck> &baseline) const;
    // The draft (the title and every row's action) breaks none of the deck rules.
    bool draftKeepsTheRules(const QString &title, const QList<EditableControl> &rows) const;
    // The problems of every row's card, in row order. A row's are worked out again only when its
    // action, the rows' ids, or the host's catalog or info changed.
    QList<QStringList> rowProblems(const QList<EditableControl> &rows,
                                   const std::optional<HostCatalog> &catalog,
                                   const std::optional<HostInfo> &info) const;

private:
    // One row's action as last checked, with its problems, whether it keeps the deck rules on
    // its own and whether its id was shared then.
    struct Checked {
        Control control;
        QStringList problems;
        bool keepsTheRules = false;
        bool shared = false;
    };

    const Checked &checked(const EditableControl &row) const;
    // The loaded actions no row carries, and whether those carried are in another order.
    void countLoaded(const QList<EditableControl> &rows, const Deck &baseline) const;
    // Counts the rows' ids again when they may have changed, and forgets every row's problems when
    // what the host offers changed.
    void followIDs(const QList<EditableControl> &rows, const std::optional<HostCatalog> &catalog,
                   const std::optional<HostInfo> &info) const;

    mutable QHash<QUuid, Checked> m_checked;
    mutable QStringList m_ids;
    mutable std::optional<RowIDs> m_counted;
    mutable std::optional<HostCatalog> m_catalog;
    mutable std::optional<HostInfo> m_info;
    mutable bool m_idsMayDiffer = true;
    mutable std::optional<QList<QStringList>> m_problems;
    mutable std::optional<int> m_changedRows;
    mutable std::optional<int> m_removed;
    mutable std::optional<int> m_orderChange;
    mutable std::optional<bool> m_rowsKeepTheRules;
    mutable std::optional<bool> m_draftKeepsTheRules;
};

} // namespace Quorvel
