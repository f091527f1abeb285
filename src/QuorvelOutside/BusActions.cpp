#include "QuorvelOutside/BusActions.h"

#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelOutside/BusText.h"

#include <algorithm>
#include <functional>

namespace Quorvel {

namespace {

// Each code point folded as Qt's case-insensitive comparisons fold it.
QString folded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const uint codePoint : text.toUcs4()) {
        const char32_t fold = QChar::toCaseFolded(char32_t(codePoint));
        if (QChar::requiresSurrogates(fold)) {
            out += QChar(QChar::highSurrogate(fold));
            out += QChar(QChar::lowSurrogate(fold));
        } else {
            out += QChar(char16_t(fold));
        }
    }
    return out;
}

} // namespace

BusActions::BusActions(const std::optional<Deck> &deck)
{
    m_entities = ActionEntity::list(deck);
    m_foldedTitles.reserve(m_entities.size());
    for (qsizetype i = 0; i < m_entities.size(); ++i) {
        ActionEntity &entity = m_entities[i];
        entity.id = BusText::outgoing(entity.id);
        entity.title = BusText::outgoing(entity.title);
        entity.kind = BusText::outgoing(entity.kind);
        entity.icon = BusText::outgoing(entity.icon);
        m_byID[canonicalText(BusText::delivered(entity.id))].append(i);
        m_foldedTitles.append(folded(entity.title));
        m_longestTitle = std::max(m_longestTitle, m_foldedTitles.last().size());
    }
}

QList<qsizetype> BusActions::named(const QString &received) const
{
    // No id is that long, however it is written out: nothing to normalise.
    if (received.size() > BusText::longestSentID)
        return {};
    return m_byID.value(canonicalText(received));
}

QList<qsizetype> BusActions::titled(const QString &text) const
{
    QList<qsizetype> found;
    // Folding keeps each character one character, of one or two units: a text over twice the
    // longest title can't be in one, and is not even folded.
    if (text.size() > 2 * m_longestTitle)
        return found;
    const QString needle = folded(text);
    if (needle.size() > m_longestTitle)
        return found;
    // Boyer-Moore with its good-suffix rule finds the first match in linear time; Qt's own search
    // is quadratic for texts such as "baaa…" in "aaaa…".
    const QStringView sought(needle);
    const std::boyer_moore_searcher searcher(sought.utf16(), sought.utf16() + sought.size());
    for (qsizetype i = 0; i < m_foldedTitles.size(); ++i) {
        const QStringView title(m_foldedTitles.at(i));
        const char16_t *end = title.utf16() + title.size();
        if (std::search(title.utf16(), end, searcher) != end || sought.isEmpty())
            found.append(i);
    }
    return found;
}

} // namespace Quorvel
