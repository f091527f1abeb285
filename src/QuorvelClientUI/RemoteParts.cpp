/*
 * Builds an action row's parts from the session and the run marks.
 */
#include "QuorvelClientUI/RemoteParts.h"

namespace Quorvel {

ActionParts RemoteParts::actions() const
{
    return ActionParts::of(session, marks);
}

} // namespace Quorvel
