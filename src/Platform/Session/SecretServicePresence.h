#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Quorvel {

// Whether the desktop offers a Secret Service (a keyring) on a session bus: one runs there, or
// the bus can start one. A minimal window-manager session has none at all, and then every
// keyring request fails however often it is tried.
//
// Never waits for the bus: a bus daemon flooded by another program, or stopped, would hold the
// event loop for as long. Each question goes to the daemon without blocking and is answered
// later; between questions a watch of the name keeps the last answer, for what must be said at
// once (the notice about the code file).
class SecretServicePresence : public QObject {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.secrets");

    // Asks the bus once at once, so that the last answer is known soon.
    explicit SecretServicePresence(QDBusConnection bus, QObject *parent = nullptr);

    // Asks the bus daemon whether the name has an owner and, when it has none, whether the bus
    // can start one; onAnswer (may be empty) gets the answer later, never after context is gone,
    // false without a bus or when the daemon answers with an error. A daemon that does not
    // answer leaves onAnswer waiting: the caller's own time-out decides.
    void ask(QObject *context, std::function<void(bool)> onAnswer);
    // The last answer known (of a question or of the watch), none before the first.
    std::optional<bool> known() const { return m_known; }
    // The keyring's unique name on the bus while it runs, as last heard; empty otherwise.
    const QString &owner() const { return m_owner; }

signals:
    void knownChanged();

private:
    void setKnown(bool offered);
    void ownerChanged(const QString &newOwner);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    std::optional<bool> m_known;
    QString m_owner;
};

} // namespace Quorvel
