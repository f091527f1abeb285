/*
 * Passes the fake network's reports on to a browser's listeners through the event loop. start()
 * tells the network about the browser, and stop() raises a generation counter. Each report checks
 * that counter when it is finally delivered, so anything queued before a stop is dropped.
 */
#include "FakeServiceBrowser.h"

#include "FakeServiceNetwork.h"

#include <QMetaObject>

namespace Quorvel::Testing {

FakeServiceBrowser::FakeServiceBrowser(FakeServiceNetwork &network, QString type, QObject *parent)
    : ServiceBrowser(parent), m_network(network), m_type(std::move(type))
{}

void FakeServiceBrowser::start()
{
    if (m_active) {
        return;
    }
    m_active = true;
    m_network.tellBrowser(this);
}

void FakeServiceBrowser::stop()
{
    m_active = false;
    // Reports posted before this no longer match the generation and are dropped, so a restarted
    // browser never sees stale ones.
    ++m_generation;
    forgetAllReported();
}

template<typename Emit> void FakeServiceBrowser::post(Emit emitIt)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, emitIt] {
            if (generation == m_generation) {
                emitIt();
            }
        },
        Qt::QueuedConnection);
}

void FakeServiceBrowser::found(const BrowsedService &service)
{
    if (noteReported(service)) {
        post([this, service] { emit serviceFound(service); });
    }
}

void FakeServiceBrowser::removed(const ServiceInstance &instance)
{
    if (forgetReported(instance)) {
        post([this, instance] { emit serviceRemoved(instance); });
    }
}

void FakeServiceBrowser::becameReady()
{
    post([this] { emit ready(); });
}

void FakeServiceBrowser::lost(void (ServiceBrowser::*signal)(const QString &),
                              const QString &reason, bool browsingEnds)
{
    // Unlike stop(), this keeps the generation, so reports already queued are still delivered
    // ahead of this one.
    forgetAllReported();
    if (browsingEnds) {
        m_active = false;
    }
    post([this, signal, reason] { emit(this->*signal)(reason); });
}

} // namespace Quorvel::Testing
