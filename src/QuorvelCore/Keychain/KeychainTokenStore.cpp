#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include "Platform/Files/PrivateFile.h"
#include "Platform/Session/DesktopKeyring.h"
#include "Platform/Session/KeyringPromptWatch.h"
#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Logging.h"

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

} // namespace

KeychainTokenStore::KeychainTokenStore(QString service, std::chrono::milliseconds timeout,
                                       PairingCodeFile codeFile)
    : m_service(std::move(service)), m_timeout(timeout), m_codeFile(std::move(codeFile))
{}

bool KeychainTokenStore::keepsCodesInFile()
{
    return !sessionKeyring().offered();
}

void KeychainTokenStore::read(const QString &account, QObject *context, ReadHandler onDone) const
{
    // The file is read after the keyring: it holds what was saved while no keyring was there.
    ReadHandler orFromFile = [file = m_codeFile, service = m_service, account,
                              onDone = std::move(onDone)](std::optional<PairingToken> code) {
        onDone(code ? code : file.read(service, account));
    };
    if (keepsCodesInFile()) {
        QTimer::singleShot(0, context, [orFromFile] { orFromFile(std::nullopt); });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(account);
    runJob(job, m_timeout, context,
           [onDone = std::move(orFromFile)](const QKeychain::Job *finished) {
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
    if (keepsCodesInFile()) {
        QTimer::singleShot(0, context,
                           [onDone = std::move(onDone),
                            result = saveToFile(code, account, label, {})] { onDone(result); });
        return;
    }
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
            if (*answered)
                return;
            qCInfo(lcKeychain, "Keychain save waits for the keyring in %s", localScope);
            onWaiting();
        };
    }
    runJob(
        job, m_timeout, context,
        [store, code, account, label, context, onDone, inKeyring,
         finish](const QKeychain::Job *finished) {
            if (finished == nullptr) {
                qCCritical(lcKeychain, "Keychain save timed out in %s", localScope);
                finish([onDone] {
                    onDone({SaveResult::Place::nowhere,
                            QStringLiteral("Couldn't save the code to the keyring: it didn't "
                                           "answer in time.")});
                });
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
    if (keepsCodesInFile()) {
        QTimer::singleShot(0, context, [onDone = std::move(onDone)] {
            if (onDone)
                onDone();
        });
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(account);
    runJob(job, m_timeout, context, [onDone = std::move(onDone)](const QKeychain::Job *finished) {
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
