/*
 * Keeps track of whether a Secret Service is offered by combining one-off questions to the bus
 * daemon with a watch of the name's owner. A question asks GetNameOwner and, when that fails,
 * ListActivatableNames; both questions and the watch end in setKnown, which emits knownChanged
 * only when the answer differs. A lost owner starts a fresh question, since the bus may still be
 * able to start the service.
 */
#include "Platform/Session/SecretServicePresence.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>

namespace Quorvel {

namespace {

QDBusMessage busDaemonCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

SecretServicePresence::SecretServicePresence(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    // The watch adds a match rule without waiting for the daemon.
    m_watcher.setConnection(m_bus);
    // Owner changes report both arrival (a non-empty new owner) and departure (an empty one).
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher.addWatchedService(serviceName);
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                ownerChanged(newOwner);
            });
    // The first question has no callback; it only fills m_known.
    ask(this, {});
}

void SecretServicePresence::ask(QObject *context, std::function<void(bool)> onAnswer)
{
    // The QPointer turns null when context is destroyed, so onAnswer is skipped for a gone caller
    // while setKnown still runs.
    const QPointer<QObject> asker(context);
    auto answer = [this, asker, onAnswer = std::move(onAnswer)](bool offered) {
        setKnown(offered);
        if (asker && onAnswer)
            onAnswer(offered);
    };
    if (!m_bus.isConnected()) {
        // Deferred by a zero timer so the answer comes from the event loop, as a bus answer would,
        // never inside the call to ask.
        QTimer::singleShot(0, this, [answer] { answer(false); });
        return;
    }
    QDBusMessage owner = busDaemonCall(QStringLiteral("GetNameOwner"));
    owner << serviceName;
    // Owned by this object, not the context: a late answer still updates the last one known.
    auto *running = new QDBusPendingCallWatcher(m_bus.asyncCall(owner), this);
    connect(running, &QDBusPendingCallWatcher::finished, this,
            [this, answer](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // An error reply, such as for a name with no owner, leaves the reply invalid; then
                // the bus is asked whether it could start the service.
                const QDBusPendingReply<QString> reply = *call;
                if (reply.isValid()) {
                    m_owner = reply.value();
                    answer(true);
                    return;
                }
                auto *startable = new QDBusPendingCallWatcher(
                    m_bus.asyncCall(busDaemonCall(QStringLiteral("ListActivatableNames"))), this);
                connect(startable, &QDBusPendingCallWatcher::finished, this,
                        [answer](QDBusPendingCallWatcher *names) {
                            names->deleteLater();
                            const QDBusPendingReply<QStringList> list = *names;
                            // An error from the daemon here counts as not offered.
                            answer(list.isValid() && list.value().contains(serviceName));
                        });
            });
}

void SecretServicePresence::setKnown(bool offered)
{
    // Equal answers are dropped, so listeners hear only real changes; the first answer always
    // emits, since m_known starts empty.
    if (m_known == offered)
        return;
    m_known = offered;
    emit knownChanged();
}

void SecretServicePresence::ownerChanged(const QString &newOwner)
{
    m_owner = newOwner;
    if (!newOwner.isEmpty()) {
        setKnown(true);
        return;
    }
    // Gone from the bus; the bus may still be able to start it again.
    ask(this, {});
}

} // namespace Quorvel
