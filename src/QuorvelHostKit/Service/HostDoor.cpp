/*
 * Runs each connection's handshake. challenge stores a fresh nonce for the client and sends it;
 * handleHello checks the protocol version, takes that nonce, verifies the pairing response against
 * it, asks the server to mark the client authenticated, and records the client as paired. Every
 * change to the client table goes through setClients, which swaps in a new table and emits one
 * signal for each observed part that differs, so callers pass a changed copy rather than editing
 * in place. A refusal logs an activity entry and sends an error with the server's sendAndClose.
 */
#include "QuorvelHostKit/Service/HostDoor.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostPairingCode.h"

namespace Quorvel {

HostDoor::HostDoor(HostServer &server, const HostPairingCode &pairingCode,
                   HostActivityLog &activityLog, QObject *parent)
    : QObject(parent), m_server(server), m_pairingCode(pairingCode), m_activityLog(activityLog),
      m_editorKey(PairingToken::generate())
{}

QStringList HostDoor::connectedClientNames() const
{
    // Sorted because QHash values come in hash order; two devices sharing a name both appear.
    QStringList names = m_clients.names().values();
    names.sort();
    return names;
}

QString HostDoor::deviceName(const QUuid &client) const
{
    return m_clients.name(client, QStringLiteral("a paired device"));
}

void HostDoor::challenge(const QUuid &client)
{
    const QString nonce = PairingToken::makeNonce();
    setClients(m_clients.challenged(client, nonce));
    m_server.send(Message(Message::Challenge{nonce}), client);
}

void HostDoor::forget(const QUuid &client)
{
    setClients(m_clients.without(client));
}

void HostDoor::forgetAll()
{
    setClients({});
}

void HostDoor::handleHello(const QUuid &client, const Message::Hello &hello)
{
    if (hello.protocolVersion != Message::protocolVersion) {
        const QString hostVersion = QString::number(Message::protocolVersion);
        const QString deviceVersion = QString::number(hello.protocolVersion);
        // The pending nonce stays until the connection's end removes it.
        refuseHello(client,
                    HostActivity::make(hello.clientName,
                                       QStringLiteral("Refused: a different version of Quorvel"),
                                       HostActivity::Outcome::failed,
                                       QStringLiteral("This host speaks version ") + hostVersion +
                                           QStringLiteral(", the device version ") + deviceVersion +
                                           QStringLiteral(".")),
                    Message::Error{Message::ErrorCode::versionMismatch,
                                   QStringLiteral("host speaks v") + hostVersion +
                                       QStringLiteral(", client sent v") + deviceVersion});
        return;
    }

    // A nonce answers one hello only, whatever its outcome.
    const auto [withoutNonce, nonce] = m_clients.takingNonce(client);
    setClients(withoutNonce);

    // A missing nonce (no challenge pending), a missing response or a failed check each refuse;
    // the nonce is already gone, so a later hello on this link finds none.
    if (!nonce || !hello.auth || !m_pairingCode.token().verify(*hello.auth, *nonce)) {
        qCInfo(lcHostCoordinator, "Rejected client '%s': bad or missing pairing response",
               qUtf8Printable(OutsideText::forLog(hello.clientName)));
        // Reported to the server before the refusal sends the error and closes the link.
        m_server.reportFailedAuthentication(client);
        refuseHello(client,
                    HostActivity::make(hello.clientName,
                                       QStringLiteral("Refused: wrong or missing pairing code"),
                                       HostActivity::Outcome::failed),
                    Message::Error{Message::ErrorCode::unauthorized,
                                   QStringLiteral("pairing code is missing or wrong")});
        return;
    }

    // The server decides whether the device is paired (it caps the paired links); one it refuses
    // has been told so and closed, and was never connected as far as anyone here can see.
    if (!m_server.markAuthenticated(client))
        return;
    // Without the editor key the device is simply an ordinary paired one.
    const bool localEditor = hello.editorAuth && m_editorKey.verify(*hello.editorAuth, *nonce);
    // The name and editor flag are stored only after the server accepted the client, so a client
    // the server refuses leaves no entry here.
    setClients(m_clients.paired(client, hello.clientName, localEditor));
    qCInfo(lcHostCoordinator, "Client '%s' authenticated",
           qUtf8Printable(OutsideText::forLog(hello.clientName)));
    m_activityLog.add(HostActivity::make(hello.clientName, QStringLiteral("Connected"),
                                         HostActivity::Outcome::info));
    // Emitted last, once the table and the log are updated, so a receiver already sees the client
    // as paired.
    emit paired(client);
}

void HostDoor::refuseHello(const QUuid &client, const HostActivity &entry,
                           const Message::Error &error)
{
    m_activityLog.add(entry);
    m_server.sendAndClose(Message(error), client);
}

void HostDoor::setClients(const HostClientTable &clients)
{
    // std::exchange keeps the old table for comparison; the signals fire only after m_clients
    // holds the new one, so a slot reading it sees the change.
    const HostClientTable before = std::exchange(m_clients, clients);
    if (before.authenticated() != clients.authenticated())
        emit authenticatedClientsChanged();
    if (before.localEditors() != clients.localEditors())
        emit localEditorsChanged();
    if (before.names() != clients.names())
        emit connectedClientsChanged();
}

} // namespace Quorvel
