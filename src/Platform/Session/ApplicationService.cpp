#include "Platform/Session/ApplicationService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Quorvel {

ApplicationService::ApplicationService(QObject *parent) : ApplicationService(CallerLookup(), parent)
{}

ApplicationService::ApplicationService(CallerLookup lookup, QObject *parent)
    : QObject(parent), m_lookup(std::move(lookup))
{}

QString ApplicationService::objectPath(const QString &busName)
{
    QString path = u'/' + busName;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

void ApplicationService::withCaller(QVariantMap platformData,
                                    std::function<void(const QVariantMap &)> tell)
{
    const QString key = QString::fromLatin1(callerProcessKey);
    platformData.remove(key);
    if (!calledFromDBus()) {
        tell(platformData);
        return;
    }
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    QDBusMessage ask = QDBusMessage::createMethodCall(m_lookup.service, m_lookup.path,
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << call.service();
    // Belongs to the service: a call still waiting when it goes is never told nor answered.
    auto *question =
        new QDBusPendingCallWatcher(bus.asyncCall(ask, int(m_lookup.timeout.count())), this);
    connect(question, &QDBusPendingCallWatcher::finished, this,
            [key, call, bus, platformData = std::move(platformData),
             tell = std::move(tell)](QDBusPendingCallWatcher *answer) mutable {
                answer->deleteLater();
                const QDBusPendingReply<uint> pid = *answer;
                if (pid.isValid())
                    platformData.insert(key, qint64(pid.value()));
                tell(platformData);
                bus.send(call.createReply());
            });
}

void ApplicationService::Activate(const QVariantMap &platformData)
{
    withCaller(platformData, [this](const QVariantMap &data) { emit activated(data); });
}

void ApplicationService::Open(const QStringList &uris, const QVariantMap &platformData)
{
    withCaller(platformData, [this, uris](const QVariantMap &data) { emit opened(uris, data); });
}

void ApplicationService::ActivateAction(const QString &actionName, const QVariantList &parameter,
                                        const QVariantMap &platformData)
{
    withCaller(platformData, [this, actionName, parameter](const QVariantMap &data) {
        emit actionActivated(actionName, parameter, data);
    });
}

} // namespace Quorvel
