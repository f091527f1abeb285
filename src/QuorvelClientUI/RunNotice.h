#pragma once

#include <QString>

namespace Quorvel {

// A press's or a flip's result that the remote's notice tells of, in its parts: the action's
// title, whether it worked and what the host said (the reason, when it failed).
struct RunNotice {
    QString title;
    bool ok = false;
    QString output;
    friend bool operator==(const RunNotice &a, const RunNotice &b) = default;
};

} // namespace Quorvel
