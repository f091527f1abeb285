#include "Platform/Session/SessionBusNameWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Quorvel {

namespace {

// Calls the answer once, never after its context is gone.
void answerOnce(const std::shared_ptr<std::function<void()>> &owned, const QObject *context)
{
    if (!context || !*owned)
        return;
    const std::function<void()> answer = std::exchange(*owned, {});
    answer();
}

} // namespace

SessionBusNameWatch::SessionBusNameWatch(QDBusConnection bus) : m_bus(std::move(bus))
{
    m_watcher.setConnection(m_bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, &m_watcher,
                     [this](const QString &name) { registered(name); });
}

SessionBusNameWatch::~SessionBusNameWatch() = default;

void SessionBusNameWatch::whenOwned(const QString &name, QObject *context,
                                    std::function<void()> owned)
{
    // Answered callers and those that have gone are let go of here, not from inside an answer.
    std::erase_if(m_waiting,
                  [](const Waiting &waiting) { return !waiting.context || !*waiting.owned; });
    if (!m_watcher.watchedServices().contains(name))
        m_watcher.addWatchedService(name);
    auto pending = std::make_shared<std::function<void()>>(std::move(owned));
    m_waiting.push_back({name, context, pending});
    // Asked after the watcher listens: whatever the name did before, one of the two tells.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << name;
    // The question belongs to the context: an answer for a caller that is gone goes nowhere.
    auto *question = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), context);
    QObject::connect(question, &QDBusPendingCallWatcher::finished, context,
                     [pending, context](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         const QDBusPendingReply<bool> reply = *call;
                         if (reply.isValid() && reply.value())
                             answerOnce(pending, context);
                     });
}

void SessionBusNameWatch::registered(const QString &name)
{
    // Taken out first: an answer may ask again.
    std::vector<Waiting> answered;
    for (const Waiting &waiting : m_waiting) {
        if (waiting.name == name && waiting.context && *waiting.owned)
            answered.push_back(waiting);
    }
    for (const Waiting &waiting : answered)
        answerOnce(waiting.owned, waiting.context);
}

} // namespace Quorvel
