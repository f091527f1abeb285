#include "Platform/Session/SessionBusNameWatch.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <memory>

namespace Quorvel {

SessionBusNameWatch::SessionBusNameWatch(QDBusConnection bus) : m_bus(std::move(bus)) {}

void SessionBusNameWatch::whenOwned(const QString &name, QObject *context,
                                    std::function<void()> owned)
{
    // The watcher and the question belong to the context; the first of the two to say yes
    // answers, and both end with it.
    auto *watcher =
        new QDBusServiceWatcher(name, m_bus, QDBusServiceWatcher::WatchForRegistration, context);
    auto pending = std::make_shared<std::function<void()>>(std::move(owned));
    const auto answer = [watcher, pending] {
        if (!*pending)
            return;
        const std::function<void()> reply = std::exchange(*pending, {});
        // This may run inside the watcher's own signal.
        watcher->disconnect();
        watcher->deleteLater();
        reply();
    };
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, watcher, answer);
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    auto *question =
        new QDBusPendingCallWatcher(m_bus.asyncCall(QDBusMessage(ask) << name), watcher);
    QObject::connect(question, &QDBusPendingCallWatcher::finished, watcher,
                     [answer](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         const QDBusPendingReply<bool> reply = *call;
                         if (reply.isValid() && reply.value())
                             answer();
                     });
}

} // namespace Quorvel
