#pragma once

#include "Platform/Desktop/TrayHost.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <chrono>

namespace Quorvel {

// TrayHost on the session bus: the StatusNotifierWatcher's IsStatusNotifierHostRegistered, asked
// again whenever a watcher takes the name, and its StatusNotifierHostRegistered signal.
//
// The signal is taken from any sender and kept when it comes from the name's owner as the bus
// daemon last told it: QtDBus would filter by the name itself, but its own idea of the owner lags
// behind a panel that quits and starts again, and it then drops the new panel's signal.
//
// The first answer is waited for in the constructor when a watcher is there, at most
// firstAnswerWait: the program decides between the tray and a window once, as it starts, before
// its event loop runs, and a later answer would show the menu as a window for a moment on a
// desktop that has a tray. A watcher that does not answer in that time has no host until it says
// so. Every later answer comes through the event loop. Only a true boolean is a host.
class StatusNotifierHost : public TrayHost {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    // A panel's watcher answers in milliseconds; one that hangs must not hold up the start.
    static constexpr std::chrono::milliseconds defaultFirstAnswerWait{2000};

    explicit StatusNotifierHost(QDBusConnection bus = QDBusConnection::sessionBus(),
                                std::chrono::milliseconds firstAnswerWait = defaultFirstAnswerWait,
                                QObject *parent = nullptr);

    bool hasHost() const override { return m_hasHost; }

private slots:
    void hostRegistered(const QDBusMessage &message);

private:
    // Asks whether the watcher has a host; `wait` is how long to wait for the answer, zero for
    // none.
    void askWatcher(std::chrono::milliseconds wait);
    void setHasHost(bool hasHost);
    void ownerChanged(const QString &from, const QString &to);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_services;
    // The watcher's unique name, empty while none holds it.
    QString m_owner;
    bool m_hasHost = false;
};

} // namespace Quorvel
