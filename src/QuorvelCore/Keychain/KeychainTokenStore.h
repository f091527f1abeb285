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
// offered, codes go to it, and a code the keyring took leaves the file. A save whose question
// the user dismissed fails: the file is never written behind the back of a keyring the user said
// no to. A keyring that fails on its own (an error, without asking) is no such answer: the code
// goes to the file, as with no keyring, and the result says why. Reading looks in the keyring
// first and then in the file, which still holds the codes saved while no keyring was there.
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

    // How a save ended.
    struct SaveResult {
        enum class Place { nowhere, keyring, file };
        // Where the code is kept now.
        Place place = Place::nowhere;
        // Why the code is not where it was to go, in a sentence that names that place and the
        // reason: for a code kept nowhere, or kept in the file because the keyring failed. Empty
        // when the code went where it was meant to.
        QString problem;

        bool saved() const { return place != Place::nowhere; }
        friend bool operator==(const SaveResult &, const SaveResult &) = default;
    };
    // The problem of a save whose keyring question the user dismissed.
    static inline const QString dismissedText =
        QStringLiteral("Couldn't save the code to the keyring: its question was dismissed.");
    // The problem of a save that the keyring, or the bus that tells whether there is one, did
    // not answer in time.
    static inline const QString notInTimeText =
        QStringLiteral("Couldn't save the code to the keyring: it didn't answer in time.");

    using ReadHandler = std::function<void(std::optional<PairingToken>)>;
    using SaveHandler = std::function<void(const SaveResult &)>;
    using RemoveHandler = std::function<void()>;
    using WaitHandler = std::function<void()>;

    explicit KeychainTokenStore(QString service = defaultService,
                                std::chrono::milliseconds timeout = defaultTimeout,
                                PairingCodeFile codeFile = PairingCodeFile());

    const QString &service() const { return m_service; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    const PairingCodeFile &codeFile() const { return m_codeFile; }

    // Whether codes go to the file: the session bus offers no Secret Service (or there is no
    // session bus). Each request asks the bus anew, without waiting for it, since a keyring may
    // be installed meanwhile; this is the last answer known (of a request, or of the watch on
    // the keyring's name that follows it coming and going), none before the first.
    static std::optional<bool> keepsCodesInFile();
    // Calls onChange, while context lives, each time the answer of keepsCodesInFile changes.
    static void followKeyring(QObject *context, std::function<void()> onChange);

    // The code stored under account, or none when there is no item, its text is not a code, or
    // the Secret Service (or the bus asked first whether there is one) fails or does not answer
    // in time.
    void read(const QString &account, QObject *context, ReadHandler onDone) const;
    // Stores the code's normalized text under account with label (what a keyring manager shows
    // for the item), replacing any earlier one. The code is in the keyring when the Secret
    // Service confirmed the write in time (the item is labelled, and the account's entry taken
    // out of the file, before onDone is called); in the file when there is no Secret Service, or
    // when it failed with an error; nowhere when the file failed too, when the keyring's question
    // was dismissed (dismissedText) or when it did not answer in time.
    //
    // With onWaiting, a keyring that has not answered within the time-out is waited for instead:
    // it may be asking the user a question (a password for a new keyring, an unlock). onWaiting
    // is then called once, and onDone later with the keyring's own answer.
    void save(const PairingToken &code, const QString &account, const QString &label,
              QObject *context, SaveHandler onDone, WaitHandler onWaiting = {}) const;
    // Removes account's item, and its entry in the file; a missing item is not an error. A bus
    // that has not said within the time-out whether there is a keyring is still waited for, while
    // context lives: the item goes before any request asked after this one reaches the keyring.
    // onDone (which may be empty) is called once: when the keyring is done, or at the time-out.
    void remove(const QString &account, QObject *context, RemoveHandler onDone = {}) const;

private:
    // The request's part in the keyring, once the bus said there is one, in what is left of the
    // store's time-out.
    void readKeyring(const QString &account, std::chrono::milliseconds timeout, QObject *context,
                     ReadHandler onDone) const;
    void saveToKeyring(const PairingToken &code, const QString &account, const QString &label,
                       std::chrono::milliseconds timeout, QObject *context, SaveHandler onDone,
                       WaitHandler onWaiting) const;
    void removeFromKeyring(const QString &account, std::chrono::milliseconds timeout,
                           QObject *context, RemoveHandler onDone) const;
    // Puts the code in the file: where there is no keyring (keyringError empty), or in place of
    // a keyring that failed with keyringError.
    SaveResult saveToFile(const PairingToken &code, const QString &account, const QString &label,
                          const QString &keyringError) const;
    // Takes the account's entry out of the file once the keyring holds its code.
    void leaveFile(const QString &account) const;

    QString m_service;
    std::chrono::milliseconds m_timeout;
    PairingCodeFile m_codeFile;
};

} // namespace Quorvel
