#pragma once

#include "QuorvelCore/Link/HostServer.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelHostKit/Service/HostClientTable.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Quorvel {

class HostActivity;
class HostActivityLog;
class HostPairingCode;

// The host's door: the challenge every new connection gets, the hello that pairs a device with
// the pairing code (and marks this computer's own deck editor by its key), the refusals, and the
// table of the connected devices and their names. What a paired device is told first is the
// owner's: it answers `paired`. Observed fields notify only when their value changes.
class HostDoor : public QObject {
    Q_OBJECT

public:
    // The server, the code and the log outlive the door.
    HostDoor(HostServer &server, const HostPairingCode &pairingCode, HostActivityLog &activityLog,
             QObject *parent = nullptr);

    // The table of connected clients, and its parts as the views observe them.
    const HostClientTable &clients() const { return m_clients; }
    const QHash<QUuid, QString> &connectedClients() const { return m_clients.names(); }
    const QSet<QUuid> &authenticatedClients() const { return m_clients.authenticated(); }
    const QSet<QUuid> &localEditors() const { return m_clients.localEditors(); }
    // Never stored or shown: this computer's own deck editor proves it in its hello.
    const PairingToken &editorKey() const { return m_editorKey; }
    // The names of the connected devices, sorted.
    QStringList connectedClientNames() const;
    // The client's device name for logs and activity, "a paired device" once it has gone.
    QString deviceName(const QUuid &client) const;

    // A new connection: it gets a challenge its hello must answer.
    void challenge(const QUuid &client);
    // The connection has gone.
    void forget(const QUuid &client);
    // Every device must pair again.
    void forgetAll();
    void handleHello(const QUuid &client, const Message::Hello &hello);

signals:
    void connectedClientsChanged();
    void authenticatedClientsChanged();
    void localEditorsChanged();
    // The client proved the pairing code and is paired now.
    void paired(const QUuid &client);

private:
    void refuseHello(const QUuid &client, const HostActivity &entry, const Message::Error &error);
    // Takes the new table and notifies each part that changed.
    void setClients(const HostClientTable &clients);

    HostServer &m_server;
    const HostPairingCode &m_pairingCode;
    HostActivityLog &m_activityLog;
    HostClientTable m_clients;
    PairingToken m_editorKey;
};

} // namespace Quorvel
