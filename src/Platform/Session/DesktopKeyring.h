#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace Quorvel {

class KeyringPromptWatch;

// What the pairing-code store needs of the desktop's keyring beside the keyring library: whether
// the desktop offers one at all, a name people recognise for an item, and word of a question to
// the user that was dismissed.
class DesktopKeyring {
public:
    virtual ~DesktopKeyring() = default;

    // Whether a keyring runs or can be started, asked anew: onAnswer gets it later, never after
    // context is gone, and not at all while the bus does not answer (the caller's time-out
    // decides). Nothing here waits for the bus.
    virtual void askOffered(QObject *context, std::function<void(bool)> onAnswer) const = 0;
    // The last answer known, none before the first; it follows the keyring coming and going.
    virtual std::optional<bool> knownOffered() const = 0;
    // Calls onChange, while context lives, each time the last answer known changes.
    virtual void followOffered(QObject *context, std::function<void()> onChange) const = 0;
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
