#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Quorvel {

class KeyringPromptWatch;

// What the pairing-code store needs of the desktop's keyring beside the keyring library: whether
// the desktop offers one at all, a name people recognise for an item, and word of a question to
// the user that was dismissed.
class DesktopKeyring {
public:
    virtual ~DesktopKeyring() = default;

    // Whether a keyring runs or can be started; answers at once.
    virtual bool offered() const = 0;
    // Labels every unlocked item of service and account; onDone (may be empty) gets the number of
    // items labelled, 0 when there is none or the keyring does not answer.
    virtual void label(const QString &service, const QString &account, const QString &label,
                       QObject *context, std::function<void(int)> onDone) const = 0;
    // Tells of every question of the keyring that is dismissed while the watch, owned by parent,
    // lives.
    virtual KeyringPromptWatch *watchPrompts(QObject *parent) const = 0;
    // Calls then, never after context is gone, once this process has taken in everything the
    // keyring sent it before this call.
    virtual void afterWordSoFar(QObject *context, std::function<void()> then) const = 0;
};

// The keyring of this desktop session (the Secret Service on the session bus); lives as long as
// the process.
DesktopKeyring &sessionKeyring();

} // namespace Quorvel
