/*
 * Exports the three org.freedesktop.Application methods and turns each call into a signal, with
 * the caller's process id added to its platform data. A call from the bus stays unanswered while
 * the bus daemon is asked for the caller's process id; that answer's handler emits the signal and
 * only then replies, and at most maxWaitingCalls calls wait at once. Open's links are checked
 * against the argument limits before anything else.
 */
#include "Platform/Session/ApplicationService.h"

#include <QDBusConnection>
#include <QDBusError>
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
    // "org.example.my-app" becomes "/org/example/my_app": D-Bus object paths allow neither dots
    // nor dashes within a name.
    QString path = u'/' + busName;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

void ApplicationService::withCaller(QVariantMap platformData,
                                    std::function<void(const QVariantMap &)> tell)
{
    const QString key = QString::fromLatin1(callerProcessKey);
    // The caller's own entry is dropped first, so the key holds only the id the bus gives, or is
    // absent when the bus gives none.
    platformData.remove(key);
    // A call made directly from within the program has no bus message to answer: it is told at
    // once, with no process id.
    if (!calledFromDBus()) {
        tell(platformData);
        return;
    }
    // Held until the call is answered.
    std::shared_ptr<const void> waiting = m_waiting.admit();
    // Null while maxWaitingCalls calls are already waiting: this call is refused without being
    // told.
    if (!waiting) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("Too many calls are waiting (%1): try again once some have "
                                      "been answered.")
                           .arg(maxWaitingCalls));
        return;
    }
    // Keeps QtDBus from replying when the slot returns. The message and connection are copied now,
    // because QDBusContext gives them only while the slot runs.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    QDBusMessage ask = QDBusMessage::createMethodCall(m_lookup.service, m_lookup.path,
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    // The caller's unique name on the bus, whose process id is asked for.
    ask << call.service();
    // Belongs to the service: a call still waiting when it goes is never told nor answered.
    auto *question =
        new QDBusPendingCallWatcher(bus.asyncCall(ask, int(m_lookup.timeout.count())), this);
    connect(question, &QDBusPendingCallWatcher::finished, this,
            [key, call, bus, waiting, platformData = std::move(platformData),
             tell = std::move(tell)](QDBusPendingCallWatcher *answer) mutable {
                answer->deleteLater();
                const QDBusPendingReply<uint> pid = *answer;
                // When the lookup fails or times out the call is still told, just without a
                // process id.
                if (pid.isValid())
                    platformData.insert(key, qint64(pid.value()));
                tell(platformData);
                bus.send(call.createReply());
                // Lets go of the waiting slot only after the reply, so a call counts against the
                // limit until its caller is answered.
                waiting.reset();
            });
}

void ApplicationService::refuse(const CallArgumentLimits::Refusal &refusal)
{
    // A call made from within the program gets no error: it is simply not told.
    if (calledFromDBus())
        sendErrorReply(refusal.errorName, refusal.text);
}

void ApplicationService::Activate(const QVariantMap &platformData)
{
    withCaller(platformData, [this](const QVariantMap &data) { emit activated(data); });
}

const CallArgumentLimits &ApplicationService::argumentLimits()
{
    // Built on first use; the error texts carry the limits' numbers.
    static const CallArgumentLimits limits = [] {
        const QString exceeded = QDBusError::errorString(QDBusError::LimitsExceeded);
        return CallArgumentLimits({
            {QStringLiteral("Open"),
             longestLink,
             {exceeded, QStringLiteral("A link longer than %1 characters names nothing of "
                                       "Quorvel's.")
                            .arg(longestLink)},
             maxLinksPerCall,
             {exceeded,
              QStringLiteral("Quorvel takes at most %1 links at a time.").arg(maxLinksPerCall)}},
        });
    }();
    return limits;
}

void ApplicationService::Open(const QStringList &uris, const QVariantMap &platformData)
{
    // Checked before withCaller, so an Open with too many or too long links takes no waiting slot
    // and starts no lookup.
    if (const auto refused = argumentLimits().refusal(QStringLiteral("Open"), {QVariant(uris)})) {
        refuse(*refused);
        return;
    }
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
