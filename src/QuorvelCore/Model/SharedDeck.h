#pragma once

#include "QuorvelCore/Model/Deck.h"

#include <memory>
#include <optional>

namespace Quorvel {

// A deck that several owners hold at once (the session that received it, the views that show it,
// the file kept of it) without a copy each: it is never changed, only replaced. A deck at the
// message limit holds over ten thousand actions, which took tens of milliseconds to copy on a
// loaded machine, and as long again to free.
using SharedDeck = std::shared_ptr<const std::optional<Deck>>;

// No deck, as every owner holds it before the first one comes.
const SharedDeck &noSharedDeck();

// Lets go of the deck on Qt's thread pool: when no one else holds it by then, its actions are
// freed there rather than on the event loop. Every owner on the event loop lets go of a large
// deck this way, so that the last one to let go is a task of the pool. A small deck is let go of
// at once.
void releaseAside(SharedDeck deck);

} // namespace Quorvel
