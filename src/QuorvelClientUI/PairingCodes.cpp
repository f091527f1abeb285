/*
 * Looks up, saves and forgets hosts' pairing codes through a KeychainTokenStore, and remembers
 * what the saves reported. A save's result goes through noteSave before the caller's handler runs,
 * so the unsaved-code reason and the keyring problem are already up to date when that handler
 * reads them. fileNotice builds its text fresh on each call from the store's mode, whether the
 * code file holds codes for the store's service, any keyring problem, and any earlier file kept
 * aside. The lines are joined with newlines.
 */
#include "QuorvelClientUI/PairingCodes.h"

#include "QuorvelClientUI/HostCodeLookup.h"

namespace Quorvel {

PairingCodes::PairingCodes(KeychainTokenStore tokens, QObject *parent)
    : QObject(parent), m_tokens(std::move(tokens))
{
    // The notice is not cached; the signal only tells readers to call fileNotice again once the
    // keyring comes, goes or is first reported.
    KeychainTokenStore::followKeyring(this, [this] { emit fileNoticeChanged(); });
}

void PairingCodes::stored(const DiscoveredHost &host,
                          std::function<void(std::optional<PairingToken>)> onDone)
{
    lookUpHostCode(m_tokens, host, this, std::move(onDone));
}

void PairingCodes::save(const PairingToken &code, const DiscoveredHost &host,
                        KeychainTokenStore::SaveHandler onDone,
                        KeychainTokenStore::WaitHandler onWaiting)
{
    m_tokens.save(
        code, host.stableKey(), hostCodeLabel(host), this,
        [this, onDone = std::move(onDone)](const KeychainTokenStore::SaveResult &result) {
            // Recorded before onDone so the handler already sees the reason or problem this save
            // produced.
            noteSave(result);
            onDone(result);
        },
        std::move(onWaiting));
}

void PairingCodes::forget(const DiscoveredHost &host, std::function<void()> onDone)
{
    // The host is captured by value so its name is still there when the first removal finishes;
    // onDone runs only after the removal under the name.
    m_tokens.remove(host.stableKey(), this, [this, host, onDone = std::move(onDone)] {
        m_tokens.remove(host.name, this, onDone);
    });
}

void PairingCodes::noteSave(const KeychainTokenStore::SaveResult &result)
{
    using Place = KeychainTokenStore::SaveResult::Place;
    // A code kept nowhere sets the reason for the pairing step; a code in the keyring clears the
    // keyring problem; any other place keeps the problem only when the result gave one.
    if (result.place == Place::nowhere)
        m_unsavedCodeReason = result.problem;
    else if (result.place == Place::keyring)
        m_keyringProblem.reset();
    else if (!result.problem.isEmpty())
        m_keyringProblem = result.problem;
}

std::optional<QString> PairingCodes::fileNotice() const
{
    const PairingCodeFile &file = m_tokens.codeFile();
    const QString path = PairingCodeFile::shownPath(file.path());
    QStringList lines;
    // Until the bus has said whether there is a keyring, neither is claimed.
    const std::optional<bool> inFile = KeychainTokenStore::keepsCodesInFile();
    if (inFile == true) {
        lines.append(QStringLiteral("This desktop has no keyring (no Secret Service), so Quorvel "
                                    "keeps pairing codes in a file only you can read: ") +
                     path);
    } else if (inFile == false && file.holdsCodes(m_tokens.service())) {
        // A recorded keyring error stands in for the default sentence, so that line then shows no
        // path.
        lines.append(m_keyringProblem.value_or(
            QStringLiteral("Quorvel keeps pairing codes in the keyring. Codes it couldn't put "
                           "there are in a file only you can read: ") +
            path));
    }
    if (const std::optional<QString> kept = file.keptAside()) {
        const PairingCodeFile::Kept reading = PairingCodeFile::reading(*kept);
        const QString why =
            reading.problem.isEmpty() ? QString() : QStringLiteral(" (") + reading.problem + u')';
        lines.append(QStringLiteral("Quorvel couldn't read its earlier code file as it was") + why +
                     QStringLiteral(" and kept it as ") + PairingCodeFile::shownPath(*kept) +
                     (reading.codes > 0
                          ? QStringLiteral(". The codes it could read are still in use; enter "
                                           "any other again.")
                          : QStringLiteral(". It could read no code from it: enter the codes of "
                                           "your hosts again.")));
    }
    // With no keyring question settled, no codes in the file and nothing kept aside, there is no
    // notice at all.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

} // namespace Quorvel
