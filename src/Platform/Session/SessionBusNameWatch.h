#pragma once

#include "Platform/Session/BusNameWatch.h"

#include <QDBusConnection>

namespace Quorvel {

// BusNameWatch on a D-Bus connection: a watcher for the name's registration, and the bus daemon
// asked asynchronously whether the name has an owner already (it may have taken it before the
// watcher listened).
class SessionBusNameWatch : public BusNameWatch {
public:
    explicit SessionBusNameWatch(QDBusConnection bus = QDBusConnection::sessionBus());

    void whenOwned(const QString &name, QObject *context, std::function<void()> owned) override;

private:
    QDBusConnection m_bus;
};

} // namespace Quorvel
