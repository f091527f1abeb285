#pragma once

#include "QuorvelClientUI/HostRequests.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelClientUI/RunMarks.h"

#include <QPointer>

namespace Quorvel {

class HostSession;

// What a row of the host's actions uses: the live states it shows, the requests a press or a
// flip sends and the marks of the runs that wait for their result. A part that is missing (a
// row in a test) or gone is left alone: the row shows no state, a press sends nothing.
struct ActionParts {
    QPointer<HostStates> states;
    QPointer<HostRequests> requests;
    QPointer<RunMarks> marks;

    // The session's states and requests, with the marks; the session may be missing.
    static ActionParts of(HostSession *session, RunMarks *marks);
};

} // namespace Quorvel
