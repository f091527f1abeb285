#include "QuorvelClientUI/ClientModel.h"

#include "QuorvelClientUI/ClientUILogging.h"

namespace Quorvel {

void ClientModel::retryWithNewerCode(const DiscoveredHost &host, const PairingToken &usedCode)
{
    const quint64 epoch = m_session.linkEpoch();
    m_codes.stored(host, [this, epoch, host, usedCode](std::optional<PairingToken> current) {
        if (epoch != m_session.linkEpoch())
            return;
        if (current && *current != usedCode) {
            qCInfo(lcClientModel,
                   "Host rejected old code; retrying with the newer one from the keyring");
            connectTo(host);
            return;
        }
        // Codes never synchronise between computers here: only the user can bring the new one.
        // The refused code stays, unused while the remote asks, until a new code for the host
        // is saved in its place: a host whose code file was mended, or put back from a backup,
        // is reached with it again without asking.
        requirePairing(host,
                       host.shownName() +
                           QStringLiteral(" has a different pairing code. Enter the current one."),
                       usedCode);
    });
}

void ClientModel::requirePairing(const DiscoveredHost &host, const std::optional<QString> &reason,
                                 const std::optional<PairingToken> &rejectedCode)
{
    m_session.requirePairing(host, reason);
    m_pairingWatch.start(host, rejectedCode);
}

bool ClientModel::submitPairingCode(const QString &text, const DiscoveredHost &host)
{
    const std::optional<PairingToken> code = PairingToken::parse(text);
    if (!code) {
        m_session.setStatus(ConnectionStatus::needsPairing(
            host, QStringLiteral("That doesn't look like a pairing code.")));
        return false;
    }
    // The save answers later; a link chosen or dropped meanwhile (another host picked, a
    // disconnect) is the user's newer wish, which the typed code must not override.
    // A keyring without a default collection asks the user for a password before it saves; the
    // save waits for that answer, however long the user takes. The question may show at once (a
    // keyring started for it), so the wait is told from the start: the typed code has left the
    // field, and nothing else would say where it went.
    const quint64 epoch = m_session.linkEpoch();
    m_session.setStatus(ConnectionStatus::needsPairing(host, PairingCodes::keyringWaitText));
    m_codes.save(
        *code, host,
        [this, epoch, host](const KeychainTokenStore::SaveResult &result) {
            if (epoch != m_session.linkEpoch())
                return;
            if (!result.saved()) {
                m_session.setStatus(ConnectionStatus::needsPairing(host, result.problem));
                return;
            }
            connectTo(host);
        },
        [this, epoch, host] {
            if (epoch == m_session.linkEpoch())
                m_session.setStatus(
                    ConnectionStatus::needsPairing(host, PairingCodes::keyringWaitText));
        });
    return true;
}

void ClientModel::codeNotSaved(const DiscoveredHost &host, const QString &reason)
{
    m_codes.setUnsavedCodeReason(reason);
    requirePairing(host, reason, std::nullopt);
}

void ClientModel::codeWaitsForKeyring(const DiscoveredHost &host)
{
    if (m_session.status().kind() == ConnectionStatus::Kind::connected ||
        m_session.status().kind() == ConnectionStatus::Kind::connecting)
        return;
    requirePairing(host, PairingCodes::keyringWaitText, std::nullopt);
}

void ClientModel::forgetPairingCode(const DiscoveredHost &host)
{
    m_codes.forget(host, [this, host] {
        if (m_session.isConnected() && m_session.status().host() == host)
            disconnectFromHost();
    });
}

} // namespace Quorvel
