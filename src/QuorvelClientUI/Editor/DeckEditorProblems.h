#pragma once

#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelClientUI/Editor/RowIDs.h"
#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace Quorvel {

// The problems the deck editor shows: the title's, and each row's card's, kept with the action
// they are of; and whether the draft keeps the deck rules, which Save asks. A large deck's editor
// asks for them at every key typed, several times over (the footer, the cards, Save): each is
// worked out once after what it depends on changed, and a row's again only when its action,
// whether its id is shared, or the host's catalog or info changed. The model tells it of every
// change: an action edited, the title edited, or the rows changed.
class DeckEditorProblems {
public:
    static inline const QString untitledProblem = QStringLiteral("Give these actions a title.");

    // "Give these actions a title." while the title is blank (spaces and tabs only, as the deck
    // rules trim).
    static QStringList deckNameProblems(const QString &deckName);

    // The action of the row at index was replaced: its problems, and no other row's unless its id
    // changed, are worked out again.
    void actionChanged(const QList<EditableControl> &rows, qsizetype index);
    void titleChanged();
    // Rows came, went, moved or were replaced.
    void rowsChanged();

    // The problems of every row's card, in row order.
    QList<QStringList> rowProblems(const QList<EditableControl> &rows,
                                   const std::optional<HostCatalog> &catalog,
                                   const std::optional<HostInfo> &info) const;
    // The draft (the title and every row's action) breaks none of the deck rules.
    bool draftKeepsTheRules(const QString &title, const QList<EditableControl> &rows) const;

private:
    // One row's action as last checked, with its problems, whether it keeps the deck rules on
    // its own and whether its id was shared then. At a row's first check the action kept is its
    // original (shared, not copied); a row whose action differs from it is checked again and
    // then keeps a copy.
    struct Checked {
        SharedControl control;
        QStringList problems;
        bool keepsTheRules = false;
        bool shared = false;
    };

    const Checked &checked(const EditableControl &row) const;
    // Counts the rows' ids again when they may have changed, and forgets every row's problems when
    // what the host offers changed.
    void followIDs(const QList<EditableControl> &rows, const std::optional<HostCatalog> &catalog,
                   const std::optional<HostInfo> &info) const;

    mutable QHash<QUuid, Checked> m_checked;
    mutable QStringList m_ids;
    // The rows' ids counted once: whether a row's id is shared is then found at once (each row
    // comparing its id with every other row's took 44 s for the problems of 11,000 rows).
    mutable std::optional<RowIDs> m_counted;
    mutable std::optional<HostCatalog> m_catalog;
    mutable std::optional<HostInfo> m_info;
    mutable bool m_idsMayDiffer = true;
    mutable std::optional<QList<QStringList>> m_problems;
    // Rows whose action alone breaks a deck rule.
    mutable std::optional<int> m_breaking;
    mutable std::optional<bool> m_draftKeepsTheRules;
};

} // namespace Quorvel
