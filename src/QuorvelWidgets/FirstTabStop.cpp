/*
 * Walks the window's focus chain once round, returning the first match.
 */
#include "QuorvelWidgets/FirstTabStop.h"

#include <QWidget>

namespace Quorvel {

QWidget *firstTabStop(QWidget *within)
{
    QWidget *window = within->window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        // Shown as seen from the window, so a window not shown yet still yields its stops.
        if (within->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isVisibleTo(window) && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

} // namespace Quorvel
