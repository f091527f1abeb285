#pragma once

#include "QuorvelCore/Link/DeviceText.h"

#include <QString>

// Text as it crosses the session bus. A D-Bus string is UTF-8 without NUL: Qt cut a text at its
// first NUL and turned each lone UTF-16 half into "?", without a word; and Qt's D-Bus layer drops
// one leading U+FEFF from every string it receives, so an id that starts with one was listed yet
// could not be run.
//
// Every text that goes out carries each NUL and each lone UTF-16 half written as "<U+XXXX>", the
// program's way of writing a character that is not shown as itself; every other character goes
// as it is (a U+FEFF at the start too). An id comes back the way a list gave it, and names the
// action whose id the list gives that way.
namespace Quorvel::BusText {

// The longest a character is written out ("<U+XXXX>").
inline constexpr qsizetype longestWrittenOut = 8;
// The longest text a caller can send for an id: the longest id, every character written out.
// A longer text is no id, whatever it holds, and is turned away by its length alone.
inline constexpr qsizetype longestSentID = DeviceText::maxIdLength * longestWrittenOut;

// The text as the bus gives it out.
QString outgoing(const QString &text);
// What the bus hands us when a caller sends text: text without one leading U+FEFF.
QString delivered(const QString &text);
// Whether an id received from a caller names the action whose id is heldID: the caller sent the
// id as a list gave it (canonically equivalent texts name the same action, as everywhere).
bool names(const QString &heldID, const QString &received);
// The received text with the characters outgoing wrote out put back, for how long the text the
// caller means is. Read only up to just past longestSentID: a text longer than that means a
// text longer than any id, which is all its length is asked for.
QString meant(const QString &received);

} // namespace Quorvel::BusText
