#pragma once

#include <QString>

#include <optional>

namespace Quorvel {

// Why running or reading an action for a script or a link did not work, with the text the
// caller shows.
struct ActionIntentError {
    enum class Case { notConnected, noSuchAction, wrongKind, failed };

    Case kind = Case::failed;
    QString text;

    static ActionIntentError notConnected(const QString &hostName);
    // The host is there but this computer has no code for it (it needs pairing); reason is why,
    // when the model knows (the keyring refused the code, for example).
    static ActionIntentError notPaired(const QString &hostName,
                                       const std::optional<QString> &reason);
    static ActionIntentError noSuchAction(const QString &actionID, const QString &hostName);
    // Two actions whose ids the bus gives alike (the ids as it gives them): a call can't say
    // which it means.
    static ActionIntentError alikeOnTheBus(const QString &firstID, const QString &secondID);
    static ActionIntentError wrongKind(const QString &title, const QString &reason);
    static ActionIntentError failed(const QString &title, const QString &message);
    // Why no action can have this id (it is empty, or longer than the host takes), or nothing
    // when one might. Such an id is answered without asking the host, and never echoed whole.
    static std::optional<ActionIntentError> unusableID(const QString &actionID);
    // An id longer than the host takes.
    static ActionIntentError overlongID();

    // The D-Bus error name, "com.vantrel.quorvel.Error.<Case>".
    QString dbusName() const;

    friend bool operator==(const ActionIntentError &, const ActionIntentError &) = default;
};

} // namespace Quorvel
