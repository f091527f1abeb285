/*
 * A QLayout that places widgets in wrapped lines: it gives their size hints to FlowRows and
 * positions each widget at the offsets FlowRows returns. Each item is kept with a tight flag.
 * Adding or taking an item invalidates the layout, which also drops the cached height-for-width.
 * sizeHint lays everything out on one line, and minimumSize is the widest single item.
 */
#include "QuorvelEditorViews/FlowLayout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace Quorvel {

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget *parent)
    : QLayout(parent), m_lineSpacing(lineSpacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deleting a QWidgetItem leaves its widget alone; the widgets stay children of the parent
    // widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addWidget(QWidget *widget, bool tight)
{
    // Reparents the widget to the layout's parent widget, so it is shown and deleted along with
    // it.
    addChildWidget(widget);
    m_items.append(Entry{new QWidgetItem(widget), tight});
    invalidate();
}

void FlowLayout::truncate(int count)
{
    // Each removal shifts the next item down to count, so the loop ends once count reaches the
    // size.
    while (QLayoutItem *item = takeAt(count)) {
        delete item->widget();
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(Entry{item, false});
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

QList<FlowRows::Piece> FlowLayout::pieces() const
{
    QList<FlowRows::Piece> result;
    result.reserve(m_items.size());
    for (const Entry &entry : m_items) {
        // A hidden widget's item is empty and goes into the rows with a size of zero.
        const QSize size = entry.item->isEmpty() ? QSize() : entry.item->sizeHint();
        result.append(FlowRows::Piece{QSizeF(size), entry.tight});
    }
    return result;
}

int FlowLayout::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        const auto rows = FlowRows::rows(pieces(), double(width), double(spacing()));
        // Rounded up, so a fractional height never clips the last line.
        m_cachedHeight = int(std::ceil(FlowRows::height(rows, m_lineSpacing)));
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

void FlowLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

QSize FlowLayout::sizeHint() const
{
    // An infinite width keeps everything on one line, so the hint is the natural one-line size.
    const auto rows =
        FlowRows::rows(pieces(), std::numeric_limits<double>::infinity(), double(spacing()));
    return QSize(int(std::ceil(FlowRows::width(rows))),
                 int(std::ceil(FlowRows::height(rows, m_lineSpacing))));
}

QSize FlowLayout::minimumSize() const
{
    QSize widest;
    for (const Entry &entry : m_items)
        widest = widest.expandedTo(entry.item->minimumSize());
    // The height is left at 0: the real height comes from heightForWidth.
    return QSize(widest.width(), 0);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<FlowRows::Piece> all = pieces();
    const auto rows = FlowRows::rows(all, double(rect.width()), double(spacing()));
    double y = rect.top();
    for (const FlowRows::Row &row : rows) {
        double x = rect.left();
        for (qsizetype at = 0; at < row.items.size(); ++at) {
            const FlowRows::Placed &placed = row.items.at(at);
            x += placed.leading;
            // A piece wider than its line on its own (a chip naming a long host) gets the line,
            // less the punctuation that sticks to it, and shortens its text to fit.
            double followers = 0;
            for (qsizetype next = at + 1;
                 next < row.items.size() && all.at(row.items.at(next).index).tight; ++next)
                followers += FlowRows::tightGap + all.at(row.items.at(next).index).size.width();
            QSizeF size = all.at(placed.index).size;
            // Example: the line spans 0 to 200, x is 10, the piece is 250 wide and one tight piece
            // 5 wide follows it; followers is -1 + 5 = 4, so the width becomes min(250, 200 - 10 -
            // 4) = 186. Past the edge, the width is clamped at 0.
            size.setWidth(
                std::max(0.0, std::min(size.width(), rect.left() + rect.width() - x - followers)));
            // Each piece is centred vertically within its line's height.
            const double top = y + (row.height - size.height()) / 2;
            m_items.at(placed.index)
                .item->setGeometry(
                    QRect(QPoint(int(std::lround(x)), int(std::lround(top))), size.toSize()));
            x += size.width();
        }
        y += row.height + m_lineSpacing;
    }
}

} // namespace Quorvel
