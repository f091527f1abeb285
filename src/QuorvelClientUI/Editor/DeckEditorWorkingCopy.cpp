#include "QuorvelClientUI/Editor/DeckEditorWorkingCopy.h"

#include "QuorvelClientUI/Editor/ControlID.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace Quorvel {

namespace {

// The text a copy's title gets after the copied action's title.
const QString copySuffix = QStringLiteral(" copy");

} // namespace

Deck DeckEditorWorkingCopy::draftDeck() const
{
    Deck deck;
    deck.deckName = m_deckName;
    deck.controls.reserve(size_t(m_items.size()));
    for (const EditableControl &row : m_items)
        deck.controls.push_back(row.control);
    return deck;
}

DeckEditorWorkingCopy::SentDeck
DeckEditorWorkingCopy::sentDeck(const std::optional<QString> &hostKey) const
{
    SentDeck sent{draftDeck(), hostKey, {}};
    for (const EditableControl &row : m_items)
        sent.controlsByRow.insert(row.id, row.control);
    return sent;
}

int DeckEditorWorkingCopy::removedCount() const
{
    countLoaded();
    return *m_removed;
}

void DeckEditorWorkingCopy::countLoaded() const
{
    if (m_removed && m_orderChange)
        return;
    const std::optional<Deck> &baseline = *m_baseline;
    if (!baseline) {
        m_removed = 0;
        m_orderChange = 0;
        return;
    }
    // Every loaded action carried, by one row each, in the order loaded: as after a load, and
    // found without sets of every id.
    const std::vector<Control> &loaded = baseline->controls;
    if (size_t(m_items.size()) == loaded.size() &&
        std::equal(m_items.cbegin(), m_items.cend(), loaded.cbegin(),
                   [](const EditableControl &row, const Control &control) {
                       return row.original && row.original->id == control.id;
                   })) {
        m_removed = 0;
        m_orderChange = 0;
        return;
    }
    QStringList rowOrder;
    QSet<QString> kept;
    for (const EditableControl &row : m_items) {
        if (row.original) {
            rowOrder.append(row.original->id);
            kept.insert(row.original->id);
        }
    }
    QStringList loadedOrder;
    int removed = 0;
    for (const Control &control : baseline->controls) {
        if (kept.contains(control.id))
            loadedOrder.append(control.id);
        else
            ++removed;
    }
    m_removed = removed;
    m_orderChange = rowOrder == loadedOrder ? 0 : 1;
}

void DeckEditorWorkingCopy::forgetCounts()
{
    m_changedRows.reset();
    m_removed.reset();
    m_orderChange.reset();
}

int DeckEditorWorkingCopy::unsavedChangeCount() const
{
    if (!m_changedRows)
        m_changedRows = int(std::count_if(m_items.cbegin(), m_items.cend(),
                                          [](const EditableControl &row) { return row.isChanged(); }));
    countLoaded();
    const std::optional<Deck> &baseline = *m_baseline;
    const int renamed = baseline && baseline->deckName != m_deckName ? 1 : 0;
    return *m_changedRows + *m_removed + renamed + *m_orderChange;
}

QStringList DeckEditorWorkingCopy::rowIDs() const
{
    QStringList ids;
    ids.reserve(m_items.size());
    for (const EditableControl &row : m_items)
        ids.append(row.control.id);
    return ids;
}

bool DeckEditorWorkingCopy::isFromOtherHost(const std::optional<QString> &hostKey) const
{
    return m_baselineHostKey && hostKey && *m_baselineHostKey != *hostKey;
}

bool DeckEditorWorkingCopy::setDeckName(const QString &name)
{
    if (m_deckName == name)
        return false;
    m_deckName = name;
    return true;
}

bool DeckEditorWorkingCopy::setControl(const QUuid &rowID, const Control &control)
{
    const int index = rowIndex(rowID);
    // An edit into another Unicode form of the same text is still an edit: it is saved as typed.
    if (index < 0 || EditableControl::identical(m_items[index].control, control))
        return false;
    // Only this row's part of the counts changes: its original stays as it was.
    const bool wasChanged = m_items[index].isChanged();
    m_items[index].control = control;
    if (m_changedRows)
        *m_changedRows += (m_items[index].isChanged() ? 1 : 0) - (wasChanged ? 1 : 0);
    return true;
}

void DeckEditorWorkingCopy::append(const Control &control)
{
    forgetCounts();
    m_items.append(EditableControl::added(control));
}

bool DeckEditorWorkingCopy::move(const QUuid &rowID, int offset)
{
    const int index = rowIndex(rowID);
    if (index < 0)
        return false;
    const qsizetype target = qsizetype(index) + offset;
    if (target < 0 || target >= m_items.size())
        return false;
    forgetCounts();
    m_items.swapItemsAt(index, target);
    return true;
}

bool DeckEditorWorkingCopy::duplicate(const QUuid &rowID)
{
    const int index = rowIndex(rowID);
    if (index < 0)
        return false;
    Control copy = m_items[index].control;
    const QString oldID = copy.id;
    if (!copy.title.isEmpty())
        copy.title += copySuffix;
    QSet<QString> taken;
    for (const EditableControl &row : std::as_const(m_items))
        taken.insert(row.control.id);
    copy.id = makeControlID(copy.title.isEmpty() ? oldID : copy.title, taken);
    forgetCounts();
    m_items.insert(index + 1, EditableControl::added(copy));
    return true;
}

bool DeckEditorWorkingCopy::remove(const QUuid &rowID)
{
    forgetCounts();
    return m_items.removeIf([&rowID](const EditableControl &row) { return row.id == rowID; }) > 0;
}

void DeckEditorWorkingCopy::replaceRows(const Deck &deck)
{
    QHash<QString, SharedControl> loaded;
    for (const EditableControl &row : std::as_const(m_items)) {
        if (row.original && !loaded.contains(row.original->id))
            loaded.insert(row.original->id, row.original);
    }
    QList<EditableControl> rows;
    rows.reserve(qsizetype(deck.controls.size()));
    for (const Control &control : deck.controls)
        rows.append(EditableControl{QUuid::createUuid(), control, loaded.value(control.id)});
    forgetCounts();
    m_deckName = deck.deckName;
    m_items = rows;
}

void DeckEditorWorkingCopy::load(Deck deck, const std::optional<QString> &hostKey)
{
    forgetCounts();
    m_deckName = deck.deckName;
    m_items.clear();
    // Taken, not copied: a deck of eleven thousand actions is megabytes. The rows' originals are
    // its actions.
    setBaseline(std::move(deck));
    const std::vector<Control> &loaded = (*m_baseline)->controls;
    m_items.reserve(qsizetype(loaded.size()));
    for (size_t index = 0; index < loaded.size(); ++index)
        m_items.append(EditableControl::loaded(originalIn(qsizetype(index))));
    m_baselineHostKey = hostKey;
}

void DeckEditorWorkingCopy::rebaseKeepingRows(const Deck &deck)
{
    forgetCounts();
    setBaseline(deck);
    const std::vector<Control> &controls = (*m_baseline)->controls;
    // Each row finds its action by id in one lookup, not a walk of the deck: Keep Mine on a deck
    // of thousands of actions would otherwise compare every row with every action. The first
    // action of an id answers, as a walk would: filled from the end, the first one stays.
    QHash<QString, qsizetype> indexByID;
    indexByID.reserve(qsizetype(controls.size()));
    for (qsizetype index = qsizetype(controls.size()) - 1; index >= 0; --index)
        indexByID.insert(controls[size_t(index)].id, index);
    for (EditableControl &row : m_items) {
        if (!row.original)
            continue;
        const auto found = indexByID.constFind(row.original->id);
        row.original = found == indexByID.cend() ? SharedControl() : originalIn(*found);
    }
}

void DeckEditorWorkingCopy::rebaseOnSent(const SentDeck &sent)
{
    // Rows loaded since the deck was sent (the host's deck taken meanwhile) are measured against
    // what was sent, by id.
    rebaseKeepingRows(sent.deck);
    m_baselineHostKey = sent.hostKey;
    // Rows that existed when the deck was sent now stand for what was sent; edits made since
    // stay as edits, and rows added since stay new.
    for (EditableControl &row : m_items) {
        const auto found = sent.controlsByRow.constFind(row.id);
        // The sent deck, now the baseline, holds the same action: the row shares it.
        if (found != sent.controlsByRow.cend() &&
            !(row.original && EditableControl::identical(*row.original, *found)))
            row.original = SharedControl(*found);
    }
    forgetCounts();
}

void DeckEditorWorkingCopy::takeAsSaved(const Deck &deck, const std::optional<QString> &hostKey)
{
    forgetCounts();
    setBaseline(deck);
    m_baselineHostKey = hostKey;
    // The deck holds the rows' actions in row order; each row's original is the deck's own.
    const std::vector<Control> &controls = (*m_baseline)->controls;
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        EditableControl &row = m_items[index];
        row.original = size_t(index) < controls.size() &&
                               EditableControl::identical(controls[size_t(index)], row.control)
                           ? originalIn(index)
                           : SharedControl(row.control);
    }
}

void DeckEditorWorkingCopy::setBaseline(Deck deck)
{
    m_baseline = std::make_shared<const std::optional<Deck>>(std::move(deck));
}

SharedControl DeckEditorWorkingCopy::originalIn(qsizetype index) const
{
    return SharedControl(m_baseline, (*m_baseline)->controls.at(size_t(index)));
}

int DeckEditorWorkingCopy::rowIndex(const QUuid &rowID) const
{
    const auto found =
        std::find_if(m_items.cbegin(), m_items.cend(),
                     [&rowID](const EditableControl &row) { return row.id == rowID; });
    return found == m_items.cend() ? -1 : int(found - m_items.cbegin());
}

} // namespace Quorvel
