#pragma once

#include "QuorvelCore/Model/Deck.h"
#include "QuorvelOutside/ActionEntity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Quorvel {

// The actions of one deck as scripts meet them on the bus, made once for each deck and kept
// until the deck changes: every text written out as the bus carries it (BusText::outgoing), the
// titles folded for searching, and where each id a caller may send stands. A call then costs a
// look-up, a search or the marshalling of its answer, never a pass that writes out, folds or
// normalises the whole deck: a host's deck of long titles made each list take a tenth of a
// second, and each id sent was compared with every action, normalising both.
class BusActions {
public:
    BusActions() = default;
    explicit BusActions(const std::optional<Deck> &deck);

    // Every action in deck order.
    const QList<ActionEntity> &entities() const { return m_entities; }
    // The positions of the actions that an id a caller sent names (BusText::names), in deck
    // order: more than one when ids differ only in what the bus can't carry.
    QList<qsizetype> named(const QString &received) const;
    // The positions of the actions whose listed title holds text in any letter case, in deck
    // order. The search takes time in proportion to the titles and the text, whatever they hold.
    QList<qsizetype> titled(const QString &text) const;

private:
    QList<ActionEntity> m_entities;
    // The listed titles in their case-folded form.
    QList<QString> m_foldedTitles;
    qsizetype m_longestTitle = 0;
    // By the canonical form of the id as the bus delivers it.
    QHash<QString, QList<qsizetype>> m_byID;
};

} // namespace Quorvel
