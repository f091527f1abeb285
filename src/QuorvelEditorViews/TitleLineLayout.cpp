/*
 * Places two items on one line: the first added is the title, the second the value, and any
 * further item is kept and deleted but never given a place. setGeometry asks titleWidth for the
 * title's share and gives the value what is left, up to what it asks for. sizeHint adds up the
 * widths the items want, while minimumSize asks only for height, so the line can shrink to any
 * width.
 */
#include "QuorvelEditorViews/TitleLineLayout.h"

#include <QWidget>

#include <algorithm>

namespace Quorvel {

namespace {

// The least share of a crowded line the value keeps, and the title the rest.
constexpr int valueShareDivisor = 3;

} // namespace

TitleLineLayout::TitleLineLayout(int spacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

TitleLineLayout::~TitleLineLayout()
{
    // Deleting a widget's layout item leaves the widget itself to its parent.
    qDeleteAll(m_items);
}

// Worked example: room 200, spacing 10, title wants 150, value wants 120; shared is 190, both
// together need 270, the value keeps min(120, 190/3 = 63) = 63, so the title gets 127 and the
// value the 63 after the spacing.
int TitleLineLayout::titleWidth(int room, int titleWants, int valueWants, int spacing)
{
    // With no value there is no spacing to keep: the title takes what it asks for, up to the whole
    // room.
    if (valueWants <= 0)
        return std::clamp(titleWants, 0, std::max(room, 0));
    const int shared = std::max(room - spacing, 0);
    if (titleWants + valueWants <= shared)
        return titleWants;
    // A value asking for less than a third of the line keeps all of it; only the title is cut.
    const int valueLeast = std::min(valueWants, shared / valueShareDivisor);
    return std::clamp(titleWants, 0, shared - valueLeast);
}

void TitleLineLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *TitleLineLayout::itemAt(int index) const
{
    // QList::value gives null past the end, which is how callers of itemAt find the last item.
    return m_items.value(index);
}

QLayoutItem *TitleLineLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TitleLineLayout::count() const
{
    return int(m_items.size());
}

bool TitleLineLayout::hasValue() const
{
    // The value takes room only when a second item exists, is not hidden and asks for some width.
    return m_items.size() > 1 && !m_items.at(1)->isEmpty() && m_items.at(1)->sizeHint().width() > 0;
}

QSize TitleLineLayout::sizeHint() const
{
    QSize hint;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize wants = item->sizeHint();
        // Spacing is added only once an earlier item has given the hint some width.
        hint.setWidth(hint.width() + wants.width() + (hint.width() > 0 ? spacing() : 0));
        hint.setHeight(std::max(hint.height(), wants.height()));
    }
    return hint;
}

QSize TitleLineLayout::minimumSize() const
{
    // Both may be cut to "…": the line asks only for the room of its tallest part.
    QSize least(0, 0);
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            least.setHeight(std::max(least.height(), item->minimumSize().height()));
    }
    return least;
}

Qt::Orientations TitleLineLayout::expandingDirections() const
{
    // The line takes all the width offered, so the title and value have room to split.
    return Qt::Horizontal;
}

void TitleLineLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    QLayoutItem *title = m_items.at(0);
    const int valueWants = hasValue() ? m_items.at(1)->sizeHint().width() : 0;
    const int titleShown =
        titleWidth(rect.width(), title->sizeHint().width(), valueWants, spacing());
    title->setGeometry(QRect(rect.x(), rect.y(), titleShown, rect.height()));
    // With only a title there is nothing more to place.
    if (m_items.size() < 2)
        return;
    const int valueLeft = rect.x() + titleShown + spacing();
    // QRect::right is left + width - 1, hence the +1; the value never reaches past the line, and
    // gets zero width when the title fills it.
    const int valueShown = std::clamp(valueWants, 0, std::max(rect.right() + 1 - valueLeft, 0));
    m_items.at(1)->setGeometry(QRect(valueLeft, rect.y(), valueShown, rect.height()));
}

} // namespace Quorvel
