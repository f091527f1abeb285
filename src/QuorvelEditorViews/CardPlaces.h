#pragma once

#include "QuorvelCore/Model/ControlType.h"

#include <QList>
#include <QUuid>

#include <array>
#include <utility>
#include <vector>

namespace Quorvel {

struct EditableControl;

// Where each row's card goes in the editor's column, whether the card is made or not: every row
// has a height (the card's as last measured at the column's width; else the first measured card
// of its kind, a button's sentence being shorter than a switch's; else a card's least), and the
// rows follow each other with the spacing between them. Only the cards near the view are made,
// so the heights of the others are what the view scrolls over.
class CardPlaces {
public:
    CardPlaces(int spacing, int leastHeight);

    // The rows in order. A row kept (by its id) keeps its measured height.
    void setRows(const QList<EditableControl> &rows);
    qsizetype count() const { return qsizetype(m_ids.size()); }
    const QUuid &id(qsizetype index) const { return m_ids.at(size_t(index)); }
    // The row's index by its id; -1 for a row not here. A walk over the rows.
    qsizetype indexOf(const QUuid &id) const;

    // The card of the row was measured at the column's width.
    void setMeasured(qsizetype index, int height);
    bool isMeasured(qsizetype index) const { return m_heights.at(size_t(index)) >= 0; }
    // The column's width changed: every height measured before is a guess again.
    void forgetMeasures();

    int top(qsizetype index) const;
    int height(qsizetype index) const;
    // From the first row's top to the last row's end.
    int total() const;
    // The first and the last row whose place meets the rows top to bottom (both included); -1,
    // -1 for none.
    std::pair<qsizetype, qsizetype> rowsWithin(int top, int bottom) const;

private:
    void placeAgain() const;

    int m_spacing;
    int m_leastHeight;
    std::vector<QUuid> m_ids;
    std::vector<ControlType> m_types;
    // Measured heights; -1 for a row not measured at this width.
    std::vector<int> m_heights;
    // The first measured height of each kind of action at this width; 0 for none yet.
    std::array<int, RawEnumTraits<ControlType>::cases.size()> m_typical{};
    // Each row's top, worked out again after any height changed.
    mutable std::vector<int> m_tops;
    mutable bool m_placed = false;
};

} // namespace Quorvel
