#pragma once

#include <QString>

// Text the program did not write itself (device and host names, deck and action titles, links,
// other apps' words), made safe for a log line or a notice: it can neither start a line of its
// own, nor reorder what a reader sees around it, nor flood the log.
namespace Quorvel::OutsideText {

// User-perceived characters of a shown text (a name, a notice's title) kept.
inline constexpr qsizetype maxShownCharacters = 64;
// UTF-16 units of a shown text kept, so that 64 characters each made of endless combining marks
// still make a short text; room for 64 emoji of up to 8 units.
inline constexpr qsizetype maxShownUnits = 512;
// Characters of one piece of outside text written into a log line.
inline constexpr qsizetype maxLogLength = 160;

// A character that takes no room of its own yet changes what the text around it looks like, that
// a field would draw as nothing, or that passes for another: every format character (direction
// embeddings, overrides and isolates with their pops, the left-to-right, right-to-left and Arabic
// letter marks, zero-width spaces and joiners, the word joiner, the byte order mark, the soft
// hyphen, tags), every control character except tab and line feed, the line and paragraph
// separators, and every space other than U+0020 (a no-break space reads as a plain one, yet a
// shell takes the words around it as one).
bool isHidden(char32_t character);
bool holdsHidden(const QString &text);

// The text with each hidden character written out as "<U+XXXX>" (at least four hexadecimal
// digits), so a command that runs "evil" can't read as "live": the one way outside text is shown
// where the user reads or chooses it.
QString withHiddenShown(const QString &text);

// The text for a log line: backslashes doubled, control, separator, direction and other hidden
// characters written as \n, \t or \u{XXXX}, clipped to maxLogLength characters with "…" and the
// original length appended when clipped.
QString forLog(const QString &text);

// The text to show on one line (a name, a notice's title): control, line-separator and
// text-direction characters replaced by U+FFFD, clipped to maxShownCharacters user-perceived
// characters and maxShownUnits units, the last of them "…" where the text was clipped.
QString forShowing(const QString &text);

} // namespace Quorvel::OutsideText
