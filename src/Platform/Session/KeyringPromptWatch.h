#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

class QDBusMessage;
class QDBusVariant;

namespace Quorvel {

class SecretServicePresence;

// Tells when a question of the Secret Service to the user (a prompt: a password for a new
// keyring, an unlock) is dismissed. gnome-keyring's dismissal ends libsecret's save with an
// error, but libsecret 0.20 never finishes a save whose dismissed prompt carries an empty result
// (it warns about the result's type and drops the answer), so a store that waits for the keyring
// hears the dismissal on the session bus itself. Any dismissed prompt of the keyring counts: the
// Secret Service names no owner for its prompts.
//
// The signal is taken from any sender and kept when it comes from the keyring's unique name as
// presence last heard it. QtDBus would filter by the service's name itself, but it learns the
// name's owner with a call it waits for, on the thread that makes the watch.
class KeyringPromptWatch : public QObject {
    Q_OBJECT

public:
    KeyringPromptWatch(QDBusConnection bus, const SecretServicePresence *presence,
                       QObject *parent = nullptr);
    ~KeyringPromptWatch() override;

signals:
    void dismissed();

private slots:
    void completed(bool dismissed, const QDBusVariant &result, const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    QPointer<const SecretServicePresence> m_presence;
};

} // namespace Quorvel
