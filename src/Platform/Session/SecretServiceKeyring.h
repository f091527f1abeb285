#pragma once

#include "Platform/Session/DesktopKeyring.h"

#include <QDBusConnection>

namespace Quorvel {

class SecretServicePresence;

// The Secret Service on a D-Bus session bus.
class SecretServiceKeyring : public DesktopKeyring {
public:
    explicit SecretServiceKeyring(QDBusConnection bus = QDBusConnection::sessionBus());

    void askOffered(QObject *context, std::function<void(bool)> onAnswer) const override;
    std::optional<bool> knownOffered() const override;
    void followOffered(QObject *context, std::function<void()> onChange) const override;
    void label(const QString &service, const QString &account, const QString &label,
               QObject *context, std::function<void(int)> onDone) const override;
    KeyringPromptWatch *watchPrompts(QObject *parent) const override;
    // The bus daemon answers a call after all it queued for the caller earlier.
    void afterWordSoFar(QObject *context, std::function<void()> then) const override;

private:
    // Made at first use, on the thread that runs the event loop, and kept for the process's
    // life: QtDBus lets go of a name watch in its own thread, and one deleted while the program
    // ends was used there after it was gone.
    SecretServicePresence &presence() const;

    QDBusConnection m_bus;
    mutable SecretServicePresence *m_presence = nullptr;
};

} // namespace Quorvel
