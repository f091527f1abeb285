/*
 * Serves a host's control states through the LiveStates interface, passing on each single-state
 * change and turning a change of all states into stateChanged with an empty id.
 */
#include "QuorvelEditorViews/SessionLiveStates.h"

#include "QuorvelClientUI/HostStates.h"

namespace Quorvel {

SessionLiveStates::SessionLiveStates(HostStates &states, bool offersLinks, QObject *parent)
    : LiveStates(parent), m_states(states), m_offersLinks(offersLinks)
{
    connect(&states, &HostStates::stateChanged, this, &LiveStates::stateChanged);
    connect(&states, &HostStates::statesChanged, this, [this] { emit stateChanged(QString()); });
}

std::optional<ControlState> SessionLiveStates::state(const QString &controlID) const
{
    return m_states.state(controlID);
}

} // namespace Quorvel
