/*
 * Two placement helpers: centring a window's frame on the primary screen, and telling from the
 * platform's name whether placing windows works at all.
 */
#include "QuorvelWidgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Quorvel {

void centreOnScreen(QWidget *window)
{
    // With no primary screen the window is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

bool canPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace Quorvel
