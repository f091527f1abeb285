#pragma once

#include "Platform/Session/ApplicationCalls.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace Quorvel {

// Calls org.freedesktop.Application on the copy that owns the bus name: how a copy that is not
// the one to run passes its request on before it ends. The calls are sent one after the other,
// each once the one before was answered; nothing waits for the answers, and the copy learns at
// the end whether every call arrived.
class ApplicationForwarder {
public:
    // The running copy answers from its event loop at once; one that hangs must not keep the new
    // copy from ending.
    static constexpr std::chrono::milliseconds callTimeout{5000};

    ApplicationForwarder(QDBusConnection bus, QString busName,
                         std::chrono::milliseconds timeout = callTimeout);

    // `done` is called once, from the event loop, with whether each call was answered without an
    // error within its time-out; never after `context` is gone.
    void send(const ApplicationCalls &calls, QObject *context,
              std::function<void(bool)> done) const;

private:
    QDBusConnection m_bus;
    QString m_busName;
    std::chrono::milliseconds m_timeout;
};

} // namespace Quorvel
