#pragma once

#include <QClipboard>
#include <QObject>

namespace Quorvel {

// Text the program puts on the clipboard or the primary selection (a copy, a cut, a selection on
// X11, from any field or label) reaches other programs as UTF-8, which can't hold a lone half of
// a UTF-16 surrogate pair: Qt writes "?" in its place, a character of its own that reads as part
// of the title or command. Each lone half goes as U+FFFD instead, the character every program
// shows for one that could not be carried, which no shell reads as syntax ("<U+D800>", as the
// windows show it, would be a redirection there). Every other character goes as it is, hidden or
// not: the clipboard gives what the field holds.
//
// Installed once for the program, it sets every copy the program makes again with the carried
// text as the copy is made (X11 and the offscreen platform keep the copied text as it was set).
// Qt's Wayland clipboard writes the text as UTF-8 as it is set, before anyone can see it: there
// the fields that copy outside text (LineField, PlainTextField, PlainLabel) copy through copy(),
// which carries the text itself.
class ClipboardText : public QObject {
    Q_OBJECT

public:
    // Every copy of the application from now on. Once, after the QApplication is made; again
    // does nothing.
    static void install();

    // The text as the clipboard carries it: each lone half as U+FFFD.
    static QString carried(const QString &text);
    // Puts text on the clipboard (or the selection) as it is carried.
    static void copy(const QString &text, QClipboard::Mode mode = QClipboard::Clipboard);

private:
    explicit ClipboardText(QObject *parent);
    void takeOver(QClipboard::Mode mode);
};

} // namespace Quorvel
