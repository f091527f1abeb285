#pragma once

#include "FakeServiceNetwork.h"
#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>

#include <memory>
#include <optional>
#include <vector>

class QSslSocket;
class QWebSocket;

namespace Quorvel {
class ServicePublisher;
}

namespace Quorvel::ClientTest {

// A host of the link built by hand, for what a host that follows the protocol never sends: any
// text as a message (nested ten thousand levels deep, of any type, at any rate), and a frame that
// stops in its middle. It advertises, challenges, checks the hello's proof of its code and then
// sends its greeting (host info, deck, states); everything after that is the test's or the
// bench's to send. It keeps one link: a new one replaces the one before.
class RawHost : public QObject {
    Q_OBJECT
public:
    // Advertises through `discovery`, an in-process network of its own unless one is given.
    RawHost(const PairingToken &code, QString serviceName, ServiceDiscovery *discovery = nullptr);
    ~RawHost() override;

    // Listens on every address at a port the system chooses, and advertises.
    bool start();

    DiscoveredHost listing() const;
    const QString &hostID() const { return m_hostID; }
    const QString &serviceName() const { return m_serviceName; }

    // What a proven hello is answered with, in order.
    std::vector<Message> greeting;

    // The link's hello was proven and its greeting sent; false again once the link ends.
    bool isPaired() const { return m_paired; }
    // Links accepted since the start.
    int links() const { return m_links; }
    // The bytes handed to the link and not yet on the network: what waits for the remote.
    qint64 bytesWaiting() const;
    // Sends the text as one message of the paired link; false without one.
    bool sendText(const QString &text);
    bool send(const Message &message);
    // Starts a text frame of `length` bytes, sends the first `sent` of them and nothing more:
    // a host stopped in the middle of a message.
    bool stopInAFrame(qint64 length, qint64 sent);
    // Closes the link.
    void dropLink();

    // The texts the remote sent until its hello was proven, in order.
    std::vector<QString> received;
    // Messages the remote sent on every link.
    qint64 receivedCount = 0;

signals:
    void pairedChanged();

private:
    class Listener;

    void accept(qintptr descriptor);
    void upgraded();
    void handleText(const QString &text);

    PairingToken m_code;
    QString m_serviceName;
    QString m_hostID;
    Testing::FakeServiceNetwork m_ownNetwork;
    ServiceDiscovery &m_discovery;
    std::unique_ptr<ServicePublisher> m_publisher;
    std::unique_ptr<Listener> m_listener;
    QWebSocketServer m_upgrader;
    QPointer<QSslSocket> m_tls;
    QPointer<QWebSocket> m_link;
    QString m_nonce;
    bool m_paired = false;
    int m_links = 0;
};

} // namespace Quorvel::ClientTest
