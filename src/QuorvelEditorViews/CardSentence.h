#pragma once

#include "QuorvelEditorViews/ActionSentence.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace Quorvel {

class Chip;
class FlowLayout;

// A card's sentence: its words and chips wrapped as text is. It tells the boxes around it only a
// minimum height, set whenever its width or its pieces change: boxes asking every sentence for its
// height at each width is what made a large deck slow to show.
class CardSentence : public QWidget {
    Q_OBJECT

public:
    // Gives a chip just made its popover.
    using ChipMaker = std::function<void(Chip *chip, ActionSentence::Part part)>;

    explicit CardSentence(QWidget *parent = nullptr);

    // Shows the pieces. The leading pieces of the same shape as those shown are kept, their chips
    // given the new words in place, so that an open popover stays open: the type's chip leads
    // every sentence, and its choice changes only what follows it. Chips are made editable or
    // not; every chip made is handed to attach.
    void setPieces(const QList<ActionSentence::Piece> &pieces, bool editable,
                   const ChipMaker &attach);
    QList<Chip *> chips() const;
    QStringList texts() const;

    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent *event) override;

private:
    void fit();

    FlowLayout *m_layout;
    QList<ActionSentence::Piece> m_pieces;
};

} // namespace Quorvel
