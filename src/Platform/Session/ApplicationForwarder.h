#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QObject;

namespace Quorvel {

// Calls org.freedesktop.Application on the copy that owns the bus name: how a copy that is not
// the one to run passes its request on before it ends. The calls are gathered, then sent one
// after the other, each once the one before was answered; nothing waits for the answers, and
// the copy learns at the end whether every call arrived.
class ApplicationForwarder {
public:
    // The running copy answers from its event loop at once; one that hangs must not keep the new
    // copy from ending.
    static constexpr std::chrono::milliseconds callTimeout{5000};

    ApplicationForwarder(QDBusConnection bus, QString busName,
                         std::chrono::milliseconds timeout = callTimeout);

    void activate(const QVariantMap &platformData);
    void open(const QStringList &uris, const QVariantMap &platformData);
    void activateAction(const QString &actionName, const QVariantList &parameter,
                        const QVariantMap &platformData);

    // Sends the calls gathered so far. `done` is called once, from the event loop, with whether
    // each call was answered without an error within its time-out; never after `context` is
    // gone.
    void send(QObject *context, std::function<void(bool)> done);

private:
    void add(const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QString m_busName;
    std::chrono::milliseconds m_timeout;
    QList<QDBusMessage> m_calls;
};

} // namespace Quorvel
