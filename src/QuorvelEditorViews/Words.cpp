/*
 * Splits a sentence's plain text at spaces into words and marks each word made only of the four
 * punctuation marks as tight. It then adds one WordLabel per word to a flow layout and passes that
 * mark along.
 */
#include "QuorvelEditorViews/Words.h"

#include "QuorvelEditorViews/FlowLayout.h"
#include "QuorvelEditorViews/WordLabel.h"

#include <algorithm>

namespace Quorvel {

QList<Words::Word> Words::split(const QString &text)
{
    QList<Word> words;
    for (const QString &piece : text.split(u' ', Qt::SkipEmptyParts))
        words.append(Word{piece, isTight(piece)});
    return words;
}

bool Words::isTight(const QString &word)
{
    static const QString punctuation = QStringLiteral(".,;:");
    // An empty word counts as not tight, even though all_of over an empty range would hold.
    return !word.isEmpty() &&
           std::all_of(word.cbegin(), word.cend(), [](QChar c) { return punctuation.contains(c); });
}

void Words::addTo(FlowLayout *layout, const QString &text, QWidget *parent)
{
    for (const Word &word : split(text)) {
        auto *label = new WordLabel(word.text, parent);
        label->setObjectName(QStringLiteral("word"));
        layout->addWidget(label, word.tight);
    }
}

} // namespace Quorvel
