#pragma once

#include "QuorvelClientUI/ActionParts.h"

namespace Quorvel {

class HostFinder;
class HostSession;
class PairingCodes;
class RemoteFront;
class RunMarks;

// The remote's parts as its views take them: the front that chooses the host, the search for
// hosts, the session with the chosen host, the marks of runs and the pairing codes. A view that
// is made of other views takes them all and hands each the parts it uses; a view of its own
// takes only those. Any part may be missing (a test builds the views from a session alone): a
// view shows nothing of a part it lacks or that is gone. ClientModel::parts() gives a model's.
struct RemoteParts {
    RemoteFront *front = nullptr;
    HostFinder *finder = nullptr;
    HostSession *session = nullptr;
    RunMarks *marks = nullptr;
    PairingCodes *codes = nullptr;

    // What a row of the session's actions uses.
    ActionParts actions() const;
};

} // namespace Quorvel
