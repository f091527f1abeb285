/*
 * Turns the recorded calls into D-Bus method calls on the running copy's object and sends them one
 * at a time. A shared Sending holds the queue. Each answer's handler logs any error, marks the
 * whole as not arrived and sends the next call, until the queue is empty and done learns whether
 * every call arrived. Everything runs from the event loop under context, and stops once context is
 * gone.
 */
#include "Platform/Session/ApplicationForwarder.h"

#include "Platform/Session/ApplicationService.h"
#include "Platform/Session/SessionLogging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Quorvel {

namespace {

struct Sending {
    QDBusConnection bus;
    std::chrono::milliseconds timeout;
    QList<QDBusMessage> calls;
    QPointer<QObject> context;
    std::function<void(bool)> done;
    // Starts true, so an empty list of calls reports success.
    bool arrived = true;
};

void sendNext(const std::shared_ptr<Sending> &sending)
{
    // Once context is gone nothing more is sent and done is never called.
    if (!sending->context)
        return;
    if (sending->calls.isEmpty()) {
        sending->done(sending->arrived);
        return;
    }
    const QDBusMessage message = sending->calls.takeFirst();
    // The watcher belongs to context, so it goes with context even if no answer ever comes.
    auto *answer = new QDBusPendingCallWatcher(
        sending->bus.asyncCall(message, int(sending->timeout.count())), sending->context);
    // The handler holds the shared Sending, which keeps the queue alive between calls; connected
    // with context as receiver, it never runs after context is gone.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, sending->context,
                     [sending, method = message.member()](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         if (call->isError()) {
                             qCWarning(lcInstance)
                                 << "Could not pass" << method
                                 << "to the running copy:" << call->error().message();
                             // One failure makes the result false, but the calls after it are
                             // still sent.
                             sending->arrived = false;
                         }
                         sendNext(sending);
                     });
}

} // namespace

ApplicationForwarder::ApplicationForwarder(QDBusConnection bus, QString busName,
                                           std::chrono::milliseconds timeout)
    : m_bus(std::move(bus)), m_busName(std::move(busName)), m_timeout(timeout)
{}

void ApplicationForwarder::send(const ApplicationCalls &calls, QObject *context,
                                std::function<void(bool)> done) const
{
    QList<QDBusMessage> messages;
    for (const ApplicationCalls::Call &call : calls.calls()) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            m_busName, ApplicationService::objectPath(m_busName),
            QString::fromLatin1(ApplicationService::interfaceName), call.method);
        message.setArguments(call.arguments);
        messages.append(message);
    }
    auto sending = std::make_shared<Sending>(
        Sending{m_bus, m_timeout, std::move(messages), context, std::move(done)});
    // Even with nothing to send the answer comes from the event loop, as it does otherwise.
    QTimer::singleShot(0, context, [sending] { sendNext(sending); });
}

} // namespace Quorvel
