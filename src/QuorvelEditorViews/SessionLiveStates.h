#pragma once

#include "QuorvelEditorViews/LiveStates.h"

namespace Quorvel {

class HostStates;

// The live states of a real session with a host.
class SessionLiveStates : public LiveStates {
    Q_OBJECT

public:
    // The states must outlive this. offersLinks: the session is the remote's own, whose actions
    // other apps may reach by link.
    SessionLiveStates(HostStates &states, bool offersLinks, QObject *parent = nullptr);

    std::optional<ControlState> state(const QString &controlID) const override;
    bool offersLinks() const override { return m_offersLinks; }

private:
    HostStates &m_states;
    const bool m_offersLinks;
};

} // namespace Quorvel
