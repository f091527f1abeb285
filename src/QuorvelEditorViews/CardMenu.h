#pragma once

#include <QMenu>

namespace Quorvel {

class ControlCard;
class DeckEditorModel;
class LiveStates;

// A card's ⋮ menu: rename, duplicate, copy a link, move, the advanced settings, JSON and remove,
// made afresh each time it opens from what the card shows then. Every entry names the card's row,
// so an entry chosen after the row moved acts on the row where it is now.
class CardMenu : public QMenu {
    Q_OBJECT

public:
    // model and live outlive the menu; the card is its parent.
    CardMenu(ControlCard *card, DeckEditorModel &model, LiveStates &live);

private:
    void fill();

    ControlCard *m_card;
    DeckEditorModel &m_model;
    LiveStates &m_live;
};

} // namespace Quorvel
