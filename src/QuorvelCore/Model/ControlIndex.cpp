/*
 * Builds two hash tables from one deck, one by the id as spelled and one by its canonical form.
 * Both map to the position of the first control with that canonical id, and position tries the
 * spelling first.
 */
#include "QuorvelCore/Model/ControlIndex.h"

#include "QuorvelCore/Model/CanonicalText.h"

namespace Quorvel {

ControlIndex::ControlIndex(const Deck &deck)
{
    const qsizetype count = qsizetype(deck.controls.size());
    m_canonical.reserve(count);
    m_spelled.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &id = deck.controls[size_t(i)].id;
        // A spelling already seen has its entry, so skipping it keeps the first control's position
        // and avoids normalising it again.
        if (m_spelled.contains(id))
            continue;
        // The first control of a canonical id is the one that stays.
        const QString canonical = canonicalText(id);
        auto first = m_canonical.constFind(canonical);
        if (first == m_canonical.cend())
            first = m_canonical.insert(canonical, i);
        // Every spelling points at the first position of its canonical id, so a later equivalent
        // spelling finds the earlier control.
        m_spelled.insert(id, *first);
    }
}

std::optional<qsizetype> ControlIndex::position(const QString &id) const
{
    if (const auto spelled = m_spelled.constFind(id); spelled != m_spelled.cend())
        return *spelled;
    // Only a spelling the deck never used costs a normalisation.
    if (const auto found = m_canonical.constFind(canonicalText(id)); found != m_canonical.cend())
        return *found;
    return std::nullopt;
}

} // namespace Quorvel
