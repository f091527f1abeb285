/*
 * Lays out a deck's column where only some rows exist as widgets. setPlaces gives every row, made
 * or not, a top and a height. The made rows are held in a map from row index to layout item, so
 * that iterating the map follows deck order. sizeHint takes its height from the last place, and
 * setGeometry moves each made row to its place, full width. putRow, takeRow and rowAt work by row
 * index, while Qt's itemAt and takeAt work by position in the map.
 */
#include "QuorvelClientViews/DeckRowsLayout.h"

#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Quorvel {

DeckRowsLayout::DeckRowsLayout(QWidget *parent) : QLayout(parent) {}

DeckRowsLayout::~DeckRowsLayout()
{
    // The layout owns the items; deleting a QWidgetItem leaves its widget alone.
    for (const auto &[index, item] : m_items)
        delete item;
}

void DeckRowsLayout::setPlaces(std::vector<Place> places)
{
    m_places = std::move(places);
    // New places change the column's height and every made row's geometry, so the layout is
    // recomputed.
    invalidate();
}

int DeckRowsLayout::columnHeight() const
{
    // The bottom of the last place; the row spacing after it does not count. With no places the
    // height is 0.
    return m_places.empty() ? 0 : m_places.back().top + m_places.back().height;
}

std::pair<int, int> DeckRowsLayout::rowsWithin(int top, int bottom) const
{
    // The places are in order and do not overlap: the first that ends below top, and the last
    // that starts above bottom.
    const auto first =
        std::partition_point(m_places.cbegin(), m_places.cend(),
                             [top](const Place &p) { return p.top + p.height <= top; });
    // The search for the end starts at first, since the places are sorted. E.g. for places {0,20},
    // {26,20} and {52,20}, rowsWithin(30, 60) finds first = 1 (26 + 20 > 30) and end = 3, giving
    // {1, 2}.
    const auto end = std::partition_point(first, m_places.cend(),
                                          [bottom](const Place &p) { return p.top < bottom; });
    // An empty range, e.g. one that is wholly past the last place.
    if (first == end)
        return {-1, -1};
    return {int(first - m_places.cbegin()), int(end - m_places.cbegin()) - 1};
}

void DeckRowsLayout::putRow(int index, QWidget *row)
{
    // Makes the row a child of the layout's widget if it is not one already.
    addChildWidget(row);
    // A row already at this index loses only its item; its widget is neither deleted nor hidden
    // here.
    delete std::exchange(m_items[index], new QWidgetItem(row));
    invalidate();
}

QWidget *DeckRowsLayout::takeRow(int index)
{
    const auto found = m_items.find(index);
    if (found == m_items.end())
        return nullptr;
    // The item goes, but the widget is handed back to the caller, who then decides its fate.
    QWidget *row = found->second->widget();
    delete found->second;
    m_items.erase(found);
    invalidate();
    return row;
}

QWidget *DeckRowsLayout::rowAt(int index) const
{
    const auto found = m_items.find(index);
    return found == m_items.end() ? nullptr : found->second->widget();
}

void DeckRowsLayout::addItem(QLayoutItem *item)
{
    // Qt's own additions go after the rows made.
    m_items.emplace(m_items.empty() ? 0 : m_items.rbegin()->first + 1, item);
    invalidate();
}

QLayoutItem *DeckRowsLayout::itemAt(int index) const
{
    // Here index is a position in the map, not a row index: with rows 3 and 7 made, itemAt(1) is
    // row 7.
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    // std::next walks the map, so this costs in proportion to the position.
    return std::next(m_items.begin(), index)->second;
}

QLayoutItem *DeckRowsLayout::takeAt(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    const auto at = std::next(m_items.begin(), index);
    QLayoutItem *item = at->second;
    // Ownership of the item passes to the caller.
    m_items.erase(at);
    invalidate();
    return item;
}

int DeckRowsLayout::count() const
{
    return int(m_items.size());
}

QSize DeckRowsLayout::sizeHint() const
{
    int width = 0;
    for (const auto &[index, item] : m_items)
        width = std::max(width, item->minimumSize().width());
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(),
            columnHeight() + margins.top() + margins.bottom()};
}

QSize DeckRowsLayout::minimumSize() const
{
    // The minimum equals the hint, so the column is never squeezed below the height of all its
    // places.
    return sizeHint();
}

Qt::Orientations DeckRowsLayout::expandingDirections() const
{
    // The column grows in neither direction; its size comes from the places alone.
    return {};
}

void DeckRowsLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inside = contentsRect();
    for (const auto &[index, item] : m_items) {
        // An item whose index has no place, such as one left over after setPlaces shortened the
        // list, keeps its old geometry.
        if (index >= int(m_places.size()))
            continue;
        const Place &place = m_places[std::size_t(index)];
        item->setGeometry(QRect(inside.x(), inside.y() + place.top, inside.width(), place.height));
    }
}

} // namespace Quorvel
