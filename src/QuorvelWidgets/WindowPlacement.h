#pragma once

class QWidget;

namespace Quorvel {

// Puts a window's frame in the middle of the primary screen's available area (the window
// manager may still place it elsewhere, on Wayland always).
void centreOnScreen(QWidget *window);

// Whether the program can put its windows where it wants and learn where they are. On Wayland
// the compositor places every window and a client never learns where: a window that grows may
// pass the screen's edge, and moving it back is not possible.
bool canPlaceWindows();

} // namespace Quorvel
