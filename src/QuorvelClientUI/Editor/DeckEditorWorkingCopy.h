#pragma once

#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelCore/Model/Deck.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace Quorvel {

// The deck editor's working copy as a plain value: the title and the rows as edited, and the
// deck they were loaded from (the baseline) with the host it came from. What counts as a change
// and how rows are added, moved, copied and measured against a new baseline is here;
// DeckEditorModel decides when, and tells the views.
class DeckEditorWorkingCopy {
public:
    // A save waiting for its answer, or one that got none: the deck sent, the host it went to and
    // the action sent for each row that existed then.
    struct SentDeck {
        Deck deck;
        std::optional<QString> hostKey;
        QHash<QUuid, Control> controlsByRow;
    };

    const QString &deckName() const { return m_deckName; }
    const QList<EditableControl> &items() const { return m_items; }
    const std::optional<Deck> &baseline() const { return *m_baseline; }
    const std::optional<QString> &baselineHostKey() const { return m_baselineHostKey; }

    // The deck a save sends: the title as typed and every row's action in row order.
    Deck draftDeck() const;
    // What a save sends now, to the host of that key.
    SentDeck sentDeck(const std::optional<QString> &hostKey) const;
    // Loaded actions that no row carries any more.
    int removedCount() const;
    // Changed and new rows, removed actions, a changed title and a changed order (one change).
    int unsavedChangeCount() const;
    // The action id of every row, in row order.
    QStringList rowIDs() const;
    // Where the row is; -1 for a row not here.
    qsizetype indexOf(const QUuid &rowID) const { return rowIndex(rowID); }
    // The baseline came from another host than the one of that key.
    bool isFromOtherHost(const std::optional<QString> &hostKey) const;

    // Each edit answers whether it changed anything.
    bool setDeckName(const QString &name);
    // Replaces the action of a row; unknown rows are ignored.
    bool setControl(const QUuid &rowID, const Control &control);
    void append(const Control &control);
    // Swaps the row with the one offset places away; nothing past either end.
    bool move(const QUuid &rowID, int offset);
    // Inserts a new copy after the row: " copy" after its title and an id no row uses.
    bool duplicate(const QUuid &rowID);
    bool remove(const QUuid &rowID);
    // The title and the rows of the deck, each row keeping what it was loaded as when its id is
    // still one the host sent.
    void replaceRows(const Deck &deck);

    // Replaces everything with deck, the baseline of the host of that key.
    void load(Deck deck, const std::optional<QString> &hostKey);
    // Makes the deck the baseline and gives every row the action of the same id in it as
    // original.
    void rebaseKeepingRows(const Deck &deck);
    // Makes the sent deck the baseline while keeping every edit made since it was sent.
    void rebaseOnSent(const SentDeck &sent);
    // The host holds exactly the working copy: it becomes the baseline, every row unchanged.
    void takeAsSaved(const Deck &deck, const std::optional<QString> &hostKey);

private:
    int rowIndex(const QUuid &rowID) const;
    // Makes deck the baseline; the rows' originals are then taken from it (originalIn).
    void setBaseline(Deck deck);
    // The baseline's action at index, shared with the baseline.
    SharedControl originalIn(qsizetype index) const;
    // The loaded actions no row carries, and whether those carried are in another order (one
    // change), worked out once until the rows, their originals or the baseline change.
    void countLoaded() const;
    void forgetCounts();

    QString m_deckName;
    QList<EditableControl> m_items;
    // Never null. Held by the rows' originals too: each unchanged row's original is the
    // baseline's own action, and a baseline replaced stays alive as long as a row still holds one
    // of its actions.
    std::shared_ptr<const std::optional<Deck>> m_baseline =
        std::make_shared<const std::optional<Deck>>();
    std::optional<QString> m_baselineHostKey;
    // The counts, kept from one change to the next: a large deck's editor asks for them at every
    // key typed, and a key typed into one action changes only that row's part.
    mutable std::optional<int> m_changedRows;
    mutable std::optional<int> m_removed;
    mutable std::optional<int> m_orderChange;
};

} // namespace Quorvel
