#pragma once

#include <QWidget>

#include <map>

namespace Quorvel {

class CardPlaces;

// The editor's cards that are made, each at its row's place (CardPlaces) at the column's width,
// the column as tall as every row. The column places them itself, once per pass of the event
// loop, instead of through a box layout: Qt lays out every ancestor's layout again at once
// whenever a control is shown inside a card, so a box layout cost a pass over every card for each
// control shown.
class CardColumn : public QWidget {
    Q_OBJECT

public:
    // places outlives the column.
    CardColumn(CardPlaces &places, QWidget *parent = nullptr);

    // The cards made, by their row's index. Each becomes a child of the column; a card left out
    // is no longer placed (the caller hides or deletes it).
    void setCards(std::map<qsizetype, QWidget *> cards);
    const std::map<qsizetype, QWidget *> &cards() const { return m_cards; }
    // Measures and places the cards now, or once the events waiting are handled (a card asked
    // for another size: several such asks in one pass place the cards once).
    void layOutNow();
    void layOutLater();

signals:
    // The cards were placed again: any of them may have moved, and the column's height changed.
    void laidOut();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CardPlaces &m_places;
    std::map<qsizetype, QWidget *> m_cards;
    bool m_due = false;
};

} // namespace Quorvel
