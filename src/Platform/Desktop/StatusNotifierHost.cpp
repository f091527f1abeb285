#include "Platform/Desktop/StatusNotifierHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Quorvel {

namespace {

const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

StatusNotifierHost::StatusNotifierHost(QDBusConnection bus,
                                       std::chrono::milliseconds firstAnswerWait, QObject *parent)
    : TrayHost(parent), m_bus(std::move(bus)),
      m_services(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_services, &QDBusServiceWatcher::serviceRegistered, this, [this] { askWatcher({}); });
    connect(&m_services, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { m_hasHost = false; });
    // A watcher that starts without a host says so when the panel's host registers.
    m_bus.connect(watcherService, watcherPath, watcherService,
                  QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    if (m_bus.interface() && m_bus.interface()->isServiceRegistered(watcherService))
        askWatcher(firstAnswerWait);
}

void StatusNotifierHost::askWatcher(std::chrono::milliseconds wait)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({watcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
    // The bus's own time-out (25 s) for the answers nobody waits for.
    auto *pending = new QDBusPendingCallWatcher(
        m_bus.asyncCall(get, wait.count() > 0 ? int(wait.count()) : -1), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                call->deleteLater();
                // Anything but a boolean (a text would read as true) is no host.
                const QVariant answer = reply.isValid() ? reply.value().variant() : QVariant();
                if (answer.typeId() == QMetaType::Bool)
                    setHasHost(answer.toBool());
            });
    if (wait.count() > 0)
        pending->waitForFinished();
}

void StatusNotifierHost::hostRegistered()
{
    setHasHost(true);
}

void StatusNotifierHost::setHasHost(bool hasHost)
{
    const bool started = hasHost && !m_hasHost;
    m_hasHost = hasHost;
    if (started)
        emit hostStarted();
}

} // namespace Quorvel
