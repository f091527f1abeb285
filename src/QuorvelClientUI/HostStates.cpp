#include "QuorvelClientUI/HostStates.h"

#include "Platform/Text/TextClip.h"
#include "QuorvelCore/ObservedField.h"

#include <algorithm>

namespace Quorvel {

namespace {

// The detail cut to at most limit units, ending in "…" when cut; a surrogate pair stays whole.
std::optional<QString> clippedDetail(const std::optional<QString> &detail, qsizetype limit)
{
    if (!detail || detail->size() <= limit)
        return detail;
    return clipWithEllipsis(*detail, limit);
}

} // namespace

HostStates::HostStates(QObject *parent) : QObject(parent) {}

qsizetype HostStates::detailLimit(qsizetype actions)
{
    if (actions <= 0)
        return longestDetail;
    return std::clamp(detailBudget / actions, shortestDetailLimit, longestDetail);
}

std::optional<ControlState> HostStates::state(const QString &controlID) const
{
    const auto found = m_states.constFind(controlID);
    if (found == m_states.cend())
        return std::nullopt;
    return *found;
}

void HostStates::merge(const std::vector<ControlState> &states)
{
    bool changed = false;
    for (const ControlState &state : states) {
        // Nothing shows a state of an action the deck lacks; a host sending new ids without end
        // grew the remote by gigabytes.
        if (!m_deckIDs.contains(state.id))
            continue;
        ControlState kept = state;
        kept.detail = clippedDetail(state.detail, m_detailLimit);
        // A host repeats states as often as it likes: one that changes nothing tells nobody, so
        // nothing is drawn, offered or written again for it.
        const auto found = m_states.find(state.id);
        if (found != m_states.end() && *found == kept)
            continue;
        m_states.insert(state.id, kept);
        changed = true;
        emit stateChanged(state.id);
    }
    if (changed)
        emit statesChanged();
}

void HostStates::keepTheDeck(const std::optional<Deck> &deck)
{
    m_deckIDs.clear();
    if (deck) {
        m_deckIDs.reserve(qsizetype(deck->controls.size()));
        for (const Control &control : deck->controls)
            m_deckIDs.insert(control.id);
    }
    m_detailLimit = detailLimit(m_deckIDs.size());
    bool changed = false;
    for (auto state = m_states.begin(); state != m_states.end();) {
        if (!m_deckIDs.contains(state.key())) {
            state = m_states.erase(state);
            changed = true;
            continue;
        }
        if (std::optional<QString> clipped = clippedDetail(state->detail, m_detailLimit);
            clipped != state->detail) {
            state->detail = std::move(clipped);
            changed = true;
        }
        ++state;
    }
    if (changed)
        emit statesChanged();
}

void HostStates::clear()
{
    assignObserved(this, m_states, Table{}, &HostStates::statesChanged);
}

void HostStates::setArrived(bool arrived)
{
    assignObserved(this, m_arrived, arrived, &HostStates::arrivedChanged);
}

} // namespace Quorvel
