#pragma once

#include "Platform/Session/DesktopKeyring.h"

#include <QDBusConnection>

namespace Quorvel {

// The Secret Service on a D-Bus session bus.
class SecretServiceKeyring : public DesktopKeyring {
public:
    explicit SecretServiceKeyring(QDBusConnection bus = QDBusConnection::sessionBus());

    bool offered() const override;
    void label(const QString &service, const QString &account, const QString &label,
               QObject *context, std::function<void(int)> onDone) const override;
    KeyringPromptWatch *watchPrompts(QObject *parent) const override;
    // The bus daemon answers a call after all it queued for the caller earlier.
    void afterWordSoFar(QObject *context, std::function<void()> then) const override;

private:
    QDBusConnection m_bus;
};

} // namespace Quorvel
