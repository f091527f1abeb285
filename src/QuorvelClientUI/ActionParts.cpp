/*
 * Gathers a session's states and requests with the marks; a null session leaves both null but
 * keeps the marks.
 */
#include "QuorvelClientUI/ActionParts.h"

#include "QuorvelClientUI/HostSession.h"

namespace Quorvel {

ActionParts ActionParts::of(HostSession *session, RunMarks *marks)
{
    if (!session)
        return ActionParts{nullptr, nullptr, marks};
    return ActionParts{&session->hostStates(), &session->requests(), marks};
}

} // namespace Quorvel
