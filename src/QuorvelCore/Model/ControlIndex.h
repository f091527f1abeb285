#pragma once

#include "QuorvelCore/Model/Deck.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Quorvel {

// Where each id of one deck stands, built once per deck: looking an id up costs one hash look-up,
// and at most one normalisation, where Deck::control normalises both texts of every comparison
// (a deck's thousands of ids looked up one by one took seconds). It finds what Deck::control
// finds: the first control whose id is canonically equivalent; an id spelled as the deck spells
// it is found without being normalised.
class ControlIndex {
public:
    ControlIndex() = default;
    explicit ControlIndex(const Deck &deck);

    // The position among the deck's controls of the control that id names, or none.
    std::optional<qsizetype> position(const QString &id) const;
    bool contains(const QString &id) const { return position(id).has_value(); }

private:
    // By the canonical form of the id.
    QHash<QString, qsizetype> m_canonical;
    // By the id as the deck spells it: how the host's own parts ask.
    QHash<QString, qsizetype> m_spelled;
};

} // namespace Quorvel
