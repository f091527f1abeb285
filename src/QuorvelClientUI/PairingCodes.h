#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Keychain/KeychainTokenStore.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Quorvel {

// The hosts' pairing codes as the remote keeps them: in the keyring, else in the code file. Keeps
// what the last saves said, for the pairing step and for the notice about the file.
class PairingCodes : public QObject {
    Q_OBJECT

public:
    // The pairing reason while an entered code waits for the keyring, which may be asking the
    // user something first (a password for a new keyring, an unlock).
    static inline const QString keyringWaitText =
        QStringLiteral("Quorvel is waiting for the keyring to save the code. It may be asking "
                       "you a question in a window of its own.");
    // The pairing reason once the keyring did not take the code (its question dismissed).
    static inline const QString keyringRefusedText = KeychainTokenStore::dismissedText;

    explicit PairingCodes(KeychainTokenStore tokens, QObject *parent = nullptr);

    const KeychainTokenStore &tokens() const { return m_tokens; }

    // The host's code: under its key, or (moving it to the id) under its name. The handler is
    // not called once these codes are gone.
    void stored(const DiscoveredHost &host,
                std::function<void(std::optional<PairingToken>)> onDone);
    // Saves the code for the host; a keyring slow to answer is waited for, onWaiting told so.
    void save(const PairingToken &code, const DiscoveredHost &host,
              KeychainTokenStore::SaveHandler onDone, KeychainTokenStore::WaitHandler onWaiting);
    // Removes the code kept under the host's key, then the one under its name.
    void forget(const DiscoveredHost &host, std::function<void()> onDone);

    // Why the code entered last could not be saved, as the pairing status says it: the pairing
    // step gives the code back to its field while the status shows this reason.
    const std::optional<QString> &unsavedCodeReason() const { return m_unsavedCodeReason; }
    void setUnsavedCodeReason(const QString &reason) { m_unsavedCodeReason = reason; }
    // Where codes are kept and why, while any is kept in the file (the desktop has no keyring,
    // the keyring failed, or codes from before there was one), and the earlier file Quorvel
    // could not read and kept aside, while it is there; nothing otherwise.
    std::optional<QString> fileNotice() const;

signals:
    // The notice may say otherwise now: the keyring came or went, or the bus first said whether
    // there is one.
    void fileNoticeChanged();

private:
    // Keeps what a save of a code says for the pairing step and the notice about the file.
    void noteSave(const KeychainTokenStore::SaveResult &result);

    const KeychainTokenStore m_tokens;
    std::optional<QString> m_unsavedCodeReason;
    // Why the last code saved went to the file though a keyring is there (its error).
    std::optional<QString> m_keyringProblem;
};

} // namespace Quorvel
