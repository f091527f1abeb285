/*
 * Implements the desktop keyring over a Secret Service on one D-Bus connection, passing every
 * presence question to a single SecretServicePresence, item labels to SecretItemLabel and prompt
 * watching to KeyringPromptWatch, all on the same bus. sessionKeyring hands out one process-wide
 * instance on the session bus.
 */
#include "Platform/Session/SecretServiceKeyring.h"

#include "Platform/Session/KeyringPromptWatch.h"
#include "Platform/Session/SecretItemLabel.h"
#include "Platform/Session/SecretServicePresence.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace Quorvel {

SecretServiceKeyring::SecretServiceKeyring(QDBusConnection bus) : m_bus(std::move(bus)) {}

SecretServicePresence &SecretServiceKeyring::presence() const
{
    // Created on the first call and never deleted; const methods reach it through the mutable
    // pointer.
    if (!m_presence)
        m_presence = new SecretServicePresence(m_bus);
    return *m_presence;
}

void SecretServiceKeyring::askOffered(QObject *context, std::function<void(bool)> onAnswer) const
{
    presence().ask(context, std::move(onAnswer));
}

std::optional<bool> SecretServiceKeyring::knownOffered() const
{
    return presence().known();
}

void SecretServiceKeyring::followOffered(QObject *context, std::function<void()> onChange) const
{
    // onChange runs on every change of the known answer, and Qt drops the connection once context
    // is destroyed.
    QObject::connect(&presence(), &SecretServicePresence::knownChanged, context,
                     std::move(onChange));
}

void SecretServiceKeyring::label(const QString &service, const QString &account,
                                 const QString &label, QObject *context,
                                 std::function<void(int)> onDone) const
{
    SecretItemLabel::set(m_bus, service, account, label, context, std::move(onDone));
}

KeyringPromptWatch *SecretServiceKeyring::watchPrompts(QObject *parent) const
{
    // The prompt watch shares this keyring's presence object, so both read the same last known
    // answer.
    return new KeyringPromptWatch(m_bus, &presence(), parent);
}

void SecretServiceKeyring::afterWordSoFar(QObject *context, std::function<void()> then) const
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // GetId serves only as a round trip: its reply, valid or not, arrives after the daemon handled
    // what this connection sent before. The watcher belongs to context, so then never runs after
    // context is gone.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, then = std::move(then)] {
                         watcher->deleteLater();
                         then();
                     });
}

DesktopKeyring &sessionKeyring()
{
    // A function-local static, built on first call on the default session bus.
    static SecretServiceKeyring keyring;
    return keyring;
}

} // namespace Quorvel
