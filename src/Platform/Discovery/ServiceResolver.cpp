/*
 * Runs one resolution at a time against a single-shot time-out; whichever ends first, the lookup
 * or the timer, calls finish(), which releases the lookup at once and emits finished() through the
 * event loop.
 */
#include "Platform/Discovery/ServiceResolver.h"

#include <QMetaObject>

namespace Quorvel {

ServiceResolver::ServiceResolver(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        timedOut();
        finish(std::nullopt);
    });
}

void ServiceResolver::start(const QString &name, const QString &type, const QString &domain,
                            std::chrono::milliseconds timeout)
{
    if (m_running) {
        return;
    }
    m_running = true;
    m_name = name;
    m_type = type;
    m_domain = domain;
    m_timeout.start(timeout);
    lookUp();
}

void ServiceResolver::finish(const std::optional<ResolvedService> &result)
{
    // A second finish() is ignored, such as one from the lookup after the time-out already ended
    // it.
    if (!m_running) {
        return;
    }
    m_running = false;
    m_timeout.stop();
    release();
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            ended();
            emit finished(result);
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel
