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
    connect(&m_services, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &from, const QString &to) {
                ownerChanged(from, to);
            });
    // A watcher that starts without a host says so when the panel's host registers.
    m_bus.connect(QString(), watcherPath, watcherService,
                  QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(hostRegistered(QDBusMessage)));
    // Owner changes told before this answer may still be queued: ownerChanged lets them go.
    if (m_bus.interface())
        m_owner = m_bus.interface()->serviceOwner(watcherService).value();
    if (!m_owner.isEmpty())
        askWatcher(firstAnswerWait);
}

void StatusNotifierHost::ownerChanged(const QString &from, const QString &to)
{
    // A change from another owner than the one known tells of an earlier one: one queued before
    // the start's answer, or one of a watch made and gone before this one (Qt has handed those
    // on late under load).
    if (from != m_owner || to == m_owner)
        return;
    m_owner = to;
    m_hasHost = false;
    if (!m_owner.isEmpty())
        askWatcher({});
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
                // A watcher that has since given up the name answers for nobody.
                if (reply.reply().service() != m_owner)
                    return;
                // Anything but a boolean (a text would read as true) is no host.
                const QVariant answer = reply.isValid() ? reply.value().variant() : QVariant();
                if (answer.typeId() == QMetaType::Bool)
                    setHasHost(answer.toBool());
            });
    if (wait.count() > 0)
        pending->waitForFinished();
}

void StatusNotifierHost::hostRegistered(const QDBusMessage &message)
{
    if (!m_owner.isEmpty() && message.service() == m_owner)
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
