#pragma once

namespace Quorvel {

// The rules every window of the program follows, installed once after the QApplication is made:
// icons that follow the palette, the focus ring, the keys kept by a control disabled while it has
// them, the focused control scrolled into sight, windows that open with nothing pressed, a
// readable palette, text cut with "…" and its whole text to point at, Tab in reading order,
// windows never shorter than their wrapped text needs, Shift+F10 for the context menu, and
// copied text that other programs read as it was (a lone surrogate half as U+FFFD, never "?").
// The program, the gallery, the walk over the gallery's pages and the benchmarks install them
// through this one call, so that none of them draws a window under other rules.
namespace ViewRules {
void install();
} // namespace ViewRules

} // namespace Quorvel
