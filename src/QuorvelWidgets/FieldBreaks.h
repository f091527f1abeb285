#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// How a multi-line field keeps the characters of the text it was given that its document stores
// as others. The document holds each paragraph as a block and stores every break between blocks
// as U+2029, whether the text had a line feed, a carriage return, a CR LF pair or a paragraph
// separator there; a line separator (U+2028) stays in its paragraph as it is, and Shift+Return
// types one. Qt's two frame marks (U+FDD0, U+FDD1), which the document would also take for
// breaks, drawing a line break the text does not have, are handed to it as U+FFFD, which it
// draws as a mark of its own. Reading the document back therefore needs, for each U+2029, U+2028
// and U+FFFD of its raw text, what stood there in the text: these are that list and its uses. A
// break the field made itself (Return, Shift+Return, text the program inserts) reads as a line
// feed, and a U+FFFD it was not given as itself; a pasted or dropped text keeps the characters it
// came with.
namespace Quorvel::FieldBreaks {

// A character of a document's raw text that stands for another: U+2029, U+2028 or U+FFFD.
bool isStored(QChar character);

// The text as the field hands it to its document: each frame mark as U+FFFD.
QString forDocument(const QString &text);

// The characters of text that its document stores as one of the stored characters, as the text
// writes them, in order.
QList<QString> of(const QString &text);

// The document's raw text with each stored character written as breaks says (a line feed for a
// break, and the character itself for U+FFFD, where the list runs short).
QString restored(QStringView raw, const QList<QString> &breaks);
// The same for the part of the raw text from start to end (a selection's).
QString restored(QStringView raw, const QList<QString> &breaks, qsizetype start, qsizetype end);

// The list after a change of the document: raw is its text now, in which the added characters
// start at position; the entries before it are kept, as are those after the change. The new ones
// are inserted, the entries of the text the change put in (a paste's own) when they are as many
// as the change made; otherwise each reads as the field's own (a line feed, or U+FFFD itself).
QList<QString> afterChange(const QList<QString> &breaks, const QString &raw, int position,
                           int added, const QList<QString> &inserted = {});

} // namespace Quorvel::FieldBreaks
