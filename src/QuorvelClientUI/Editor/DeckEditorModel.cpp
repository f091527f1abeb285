/*
 * The constructor wires the client's and the sheets' signals into changed(). Edits go through the
 * working copy, whose calls return false when nothing changed, so no-op edits emit nothing. Until
 * appear() runs, host deck changes are ignored, since the first show loads the deck itself.
 * Saving, discarding and the host's deck changing underneath live in the saving file.
 */
#include "QuorvelClientUI/Editor/DeckEditorModel.h"

#include "QuorvelClientUI/Editor/ActionProblems.h"
#include "QuorvelCore/Model/DeckValidator.h"

#include <algorithm>

namespace Quorvel {

DeckEditorModel::DeckEditorModel(DeckEditorClient &client, QObject *parent)
    : QObject(parent), m_client(client)
{
    const std::optional<HostInfo> info = client.hostInfo();
    // Seeded here so that a later hostInfoChanged can tell a switch to allowed from a repeat.
    m_editingAllowed = info && info->deckEditingAllowed;
    connect(&client, &DeckEditorClient::deckChanged, this, [this] {
        // Before the first show nothing is loaded yet; appear() loads the deck then.
        if (m_appeared)
            hostDeckChanged(m_client.deck());
    });
    connect(&client, &DeckEditorClient::hostInfoChanged, this, [this] {
        const std::optional<HostInfo> info = m_client.hostInfo();
        const bool allowed = info && info->deckEditingAllowed;
        // Only the change from not allowed to allowed asks for the catalog, so repeated host info
        // updates do not ask again.
        const bool nowAllowed = allowed && !m_editingAllowed;
        m_editingAllowed = allowed;
        if (m_appeared && nowAllowed)
            requestCatalog();
        emit changed();
    });
    connect(&client, &DeckEditorClient::statusChanged, this, &DeckEditorModel::changed);
    connect(&client, &DeckEditorClient::catalogChanged, this, &DeckEditorModel::changed);
    connect(&m_sheets, &DeckEditorSheets::changed, this, &DeckEditorModel::changed);
}

QStringList DeckEditorModel::deckNameProblems() const
{
    return DeckEditorProblems::deckNameProblems(m_copy.deckName());
}

QStringList DeckEditorModel::actionProblems(const Control &control) const
{
    return Quorvel::actionProblems(control, m_copy.rowIDs(), m_client.catalog(),
                                   m_client.hostInfo());
}

QList<QStringList> DeckEditorModel::rowProblems() const
{
    return m_problems.rowProblems(m_copy.items(), m_copy.rowIDs(), m_client.catalog(),
                                  m_client.hostInfo());
}

int DeckEditorModel::problemCount() const
{
    const QList<QStringList> problems = rowProblems();
    // Counts rows, not problems: a row with three problems counts once.
    return int(std::count_if(problems.cbegin(), problems.cend(),
                             [](const QStringList &found) { return !found.isEmpty(); }));
}

bool DeckEditorModel::isFromOtherHost() const
{
    return m_copy.isFromOtherHost(m_client.hostKey());
}

bool DeckEditorModel::canSave() const
{
    // Every condition must hold: editable link, at least one change, no save under way, a titled
    // and valid deck, no banner, and the same host as the baseline.
    return m_client.canEditDeck() && unsavedChangeCount() >= 1 && !m_save.saving &&
           deckNameProblems().isEmpty() && DeckValidator::problems(draftDeck()).isEmpty() &&
           !m_hostChangedWhileEditing && !isFromOtherHost();
}

void DeckEditorModel::appear()
{
    if (!m_appeared) {
        m_appeared = true;
        // The first show loads whatever deck the client holds; later shows go through
        // hostDeckChanged so edits are not lost.
        if (const std::optional<Deck> deck = m_client.deck())
            loadDeck(*deck, m_client.hostKey());
    } else {
        hostDeckChanged(m_client.deck());
    }
    // Follows canEditDeck, not m_editingAllowed, so the catalog is asked for only while the link
    // lets this device edit.
    if (m_client.canEditDeck())
        requestCatalog();
}

void DeckEditorModel::setDeckName(const QString &name)
{
    if (!m_copy.setDeckName(name))
        return;
    noteEdit();
    emit changed();
}

void DeckEditorModel::setControl(const QUuid &rowID, const Control &control)
{
    if (!m_copy.setControl(rowID, control))
        return;
    noteEdit();
    emit changed();
}

void DeckEditorModel::loadDeck(const Deck &deck)
{
    // The client's current host becomes the baseline's host.
    loadDeck(deck, m_client.hostKey());
}

void DeckEditorModel::loadDeck(const Deck &deck, const std::optional<QString> &hostKey)
{
    m_copy.load(deck, hostKey);
    // A fresh baseline clears the banner and any save message.
    m_hostChangedWhileEditing = false;
    m_save.message.reset();
    // A save that got no answer belongs to the rows just replaced.
    m_save.unanswered.reset();
    notifyRows();
}

void DeckEditorModel::appendItem(const Control &control)
{
    m_copy.append(control);
    noteEdit();
    notifyRows();
}

void DeckEditorModel::moveItem(const QUuid &rowID, int offset)
{
    // False for an unknown row or a move past either end, and then nothing is signalled.
    if (!m_copy.move(rowID, offset))
        return;
    noteEdit();
    notifyRows();
}

void DeckEditorModel::duplicateItem(const QUuid &rowID)
{
    if (!m_copy.duplicate(rowID))
        return;
    noteEdit();
    notifyRows();
}

void DeckEditorModel::removeItem(const QUuid &rowID)
{
    if (!m_copy.remove(rowID))
        return;
    noteEdit();
    notifyRows();
}

void DeckEditorModel::requestCatalog()
{
    m_client.requestCatalog();
}

void DeckEditorModel::appControlProvidersChanged()
{
    // Ignored before the first show or while the deck cannot be edited.
    if (m_appeared && m_client.canEditDeck())
        requestCatalog();
}

void DeckEditorModel::startAdding(const std::optional<Control> &preset)
{
    m_sheets.startAdding(preset);
}

void DeckEditorModel::noteEdit()
{
    // "Saved" stops being true at the first edit after it; a failed save's message stays until
    // the next save or load, so its reason stays in view while the user mends the actions.
    if (m_save.message && m_save.message->ok)
        m_save.message.reset();
}

void DeckEditorModel::notifyRows()
{
    // rowsChanged comes before changed, so listeners see the new rows first.
    emit rowsChanged();
    emit changed();
}

} // namespace Quorvel
