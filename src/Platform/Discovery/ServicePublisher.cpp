/*
 * Queued signal delivery for publishers, tagged with the round current at posting, so that posts
 * which are stale or were stopped are dropped.
 */
#include "Platform/Discovery/ServicePublisher.h"

#include <QMetaObject>

namespace Quorvel {

void ServicePublisher::setPublishing(bool publishing)
{
    m_publishing = publishing;
    // Stopping also ends the round, so a post made before stop() stays dropped even after a later
    // publish().
    if (!publishing) {
        beginRound();
    }
}

void ServicePublisher::post(void (ServicePublisher::*signal)(const QString &),
                            const QString &argument)
{
    const quint64 round = m_round;
    QMetaObject::invokeMethod(
        this,
        [this, signal, argument, round] {
            if (m_publishing && round == m_round) {
                emit(this->*signal)(argument);
            }
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel
