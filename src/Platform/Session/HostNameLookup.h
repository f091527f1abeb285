#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Quorvel {

// Looks up the name the user gave this computer. The answer comes later, from the event loop, so
// a slow or absent service never holds up whoever asked.
class HostNameLookup {
public:
    virtual ~HostNameLookup() = default;

    // Calls `answer` once with the name, trimmed; with an empty text when none is set or none
    // came in time. Never after `context` is gone.
    virtual void prettyName(QObject *context, std::function<void(QString)> answer) = 0;
};

// This system's (on Linux: systemd-hostnamed); lives as long as the process.
HostNameLookup &systemHostNameLookup();

} // namespace Quorvel
