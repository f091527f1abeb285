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
// a field would draw as nothing or as something else, or that passes for another: every format
// character (direction embeddings, overrides and isolates with their pops, the left-to-right,
// right-to-left and Arabic letter marks, zero-width spaces and joiners, the word joiner, the byte
// order mark, the soft hyphen, tags), the other characters Unicode has drawn as nothing (the
// combining grapheme joiner, the Hangul fillers, the Khmer inherent vowels, the code points kept
// for more of them), every control character except tab and line feed (NUL among them), the line
// and paragraph separators, every space other than U+0020 (a no-break space reads as a plain one,
// yet a shell takes the words around it as one), the noncharacters (U+FDD0 to U+FDEF and the last
// two of every plane: Qt's text documents take U+FDD0 and U+FDD1 for frame marks and break a line
// there) and a lone half of a UTF-16 surrogate pair (no encoding can write it: Qt writes "?" in its
// place). Variation selectors are not among them: they only choose how the character before them
// is drawn, and most emoji carry one.
bool isHidden(char32_t character);
bool holdsHidden(const QString &text);

// A character that ends a line: line feed, carriage return, vertical tab, form feed, next line
// (U+0085), line separator (U+2028) and paragraph separator (U+2029).
bool isLineBreak(char32_t character);

// The text with each line break (a carriage return and line feed pair counting as one) turned
// into one space.
QString oneLine(const QString &text);

// Outside text for one line of the program's own words (a host's name in "Save to %1", a title
// in a heading or a window's title): its line breaks as spaces (oneLine), then every other hidden
// character written out (withHiddenShown). Showing it again changes nothing.
QString oneLineShown(const QString &text);

// The text with each hidden character written out as "<U+XXXX>" (at least four hexadecimal
// digits; a lone half as itself, "<U+D800>"), so a command that runs "evil" can't read as "live":
// the one way outside text is shown where the user reads or chooses it.
QString withHiddenShown(const QString &text);

// The text for a log line: backslashes doubled, control, separator, direction and other hidden
// characters written as \n, \t or \u{XXXX}, clipped to maxLogLength characters with "…" and the
// original length appended when clipped.
QString forLog(const QString &text);

// The text to show on one line (a name, a notice's title): control, line-separator and
// text-direction characters, noncharacters and lone halves replaced by U+FFFD, clipped to
// maxShownCharacters user-perceived characters and maxShownUnits units, the last of them "…"
// where the text was clipped.
QString forShowing(const QString &text);

} // namespace Quorvel::OutsideText
