#include "QuorvelCore/Model/SharedDeck.h"

#include "Platform/Memory/MallocArenas.h"

#include <QThreadPool>

#include <utility>

namespace Quorvel {

namespace {

// Fewer actions than this are freed in less time than a hand-off to the pool takes.
constexpr std::size_t freedAsideFrom = 256;

} // namespace

const SharedDeck &noSharedDeck()
{
    static const SharedDeck none = std::make_shared<const std::optional<Deck>>();
    return none;
}

void releaseAside(SharedDeck deck)
{
    if (!deck || !*deck || (*deck)->controls.size() < freedAsideFrom)
        return;
    QThreadPool::globalInstance()->start([deck = std::move(deck)]() mutable {
        deck.reset();
        giveBackFreedMemory();
    });
}

} // namespace Quorvel
