#include "Platform/Session/HostnamedLookup.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace Quorvel {

HostnamedLookup::HostnamedLookup(QDBusConnection bus, QString service,
                                 std::chrono::milliseconds timeout)
    : m_bus(std::move(bus)), m_service(std::move(service)), m_timeout(timeout)
{}

void HostnamedLookup::prettyName(QObject *context, std::function<void(QString)> answer)
{
    if (!m_bus.isConnected()) {
        // Answered from the event loop all the same, as callers expect of every answer.
        QTimer::singleShot(0, context, [answer = std::move(answer)] { answer({}); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    // The watcher belongs to the context, so an answer for a caller that is gone goes nowhere.
    auto *watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_timeout.count())), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *finished;
                         answer(reply.isValid() ? reply.value().variant().toString().trimmed()
                                                : QString());
                     });
}

HostNameLookup &systemHostNameLookup()
{
    static HostnamedLookup lookup;
    return lookup;
}

} // namespace Quorvel
