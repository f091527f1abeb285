#pragma once

#include "Platform/Discovery/ResolvedService.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace Quorvel {

// Resolves one DNS-SD service (name, type, domain) to its host, port and TXT record, once.
// finished() is emitted exactly once per start(), never from inside start(): with the result, or
// with nothing when the service is unknown, the mDNS service cannot be reached or the time-out
// passes.
class ServiceResolver : public QObject {
    Q_OBJECT
public:
    explicit ServiceResolver(QObject *parent = nullptr);

    // An empty `domain` means the default domain. Calling start() again while a resolution runs
    // does nothing.
    void start(const QString &name, const QString &type, const QString &domain,
               std::chrono::milliseconds timeout);

    bool running() const { return m_running; }
    const QString &name() const { return m_name; }
    const QString &type() const { return m_type; }
    const QString &domain() const { return m_domain; }

signals:
    void finished(std::optional<Quorvel::ResolvedService> result);

protected:
    // Looks up name(), type() and domain(); start() has begun the time-out.
    virtual void lookUp() = 0;
    // Ends the running resolution with `result` (nothing once it has ended): the lookup is
    // released at once, and finished() follows on the next turn of the event loop.
    void finish(const std::optional<ResolvedService> &result);
    // Lets go of what the lookup holds.
    virtual void release() {}
    // The time-out passed; finish(nothing) follows.
    virtual void timedOut() {}
    // Runs just before finished() is emitted; running() tells whether a new start() came since.
    virtual void ended() {}

private:
    QTimer m_timeout;
    QString m_name;
    QString m_type;
    QString m_domain;
    bool m_running = false;
};

} // namespace Quorvel
