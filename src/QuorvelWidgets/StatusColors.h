#pragma once

#include <QColor>
#include <QPalette>

namespace Quorvel {

// The colours that carry meaning in the views: on or connected, needs the user, off, the quiet
// colours of unknown or idle, and the desktop's accent where it marks what is current.
// Everything else comes from the desktop's palette.
enum class StatusTone {
    none,
    green,
    orange,
    red,
    purple,
    blue,
    yellow,
    gray,
    secondary,
    tertiary,
    accent
};

// The tone's colour for this palette, for text and marks: readable as text on the palette's
// window and fields. The tone's hue darkened on a light window, lightened on a dark one, just as
// far as it needs; secondary and tertiary are the text faded as far as it still reads. none
// gives the palette's text colour.
QColor statusColor(StatusTone tone, const QPalette &palette);
// The tone's colour as a tint under text (a banner, a card): its hue as it is, since nothing is
// read in it. The same as statusColor for the text's own shades.
QColor statusFill(StatusTone tone, const QPalette &palette);
// Whether the tone is one of the meaningful colours (not the text's own shades).
bool isColourTone(StatusTone tone);
// Whether the palette's window is dark.
bool isDarkPalette(const QPalette &palette);

} // namespace Quorvel
