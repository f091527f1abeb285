#pragma once

#include "QuorvelCore/Keychain/PairingCodeFile.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace Quorvel {

// Keeps pairing codes in the desktop's Secret Service, one item per account under one service
// name. A value: it holds no connection or cache, so copies are free and independent.
//
// The Secret Service answers over D-Bus, so every operation is asynchronous: it returns at once
// and calls its handler later on the calling thread's event loop, exactly once, unless the
// context object (which must be given; usually the caller itself) is gone by then. A keyring that
// is locked, missing or stuck never blocks the caller: each request gives up after the store's
// time-out and reads as no code (or a failed save), and the failure is logged. Call from a thread
// that runs a Qt event loop.
//
// The keyring here does not synchronise between machines, so every item is a local one: there is
// no shared access group.
//
// A desktop that offers no Secret Service at all (see keepsCodesInFile) keeps the codes in the
// store's private file instead, so that a remote can still pair there. Where a keyring is
// offered, codes go to it alone, and one that refuses a code fails the save: the file is never
// written behind the back of a keyring the user said no to. Reading looks in the keyring first
// and then in the file, which still holds the codes saved while no keyring was there.
class KeychainTokenStore {
public:
    // The store shared by the remote client and the host service.
    static inline const QString defaultService = QStringLiteral("com.vantrel.quorvel.pairing");
    // The local deck editor's own store of the code of this machine's host.
    static inline const QString localEditorService =
        QStringLiteral("com.vantrel.quorvel.local-editor");
    // A healthy Secret Service answers in milliseconds; a locked keyring may wait on an unlock
    // prompt that nobody answers, and the remote polls for a code every 5 s.
    static constexpr std::chrono::milliseconds defaultTimeout{4000};

    using ReadHandler = std::function<void(std::optional<PairingToken>)>;
    using SaveHandler = std::function<void(bool)>;
    using RemoveHandler = std::function<void()>;
    using WaitHandler = std::function<void()>;

    explicit KeychainTokenStore(QString service = defaultService,
                                std::chrono::milliseconds timeout = defaultTimeout,
                                PairingCodeFile codeFile = PairingCodeFile());

    const QString &service() const { return m_service; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    const PairingCodeFile &codeFile() const { return m_codeFile; }

    // Whether codes go to the file: the session bus offers no Secret Service (or there is no
    // session bus). Asked again at each request, since a keyring may be installed meanwhile.
    static bool keepsCodesInFile();

    // The code stored under account, or none when there is no item, its text is not a code, or
    // the Secret Service fails or does not answer in time.
    void read(const QString &account, QObject *context, ReadHandler onDone) const;
    // Stores the code's normalized text under account with label (what a keyring manager shows
    // for the item), replacing any earlier one; true when the Secret Service confirmed the write
    // in time (the item is labelled before onDone is called) or, with no Secret Service, when the
    // file holds it.
    //
    // With onWaiting, a keyring that has not answered within the time-out is waited for instead:
    // it may be asking the user a question (a password for a new keyring, an unlock). onWaiting
    // is then called once, and onDone later with the keyring's own answer: false only when it
    // refuses or the question is dismissed.
    void save(const PairingToken &code, const QString &account, const QString &label,
              QObject *context, SaveHandler onDone, WaitHandler onWaiting = {}) const;
    // Removes account's item, and its entry in the file; a missing item is not an error. onDone
    // may be empty.
    void remove(const QString &account, QObject *context, RemoveHandler onDone = {}) const;

private:
    void saveToFile(const PairingToken &code, const QString &account, const QString &label,
                    QObject *context, SaveHandler onDone) const;

    QString m_service;
    std::chrono::milliseconds m_timeout;
    PairingCodeFile m_codeFile;
};

} // namespace Quorvel
