#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include "Platform/Files/PrivateFile.h"
#include "Platform/Session/DesktopKeyring.h"
#include "Platform/Session/KeyringPromptWatch.h"
#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Logging.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace Quorvel {

namespace {

// Every item lives on this machine only; the name appears in the log as the item's scope.
constexpr char localScope[] = "local";

using JobFinished = std::function<void(const QKeychain::Job *)>;

// Starts a QtKeychain job and calls onFinished exactly once while context lives: with the job
// when it finished in time, with nullptr when the time-out came first. QtKeychain's backends keep
// raw pointers to a running job, so a job that overran is never destroyed here: it finishes later
// and deletes itself, and its late result is ignored. With onLate, the time-out only calls onLate
// and the job's own finish is still awaited.
void runJob(QKeychain::Job *job, std::chrono::milliseconds timeout, QObject *context,
            JobFinished onFinished, std::function<void()> onLate = {})
{
    job->setAutoDelete(true);
    // Never write codes in plain text when the Secret Service is unavailable.
    job->setInsecureFallback(false);
    auto settled = std::make_shared<bool>(false);
    auto handler = std::make_shared<JobFinished>(std::move(onFinished));
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [settled, handler, timer](QKeychain::Job *finished) {
                         if (*settled) {
                             return;
                         }
                         *settled = true;
                         delete timer;
                         (*handler)(finished);
                     });
    QObject::connect(timer, &QTimer::timeout, context,
                     [settled, handler, timer, onLate = std::move(onLate)] {
                         if (*settled) {
                             return;
                         }
                         if (onLate) {
                             onLate();
                             return;
                         }
                         *settled = true;
                         timer->deleteLater();
                         (*handler)(nullptr);
                     });
    timer->start(timeout);
    job->start();
}

// An item's bytes as a code: strict UTF-8, then the code's own parsing.
std::optional<PairingToken> codeFromItem(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return PairingToken::parse(text);
}

// What is left of a request's time.
std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// Calls onAnswer exactly once while context lives: with whether the desktop offers a keyring,
// as the session bus says now, or with none when the bus has not answered by deadline (a
// flooded or stopped bus daemon; nothing waits for it meanwhile). With onLate, the deadline only
// calls onLate and the bus's answer is still awaited.
void askForKeyring(const QDeadlineTimer &deadline, QObject *context,
                   std::function<void(std::optional<bool>)> onAnswer,
                   std::function<void()> onLate = {})
{
    auto settled = std::make_shared<bool>(false);
    auto handler = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(onAnswer));
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context,
                     [settled, handler, timer, onLate = std::move(onLate)] {
                         if (*settled)
                             return;
                         if (onLate) {
                             onLate();
                             return;
                         }
                         *settled = true;
                         timer->deleteLater();
                         (*handler)(std::nullopt);
                     });
    timer->start(remaining(deadline));
    sessionKeyring().askOffered(context, [settled, handler, timer](bool offered) {
        if (std::exchange(*settled, true))
            return;
        delete timer;
        (*handler)(offered);
    });
}

// onWaiting, called once however often the request is late.
KeychainTokenStore::WaitHandler once(KeychainTokenStore::WaitHandler onWaiting)
{
    if (!onWaiting)
        return {};
    return [told = std::make_shared<bool>(false), onWaiting = std::move(onWaiting)] {
        if (std::exchange(*told, true))
            return;
        qCInfo(lcKeychain, "Keychain save waits for the keyring in %s", localScope);
        onWaiting();
    };
}

} // namespace

KeychainTokenStore::KeychainTokenStore(QString service, std::chrono::milliseconds timeout,
                                       PairingCodeFile codeFile)
    : m_service(std::move(service)), m_timeout(timeout), m_codeFile(std::move(codeFile))
{}

std::optional<bool> KeychainTokenStore::keepsCodesInFile()
{
    const std::optional<bool> offered = sessionKeyring().knownOffered();
    if (!offered)
        return std::nullopt;
    return !*offered;
}

void KeychainTokenStore::followKeyring(QObject *context, std::function<void()> onChange)
{
    sessionKeyring().followOffered(context, std::move(onChange));
}

void KeychainTokenStore::read(const QString &account, QObject *context, ReadHandler onDone) const
{
    // The file is read after the keyring: it holds what was saved while no keyring was there.
    ReadHandler orFromFile = [file = m_codeFile, service = m_service, account,
                              onDone = std::move(onDone)](std::optional<PairingToken> code) {
        onDone(code ? code : file.read(service, account));
    };
    const QDeadlineTimer deadline(m_timeout);
    askForKeyring(
        deadline, context,
        [store = *this, account, deadline, context, orFromFile](std::optional<bool> offered) {
            if (!offered)
                qCWarning(lcKeychain, "Keychain read timed out in %s", localScope);
            if (offered != true) {
                orFromFile(std::nullopt);
                return;
            }
            store.readKeyring(account, remaining(deadline), context, orFromFile);
        });
}

void KeychainTokenStore::readKeyring(const QString &account, std::chrono::milliseconds timeout,
                                     QObject *context, ReadHandler onDone) const
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(account);
    runJob(job, timeout, context, [onDone = std::move(onDone)](const QKeychain::Job *finished) {
        if (finished == nullptr) {
            qCWarning(lcKeychain, "Keychain read timed out in %s", localScope);
            onDone(std::nullopt);
            return;
        }
        if (finished->error() == QKeychain::EntryNotFound) {
            onDone(std::nullopt);
            return;
        }
        if (finished->error() != QKeychain::NoError) {
            qCWarning(lcKeychain, "Keychain read failed in %s: %s", localScope,
                      qUtf8Printable(finished->errorString()));
            onDone(std::nullopt);
            return;
        }
        const auto *readJob = static_cast<const QKeychain::ReadPasswordJob *>(finished);
        onDone(codeFromItem(readJob->binaryData()));
    });
}

KeychainTokenStore::SaveResult KeychainTokenStore::saveToFile(const PairingToken &code,
                                                              const QString &account,
                                                              const QString &label,
                                                              const QString &keyringError) const
{
    const QString path = m_codeFile.path();
    const QString shownPath = PairingCodeFile::shownPath(path);
    const int error = m_codeFile.write(m_service, account, code, label);
    const QString reason = PrivateFile::errorText(error);
    if (keyringError.isEmpty()) {
        if (error != 0) {
            qCCritical(lcKeychain, "No keyring on this desktop, and the code file %s failed: %s",
                       qUtf8Printable(path), qUtf8Printable(reason));
            return {SaveResult::Place::nowhere,
                    QStringLiteral("Couldn't save the code to %1: %2.").arg(shownPath, reason)};
        }
        qCInfo(lcKeychain, "No keyring on this desktop; the code is kept in %s",
               qUtf8Printable(path));
        return {SaveResult::Place::file, {}};
    }
    const QString shownError = OutsideText::forShowing(keyringError);
    if (error != 0) {
        qCCritical(lcKeychain, "The keyring failed (%s), and the code file %s failed: %s",
                   qUtf8Printable(OutsideText::forLog(keyringError)), qUtf8Printable(path),
                   qUtf8Printable(reason));
        return {SaveResult::Place::nowhere,
                QStringLiteral("Couldn't save the code to the keyring (%1) nor to %2: %3.")
                    .arg(shownError, shownPath, reason)};
    }
    qCWarning(lcKeychain, "The keyring failed (%s); the code is kept in %s",
              qUtf8Printable(OutsideText::forLog(keyringError)), qUtf8Printable(path));
    return {SaveResult::Place::file,
            QStringLiteral("The keyring couldn't save the code (%1), so Quorvel keeps it in a file "
                           "only you can read: %2")
                .arg(shownError, shownPath)};
}

void KeychainTokenStore::leaveFile(const QString &account) const
{
    if (const int error = m_codeFile.remove(m_service, account))
        qCWarning(lcKeychain, "The keyring holds the code, but its old copy stays in %s: %s",
                  qUtf8Printable(m_codeFile.path()), qUtf8Printable(PrivateFile::errorText(error)));
}

void KeychainTokenStore::save(const PairingToken &code, const QString &account,
                              const QString &label, QObject *context, SaveHandler onDone,
                              WaitHandler onWaiting) const
{
    const QDeadlineTimer deadline(m_timeout);
    const WaitHandler waiting = once(std::move(onWaiting));
    askForKeyring(
        deadline, context,
        [store = *this, code, account, label, context, onDone, waiting,
         deadline](std::optional<bool> offered) {
            if (!offered) {
                qCCritical(lcKeychain, "Keychain save timed out in %s", localScope);
                onDone({SaveResult::Place::nowhere, notInTimeText});
                return;
            }
            if (!*offered) {
                onDone(store.saveToFile(code, account, label, {}));
                return;
            }
            store.saveToKeyring(code, account, label, remaining(deadline), context, onDone,
                                waiting);
        },
        waiting);
}

void KeychainTokenStore::saveToKeyring(const PairingToken &code, const QString &account,
                                       const QString &label, std::chrono::milliseconds timeout,
                                       QObject *context, SaveHandler onDone,
                                       WaitHandler onWaiting) const
{
    // The keyring library names every item after its service alone; the label says which host
    // the code is for. It is set once the item exists, and the file's copy goes, before the
    // caller hears of the save.
    const KeychainTokenStore store = *this;
    auto inKeyring = [store, account, onDone](bool labelled) {
        if (!labelled)
            qCWarning(lcKeychain, "Keychain item saved but not labelled");
        store.leaveFile(account);
        onDone({SaveResult::Place::keyring, {}});
    };
    // libsecret 0.20 may never finish a save whose question was dismissed, and QtKeychain runs
    // one job at a time: the store answers for it, and once the job had the store's time-out to
    // finish after all, deletes it so that later keyring requests run.
    auto answered = std::make_shared<bool>(false);
    QPointer<KeyringPromptWatch> watch = sessionKeyring().watchPrompts(context);
    auto finish = [answered, watch](const std::function<void()> &answer) {
        if (std::exchange(*answered, true))
            return;
        if (watch)
            watch->deleteLater();
        answer();
    };
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(account);
    job->setTextData(code.normalized());
    QObject::connect(watch, &KeyringPromptWatch::dismissed, context,
                     [finish, onDone, stuck = QPointer<QKeychain::Job>(job), timeout = m_timeout] {
                         qCCritical(lcKeychain,
                                    "Keychain save failed in %s: the keyring's question was "
                                    "dismissed",
                                    localScope);
                         finish([onDone] { onDone({SaveResult::Place::nowhere, dismissedText}); });
                         if (stuck)
                             QTimer::singleShot(timeout, stuck, [stuck] { delete stuck; });
                     });
    WaitHandler onLate;
    if (onWaiting) {
        onLate = [answered, onWaiting = std::move(onWaiting)] {
            if (!*answered)
                onWaiting();
        };
    }
    runJob(
        job, timeout, context,
        [store, code, account, label, context, onDone, inKeyring,
         finish](const QKeychain::Job *finished) {
            if (finished == nullptr) {
                qCCritical(lcKeychain, "Keychain save timed out in %s", localScope);
                finish([onDone] { onDone({SaveResult::Place::nowhere, notInTimeText}); });
                return;
            }
            if (finished->error() == QKeychain::NoError) {
                finish([store, account, label, context, inKeyring] {
                    if (label.isEmpty()) {
                        inKeyring(true);
                        return;
                    }
                    sessionKeyring().label(store.service(), account, label, context,
                                           [inKeyring](int labelled) { inKeyring(labelled != 0); });
                });
                return;
            }
            qCCritical(lcKeychain, "Keychain save failed in %s: %d", localScope,
                       static_cast<int>(finished->error()));
            qCDebug(lcKeychain, "%s", qUtf8Printable(finished->errorString()));
            // A dismissed question ends the job with an error too, and the keyring's word of the
            // dismissal may still be on its way: the error counts as the keyring's own once the
            // bus has passed on everything it had sent before.
            sessionKeyring().afterWordSoFar(context, [store, code, account, label, onDone, finish,
                                                      error = finished->errorString()] {
                finish([store, code, account, label, onDone, error] {
                    onDone(store.saveToFile(code, account, label,
                                            error.isEmpty() ? QStringLiteral("an unknown error")
                                                            : error));
                });
            });
        },
        std::move(onLate));
}

void KeychainTokenStore::remove(const QString &account, QObject *context,
                                RemoveHandler onDone) const
{
    if (const int error = m_codeFile.remove(m_service, account))
        qCWarning(lcKeychain, "Could not take a code out of %s: %s",
                  qUtf8Printable(m_codeFile.path()), qUtf8Printable(PrivateFile::errorText(error)));
    // The caller hears once: at the time-out, or when the keyring is done, whichever comes first.
    auto done = [told = std::make_shared<bool>(false), onDone = std::move(onDone)] {
        if (!std::exchange(*told, true) && onDone)
            onDone();
    };
    const QDeadlineTimer deadline(m_timeout);
    // A bus late to say whether there is a keyring is still waited for: given up at the
    // time-out, the item stayed, and a lookup asked a moment later, still in its time, found the
    // forgotten code. Its answer comes before any later request's, so the delete goes first.
    askForKeyring(
        deadline, context,
        [store = *this, account, deadline, context, done](std::optional<bool> offered) {
            if (offered != true) {
                done();
                return;
            }
            // Answered late, the delete has the whole time-out again.
            store.removeFromKeyring(account,
                                    deadline.hasExpired() ? store.m_timeout : remaining(deadline),
                                    context, done);
        },
        [done] {
            qCDebug(lcKeychain, "Keychain delete waits for the bus in %s", localScope);
            done();
        });
}

void KeychainTokenStore::removeFromKeyring(const QString &account,
                                           std::chrono::milliseconds timeout, QObject *context,
                                           RemoveHandler onDone) const
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(account);
    runJob(job, timeout, context, [onDone = std::move(onDone)](const QKeychain::Job *finished) {
        // Callers only need the item gone; a missing item is the usual case, not a fault.
        if (finished == nullptr) {
            qCDebug(lcKeychain, "Keychain delete timed out in %s", localScope);
        } else if (finished->error() != QKeychain::NoError &&
                   finished->error() != QKeychain::EntryNotFound) {
            qCDebug(lcKeychain, "Keychain delete failed in %s: %s", localScope,
                    qUtf8Printable(finished->errorString()));
        }
        if (onDone) {
            onDone();
        }
    });
}

} // namespace Quorvel
