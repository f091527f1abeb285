#pragma once

#include <QPalette>
#include <QString>

// Once at start, before the first icon is drawn: lets the icon table find the desktop's icons also
// where the platform names no theme (the offscreen platform, a bare X11 session), and keeps the
// icons readable on the palette. A theme's icons are drawn for one kind of background: Breeze's
// are dark, and on a dark colour scheme whose desktop still names Breeze they vanish (#232629 on
// #31363B). Where the palette is dark and the theme has a dark variant ("breeze-dark"), that is
// used, and the light one again when the palette turns light: through every palette change.
namespace Quorvel::IconTheme {

// The theme every lookup falls back to, and the one used when the platform names none.
inline constexpr char fallbackTheme[] = "breeze";
inline constexpr char iconFolder[] = "/usr/share/icons";

// Once, after the QApplication is made; again only sets the themes anew.
void setUp();
// The variant of theme drawn for the palette: "<theme>-dark" on a dark palette, the theme
// without "-dark" on a light one, where that theme is installed; otherwise theme itself.
QString variantFor(const QString &theme, const QPalette &palette);

} // namespace Quorvel::IconTheme
