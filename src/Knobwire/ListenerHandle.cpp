/*
 * Holds the current listener and the goodbye to post when it goes, under a lock so that any thread
 * may read or swap them. Each method takes the old values out under the lock and only then stops
 * and deletes the old listener. Of these methods, only the destructor posts a goodbye; set()
 * replaces it and clear() drops it.
 */
#include "Knobwire/ListenerHandle.h"
#include "Platform/Session/StopListening.h"

#include <QMutexLocker>
#include <QTcpServer>

namespace Knobwire {

ListenerHandle::~ListenerHandle()
{
    QTcpServer *listener = nullptr;
    std::optional<Goodbye> goodbye;
    {
        const QMutexLocker locker(&m_lock);
        listener = std::exchange(m_current, nullptr);
        goodbye = std::exchange(m_goodbye, std::nullopt);
    }
    cancel(listener);
    if (goodbye) {
        goodbye->first.center.post(goodbye->first.goodbyeName(), goodbye->second);
    }
}

void ListenerHandle::set(QTcpServer *listener, std::optional<Goodbye> goodbye)
{
    QTcpServer *previous = nullptr;
    {
        const QMutexLocker locker(&m_lock);
        previous = std::exchange(m_current, listener);
        m_goodbye = std::move(goodbye);
    }
    // Setting the same listener again keeps it running, and only its goodbye is replaced.
    if (previous != listener) {
        cancel(previous);
    }
}

void ListenerHandle::clear()
{
    QTcpServer *listener = nullptr;
    {
        const QMutexLocker locker(&m_lock);
        listener = std::exchange(m_current, nullptr);
        m_goodbye.reset();
    }
    cancel(listener);
}

QTcpServer *ListenerHandle::current() const
{
    const QMutexLocker locker(&m_lock);
    return m_current;
}

void ListenerHandle::cancel(QTcpServer *listener)
{
    // Null when nothing was listening, which clear() and the destructor may pass.
    if (!listener) {
        return;
    }
    Quorvel::stopListening(*listener);
    // Later, not now: the listener may be cancelled from inside one of its own signals.
    listener->deleteLater();
}

} // namespace Knobwire
