// Saving the working copy, throwing it away, and the host's deck changing underneath it.

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ProblemWording.h"

namespace Quorvel {

namespace {

const QString savedPrefix = QStringLiteral("Saved to ");

} // namespace

void DeckEditorModel::save()
{
    if (!canSave())
        return;
    // The host's deck moved on since the baseline without the editor noticing (the window was
    // hidden, say): sending now would overwrite it without a choice.
    if (const std::optional<Deck> hostDeck = m_client.deck();
        hostDeck && m_copy.baseline() && *hostDeck != *m_copy.baseline()) {
        hostDeckChanged(hostDeck);
        if (!canSave())
            return;
    }
    const SentDeck sent = m_copy.sentDeck(m_client.hostKey());
    m_save.unanswered.reset();
    m_save.saving = true;
    m_save.message.reset();
    emit changed();
    m_client.updateDeck(sent.deck, this,
                        [this, sent](const QStringList &problems) { finishSave(sent, problems); });
}

void DeckEditorModel::finishSave(const SentDeck &sent, const QStringList &problems)
{
    m_save.saving = false;
    if (problems.isEmpty()) {
        qCDebug(lcDeckEditor, "The host took the deck");
        tookSent(sent);
        return;
    }
    qCDebug(lcDeckEditor, "The host did not take the deck: %s",
            qUtf8Printable(OutsideText::forLog(problems.join(u' '))));
    // Without an answer the host may still have taken the deck; its arrival then says so.
    if (problems == QStringList{HostRequests::noAnswerFromTheHost})
        m_save.unanswered = sent;
    QStringList reworded;
    for (const QString &problem : problems)
        reworded.append(friendlyProblem(problem));
    m_save.message = SaveMessage{false, reworded.join(u' ')};
    emit changed();
}

void DeckEditorModel::tookSent(const SentDeck &sent)
{
    m_copy.rebaseOnSent(sent);
    m_hostChangedWhileEditing = false;
    m_save.unanswered.reset();
    m_save.message = SaveMessage{true, savedPrefix + m_client.hostName()};
    emit changed();
}

void DeckEditorModel::discardChanges()
{
    if (!m_copy.baseline())
        return;
    // While the banner shows, the host holds a newer deck than the one the edits began from;
    // going back to that one would show a deck the host no longer has. Otherwise the baseline is
    // the newest known (a save the host took may answer before its deck arrives).
    if (const std::optional<Deck> hostDeck = m_client.deck();
        m_hostChangedWhileEditing && hostDeck && !isFromOtherHost()) {
        loadDeck(*hostDeck, m_client.hostKey());
        return;
    }
    loadDeck(Deck(*m_copy.baseline()), m_copy.baselineHostKey());
}

void DeckEditorModel::reloadFromHost()
{
    if (const std::optional<Deck> deck = m_client.deck())
        loadDeck(*deck, m_client.hostKey());
}

void DeckEditorModel::keepMine()
{
    m_hostChangedWhileEditing = false;
    // The host's deck becomes what the count measures against, so the count shows what a save
    // would undo on the host, and Discard goes back to what the host holds.
    if (const std::optional<Deck> hostDeck = m_client.deck(); hostDeck && !isFromOtherHost())
        m_copy.rebaseKeepingRows(*hostDeck);
    emit changed();
}

void DeckEditorModel::hostDeckChanged(const std::optional<Deck> &newDeck)
{
    if (!newDeck)
        return;
    const std::optional<QString> hostKey = m_client.hostKey();
    if (m_save.unanswered && m_save.unanswered->hostKey == hostKey &&
        m_save.unanswered->deck == *newDeck) {
        const SentDeck sent = *m_save.unanswered;
        tookSent(sent);
        return;
    }
    if (isFromOtherHost()) {
        // Another host's actions are never a change of this host's: they replace the working
        // copy only when nothing would be lost.
        if (unsavedChangeCount() == 0 && !m_sheets.editsRows())
            loadDeck(*newDeck, hostKey);
        else
            emit changed();
        return;
    }
    if (m_copy.baseline() && *m_copy.baseline() == *newDeck)
        return;
    if (*newDeck == draftDeck()) {
        // The host now holds exactly the working copy: nothing is left to save.
        m_copy.takeAsSaved(*newDeck, hostKey);
        m_hostChangedWhileEditing = false;
        m_save.message.reset();
        emit changed();
        return;
    }
    // An open sheet edits rows that a reload would replace underneath it.
    if (unsavedChangeCount() >= 1 || m_sheets.editsRows()) {
        m_hostChangedWhileEditing = true;
        emit changed();
        return;
    }
    loadDeck(*newDeck, hostKey);
}

} // namespace Quorvel
