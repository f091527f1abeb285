// The whole working copy as one JSON document, and the document applied back.

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelCore/Model/WireCodec.h"

namespace Quorvel {

QString DeckEditorModel::deckJSONText() const
{
    const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(draftDeck());
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

void DeckEditorModel::beginDeckJSON()
{
    m_sheets.setDeckJSONShown(true);
}

void DeckEditorModel::cancelDeckJSON()
{
    m_sheets.setDeckJSONShown(false);
}

std::optional<QString> DeckEditorModel::applyDeckJSON(const QString &text)
{
    QString error;
    const std::optional<Deck> deck = WireCodec::decoder().decode<Deck>(text.toUtf8(), &error);
    if (!deck)
        return invalidJSONPrefix + error;
    m_copy.replaceRows(*deck);
    {
        // Closed with the rows replaced: one change for both.
        const QSignalBlocker blocker(&m_sheets);
        m_sheets.setDeckJSONShown(false);
    }
    noteEdit();
    notifyRows();
    return std::nullopt;
}

} // namespace Quorvel
