#pragma once

// The deck editor's figures at every size up to the message's limit, each beside its floor and
// the same figure of the build compared (ui_bench `scale` and `editor`; see EditorBench.cpp).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Quorvel {
class DeckEditorView;
}

namespace Quorvel::Bench {

// The sizes the editor is measured at: from a small deck to about as many actions as one message
// carries.
inline constexpr int editorSizes[] = {200, 1000, 5000, 11000};

// Measures the editor at every size and prints each figure beside its floor and, when compared
// holds the output of the build compared, beside that build's same figure. floorsProgram is this
// program: the floors are measured by it in a process of their own, without the program's rules.
bool editorFigures(int runs, const QByteArray &compared, const QString &floorsProgram);

// Shows the editor and waits as a user who waits a moment: the build before this round built
// every card meanwhile. False when it did not settle within the step limit.
bool showSettled(DeckEditorView &view);

// The floors of the editor's figures for the counts of cards given ("SIZE:SHOWN:SCROLLED" each:
// how many cards the editor made to show its first view and to show the middle of the deck),
// printed for editorFigures to read; run without the program's rules. 0 on success.
int editorFloors(int runs, const QStringList &counts);

} // namespace Quorvel::Bench
