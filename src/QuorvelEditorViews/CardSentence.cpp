/*
 * Lays out a sentence of text and chip pieces in a flow layout, and keeps its minimum height at
 * what the flow needs at its width. setPieces keeps the leading pieces that match the last call
 * and gives kept chips their new labels in place. It rebuilds only the rest. fit runs after each
 * rebuild, resize and layout request.
 */
#include "QuorvelEditorViews/CardSentence.h"

#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/FlowLayout.h"
#include "QuorvelEditorViews/Words.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QEvent>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int sentenceSpacing = 4;
constexpr int sentenceLineSpacing = 7;

} // namespace

CardSentence::CardSentence(QWidget *parent)
    : QWidget(parent), m_layout(new FlowLayout(sentenceSpacing, sentenceLineSpacing, this))
{
    setObjectName(QStringLiteral("sentence"));
    applyTextStyle(this, TextStyle::large);
    // Vertically the sentence never goes below the minimum height that fit sets, so wrapped lines
    // are never cut off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void CardSentence::setPieces(const QList<ActionSentence::Piece> &pieces, bool editable,
                             const ChipMaker &attach)
{
    const QList<Chip *> shown = chips();
    // Chips are kept only when every chip shown has the editability asked for; otherwise nothing
    // is kept and the whole sentence is built again.
    const bool sameChips = std::all_of(shown.cbegin(), shown.cend(), [editable](const Chip *chip) {
        return chip->isEditable() == editable;
    });
    qsizetype kept = 0;
    int keptItems = 0;
    if (sameChips) {
        qsizetype chipIndex = 0;
        while (kept < pieces.size() && kept < m_pieces.size()) {
            const ActionSentence::Piece &now = pieces.at(kept);
            const ActionSentence::Piece &before = m_pieces.at(kept);
            // Pieces match when both are chips, or both are text with the same words; a matching
            // chip's text may differ and is relabelled.
            if (now.part != before.part || (!now.part && now.text != before.text))
                break;
            if (now.part)
                shown.at(chipIndex++)->setLabel(now.text, now.warning);
            // Layout items kept: one for a chip, and for a text piece as many as Words::split
            // returns for it; truncate then cuts the layout after them.
            keptItems += now.part ? 1 : int(Words::split(now.text).size());
            ++kept;
        }
    }
    m_layout->truncate(keptItems);
    for (const ActionSentence::Piece &piece : pieces.sliced(kept)) {
        if (!piece.part) {
            Words::addTo(m_layout, piece.text, this);
            continue;
        }
        auto *chip = new Chip(piece.text, editable, piece.warning, this);
        // Only new chips go through attach; kept chips stay wired as they were.
        attach(chip, *piece.part);
        m_layout->addWidget(chip, false);
    }
    // Kept for comparing with the next call's pieces.
    m_pieces = pieces;
    fit();
}

QList<Chip *> CardSentence::chips() const
{
    return findChildren<Chip *>(Qt::FindDirectChildrenOnly);
}

QStringList CardSentence::texts() const
{
    QStringList texts;
    for (const ActionSentence::Piece &piece : m_pieces)
        texts.append(piece.text);
    return texts;
}

bool CardSentence::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Measured again whenever its pieces change, not only its width: a rebuilt sentence's new
    // pieces show only after the rebuild (the flow counts hidden pieces as nothing), and their
    // showing asks the layout again.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        fit();
    return handled;
}

void CardSentence::fit()
{
    // The flow's height at the current width becomes the least height, so the sentence grows and
    // shrinks as its lines wrap.
    const int height = m_layout->heightForWidth(width());
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

} // namespace Quorvel
