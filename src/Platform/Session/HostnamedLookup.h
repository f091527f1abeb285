#pragma once

#include "Platform/Session/HostNameLookup.h"

#include <QDBusConnection>

#include <chrono>

namespace Quorvel {

// The pretty host name from systemd-hostnamed over D-Bus, asked without waiting for the answer.
class HostnamedLookup : public HostNameLookup {
public:
    // hostnamed answers at once when it runs; one that does not answer within this is taken as
    // having no name to give.
    static constexpr std::chrono::milliseconds defaultTimeout{1000};
    static constexpr char serviceName[] = "org.freedesktop.hostname1";

    // The system bus and hostnamed's own name; tests point it at a bus and service of their own.
    explicit HostnamedLookup(QDBusConnection bus = QDBusConnection::systemBus(),
                             QString service = QString::fromLatin1(serviceName),
                             std::chrono::milliseconds timeout = defaultTimeout);

    void prettyName(QObject *context, std::function<void(QString)> answer) override;

private:
    QDBusConnection m_bus;
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace Quorvel
