/*
 * Answers each control's live state from the model session's host states. It re-emits a
 * per-control change as stateChanged with that id, and a change of all states as stateChanged with
 * an empty id.
 */
#include "QuorvelEditorViews/ClientModelLiveStates.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/HostStates.h"

namespace Quorvel {

ClientModelLiveStates::ClientModelLiveStates(ClientModel &model, QObject *parent)
    : LiveStates(parent), m_model(model)
{
    const HostStates *states = &model.session().hostStates();
    connect(states, &HostStates::stateChanged, this, &LiveStates::stateChanged);
    // The empty id tells listeners that any control's state may have changed. ControlCard, for
    // one, refreshes its header on it whatever its own id is.
    connect(states, &HostStates::statesChanged, this, [this] { emit stateChanged(QString()); });
}

std::optional<ControlState> ClientModelLiveStates::state(const QString &controlID) const
{
    return m_model.session().hostStates().state(controlID);
}

bool ClientModelLiveStates::offersLinks() const
{
    return m_model.persistent();
}

} // namespace Quorvel
