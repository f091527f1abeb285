/*
 * Keeps a height for every row and works out the rows' tops only when they are read. setRows,
 * setMeasured and forgetMeasures change heights and mark the tops stale. top and rowsWithin
 * recompute all tops in one pass first. A row's height is its own measure, else the first measure
 * taken of its type, else the least height.
 */
#include "QuorvelEditorViews/CardPlaces.h"

#include "QuorvelClientUI/Editor/EditableControl.h"

#include <QHash>

#include <algorithm>

namespace Quorvel {

CardPlaces::CardPlaces(int spacing, int leastHeight)
    : m_spacing(spacing), m_leastHeight(leastHeight)
{
}

void CardPlaces::setRows(const QList<EditableControl> &rows)
{
    // Measures are carried over by id, so a row kept or moved keeps its height; new rows start
    // unmeasured (-1).
    QHash<QUuid, int> measured;
    for (size_t index = 0; index < m_ids.size(); ++index) {
        if (m_heights[index] >= 0)
            measured.insert(m_ids[index], m_heights[index]);
    }
    m_ids.clear();
    m_types.clear();
    m_heights.clear();
    m_ids.reserve(size_t(rows.size()));
    m_types.reserve(size_t(rows.size()));
    m_heights.reserve(size_t(rows.size()));
    for (const EditableControl &row : rows) {
        m_ids.push_back(row.id);
        m_types.push_back(row.control.type);
        m_heights.push_back(measured.value(row.id, -1));
    }
    m_placed = false;
}

qsizetype CardPlaces::indexOf(const QUuid &id) const
{
    const auto found = std::find(m_ids.cbegin(), m_ids.cend(), id);
    return found == m_ids.cend() ? -1 : qsizetype(found - m_ids.cbegin());
}

void CardPlaces::setMeasured(qsizetype index, int height)
{
    int &known = m_heights.at(size_t(index));
    // The same height again changes nothing, and the tops stay valid.
    if (known == height)
        return;
    known = height;
    // Only the first measure of a type sets its typical height: with a first button measured at
    // 80, every unmeasured button is placed at 80 until measured.
    int &typical = m_typical.at(size_t(m_types[size_t(index)]));
    if (typical == 0)
        typical = height;
    m_placed = false;
}

void CardPlaces::forgetMeasures()
{
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_typical = {};
    m_placed = false;
}

int CardPlaces::height(qsizetype index) const
{
    const int known = m_heights.at(size_t(index));
    if (known >= 0)
        return known;
    const int typical = m_typical.at(size_t(m_types[size_t(index)]));
    return typical > 0 ? typical : m_leastHeight;
}

void CardPlaces::placeAgain() const
{
    if (m_placed)
        return;
    m_placed = true;
    m_tops.resize(m_ids.size());
    // Example: heights 50 and 70 with spacing 12 give tops 0 and 62, and total() gives 62 + 70 =
    // 132.
    int y = 0;
    for (size_t index = 0; index < m_ids.size(); ++index) {
        m_tops[index] = y;
        y += height(qsizetype(index)) + m_spacing;
    }
}

int CardPlaces::top(qsizetype index) const
{
    placeAgain();
    return m_tops.at(size_t(index));
}

int CardPlaces::total() const
{
    if (m_ids.empty())
        return 0;
    return top(count() - 1) + height(count() - 1);
}

std::pair<qsizetype, qsizetype> CardPlaces::rowsWithin(int top, int bottom) const
{
    placeAgain();
    if (m_ids.empty() || bottom < top)
        return {-1, -1};
    // The first row that ends below top, then the last that starts above bottom.
    const auto first = std::partition_point(m_tops.cbegin(), m_tops.cend(), [&](const int &start) {
        // partition_point hands over only the value, so the index comes from its place in m_tops.
        const auto index = qsizetype(&start - m_tops.data());
        return start + height(index) <= top;
    });
    const auto end =
        std::partition_point(first, m_tops.cend(), [bottom](int start) { return start < bottom; });
    // Nothing met, as when the range falls wholly in a gap between two rows.
    if (first == end)
        return {-1, -1};
    return {qsizetype(first - m_tops.cbegin()), qsizetype(end - m_tops.cbegin()) - 1};
}

} // namespace Quorvel
