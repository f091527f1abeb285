#pragma once

#include "FocusWalk.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <QWidget>

// Walks a window by keyboard from its start, as a user who just came to it would, and finds the
// steps that jump against the order the window is read in.
namespace FocusMark {

// Controls side by side are centred on each other and of a few pixels' different heights; a
// layout's spacing keeps controls above each other further apart than this.
constexpr int rowSlack = 4;

// Where a widget is on the screen.
inline QRect onScreen(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Whether the area `next` is read after the area `previous`: it starts below where the previous
// ends, or it is on the same line and starts right of where the previous ends.
inline bool readAfter(const QRect &previous, const QRect &next)
{
    const int previousEnd = previous.y() + previous.height();
    const int nextEnd = next.y() + next.height();
    if (next.y() >= previousEnd - rowSlack)
        return true;
    if (nextEnd <= previous.y() + rowSlack)
        return false;
    return next.x() >= previous.x() + previous.width() - rowSlack;
}

// Whether the area `right` is a column beside the block `left`: wholly right of it, and no taller
// than it reaches. Such a column is read after all of the block, wherever in it it sits.
inline bool besideAsColumn(const QRect &left, const QRect &right)
{
    return right.x() >= left.x() + left.width() - rowSlack && right.y() >= left.y() - rowSlack &&
           right.y() + right.height() <= left.y() + left.height() + rowSlack;
}

// One thing a stop sits in, from the stop itself out to the window: a widget, or a cell of a
// widget's layout (a layout nested in it), with where it is on the screen.
struct Holder {
    const QObject *which;
    QRect area;
};

// The layouts inside `layout`, outermost first, that hold `widget`; empty when none does.
inline QList<const QLayout *> layoutsHolding(const QLayout *layout, const QWidget *widget)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->widget() == widget)
            return {layout};
        if (const QLayout *inner = item->layout()) {
            QList<const QLayout *> path = layoutsHolding(inner, widget);
            if (!path.isEmpty()) {
                path.prepend(layout);
                return path;
            }
        }
    }
    return {};
}

// What a stop sits in, innermost first: the stop, the layouts that place it in its parent, the
// parent, and so on out to the window.
inline QList<Holder> holders(const QWidget *stop)
{
    QList<Holder> held{{stop, onScreen(stop)}};
    for (const QWidget *widget = stop; widget->parentWidget(); widget = widget->parentWidget()) {
        const QWidget *parent = widget->parentWidget();
        if (const QLayout *top = parent->layout()) {
            const QList<const QLayout *> path = layoutsHolding(top, widget);
            for (auto layout = path.crbegin(); layout != path.crend(); ++layout)
                held.append({*layout, QRect(parent->mapToGlobal((*layout)->geometry().topLeft()),
                                            (*layout)->geometry().size())});
        }
        held.append({parent, onScreen(parent)});
    }
    return held;
}

// Whether the stop `next` is read after the stop `previous`. The two are weighed where what holds
// them parts: the two cells (or widgets) of the nearest thing holding both. A cell that is a
// column beside the other's block is read after all of that block; otherwise the stops are read
// by their places.
inline bool stopReadAfter(const QWidget *previous, const QWidget *next)
{
    const QList<Holder> fromHolders = holders(previous);
    const QList<Holder> toHolders = holders(next);
    for (qsizetype from = 1; from < fromHolders.size(); ++from) {
        for (qsizetype to = 1; to < toHolders.size(); ++to) {
            if (fromHolders.at(from).which != toHolders.at(to).which)
                continue;
            const QRect fromCell = fromHolders.at(from - 1).area;
            const QRect toCell = toHolders.at(to - 1).area;
            if (besideAsColumn(fromCell, toCell))
                return true;
            if (besideAsColumn(toCell, fromCell))
                return false;
            return readAfter(fromHolders.first().area, toHolders.first().area);
        }
    }
    return readAfter(fromHolders.first().area, toHolders.first().area);
}

// Each step of the walk that goes against the reading order, from the window itself with nothing
// focused, by Tab (or by Shift+Tab, which goes the other way) until the first stop comes round
// again. Both places of a step are taken just after it: a scroll view brings the stop it reached
// into view, which moves the stop before it just as much when both are in it.
inline QStringList stepsAgainstReading(QWidget *window, bool backwards)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    QTest::keyClick(window, key);
    QList<QWidget *> stops;
    if (QWidget *first = QApplication::focusWidget())
        stops.append(first);
    QStringList against;
    while (!stops.isEmpty() && stops.size() < mostStops) {
        const QPointer<QWidget> from = stops.last();
        QTest::keyClick(from, key);
        QWidget *to = QApplication::focusWidget();
        if (!from || !to || to == stops.first() || stops.contains(to))
            break;
        const QRect fromArea = onScreen(from);
        const QRect toArea = onScreen(to);
        if (!(backwards ? stopReadAfter(to, from) : stopReadAfter(from, to)))
            against.append(QStringLiteral("%1 at %2,%3 → %4 at %5,%6")
                               .arg(describe(from))
                               .arg(fromArea.x())
                               .arg(fromArea.y())
                               .arg(describe(to))
                               .arg(toArea.x())
                               .arg(toArea.y()));
        stops.append(to);
    }
    return against;
}

} // namespace FocusMark
