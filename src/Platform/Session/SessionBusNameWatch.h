#pragma once

#include "Platform/Session/BusNameWatch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <memory>
#include <vector>

namespace Quorvel {

// BusNameWatch on a D-Bus connection: one service watcher for the names asked about, and the bus
// daemon asked asynchronously whether a name has an owner already (it may have taken it before
// the watcher listened). The watcher lives as long as this object: QtDBus lets go of a watcher
// in its own thread, and one deleted while the program ends was used there after it was gone.
class SessionBusNameWatch : public BusNameWatch {
public:
    explicit SessionBusNameWatch(QDBusConnection bus = QDBusConnection::sessionBus());
    ~SessionBusNameWatch() override;

    void whenOwned(const QString &name, QObject *context, std::function<void()> owned) override;

private:
    struct Waiting {
        QString name;
        QPointer<QObject> context;
        // Shared with the question to the bus daemon; empty once answered.
        std::shared_ptr<std::function<void()>> owned;
    };
    void registered(const QString &name);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    std::vector<Waiting> m_waiting;
};

} // namespace Quorvel
