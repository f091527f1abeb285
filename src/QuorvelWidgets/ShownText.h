#pragma once

#include <QString>

// How outside text (titles, commands) is shown where it must not mislead: on one line in a
// one-line place, and with the characters that change how text looks without being seen made
// visible. What is stored and run is never changed by these; they only make the shown text.
namespace Quorvel::ShownText {

// A character that ends a line: line feed, carriage return, vertical tab, form feed, next line
// (U+0085), line separator (U+2028) and paragraph separator (U+2029) (OutsideText::isLineBreak).
bool isLineBreak(char32_t character);

// The text with each line break (a carriage return and line feed pair counting as one) turned
// into one space: what a one-line field takes from a paste or a drop, and how a one-line place
// shows a title that holds breaks (OutsideText::oneLine).
QString oneLine(const QString &text);

// The text up to its first line break, followed by "…" when anything but white space comes after
// it: a one-line place that shows where lines are left out.
QString firstLine(const QString &text);

// The program's one rule for hidden characters (OutsideText::isHidden: format and control
// characters, the others drawn as nothing, line and paragraph separators, spaces other than
// U+0020, noncharacters and lone halves of surrogate pairs), as the widgets use it.
bool isHidden(char32_t character);
bool holdsHidden(const QString &text);

// The text with each hidden character written out as "<U+XXXX>" (OutsideText::withHiddenShown).
QString withHiddenShown(const QString &text);

// Characters of a one-line place's text shown: more than the widest screen holds on one line.
inline constexpr qsizetype longestOneLine = 1024;

// A title or name for a one-line place: its line breaks as spaces (oneLine), then every other
// hidden character written out (withHiddenShown), as OutsideText::oneLineShown, which the models'
// words use too; its first longestOneLine characters, the last of them "…" when it is longer.
QString oneLineShown(const QString &text);

// A label for a button, a menu's item or a check box that holds outside text (a host's name, a
// title): there "&" marks the letter of a keyboard shortcut and "&&" is an "&", so each "&" is
// doubled to show as itself. The program's own labels mark no shortcut letters. "AT&T" stayed
// "ATT", with Alt+T clicking the button.
QString forButton(const QString &label);

// JSON text with each hidden character inside its strings written as a "\uXXXX" escape, so that a
// JSON view shows them and keeps them through an edit: the text parses to the same values. An
// escaped "/" is written as "/", as a person writes it. Text outside strings is left alone.
QString jsonWithHiddenEscaped(const QString &json);

} // namespace Quorvel::ShownText
