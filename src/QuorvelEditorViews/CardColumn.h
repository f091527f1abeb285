#pragma once

#include <QList>
#include <QWidget>

namespace Quorvel {

// The editor's cards, one under another at the column's width, each as tall as it asks. The
// column places them itself, once per pass of the event loop, instead of through a box layout:
// Qt lays out every ancestor's layout again at once whenever a control is shown inside a card, so
// with a box layout each control a card built while shown cost a pass over every card, and a
// large deck took the square of its size to build.
class CardColumn : public QWidget {
    Q_OBJECT

public:
    explicit CardColumn(int spacing, QWidget *parent = nullptr);

    // The cards in order. Each becomes a child of the column; a card left out is no longer
    // placed (the caller hides or deletes it).
    void setCards(const QList<QWidget *> &cards);
    const QList<QWidget *> &cards() const { return m_cards; }
    // The cards that meet the rows from top to bottom (the column's coordinates), in order, as
    // last placed: found by halving, not by a walk over every card.
    QList<QWidget *> cardsBetween(int top, int bottom) const;
    // Places the cards now, or once the events waiting are handled (a card asked for another
    // size: several such asks in one pass place the cards once).
    void layOutNow();
    void layOutLater();

signals:
    // The cards were placed again: any of them may have moved, and the column's height changed.
    void laidOut();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_cards;
    // The top of each card, in the order of m_cards, and where the last one ends.
    QList<int> m_tops;
    QList<int> m_bottoms;
    int m_spacing;
    bool m_due = false;
};

} // namespace Quorvel
