/*
 * Hand-built host for the link's client. The Listener hands each raw connection to accept, which
 * wraps it in TLS keyed by the pairing code; once encrypted, the socket goes to a
 * QWebSocketServer, and upgraded installs the result as the one link and sends a challenge.
 * handleText checks the hello's proof against that link's nonce and then sends greeting. m_link,
 * m_tls, m_nonce and m_paired are shared by these steps, and a new link resets them.
 */
#include "RawHost.h"

#include "Platform/Discovery/ServiceDiscovery.h"
#include "Platform/Discovery/ServicePublisher.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/ServiceType.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QSslSocket>
#include <QUuid>
#include <QWebSocket>
#include <QtEndian>

#include <array>

namespace Quorvel::ClientTest {

// Overrides incomingConnection so the raw descriptor reaches RawHost before QTcpServer makes a
// plain socket of it.
class RawHost::Listener : public QTcpServer {
public:
    explicit Listener(RawHost &host) : m_host(host) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_host.accept(descriptor); }

private:
    RawHost &m_host;
};

// m_discovery falls back to m_ownNetwork, which the header declares earlier, so it already exists
// when bound. The host id is a braceless, upper-case UUID.
RawHost::RawHost(const PairingToken &code, QString serviceName, ServiceDiscovery *discovery)
    : m_code(code), m_serviceName(std::move(serviceName)),
      m_hostID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
      m_discovery(discovery ? *discovery : m_ownNetwork),
      m_upgrader(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode)
{
    connect(&m_upgrader, &QWebSocketServer::newConnection, this, &RawHost::upgraded);
}

RawHost::~RawHost()
{
    if (m_publisher)
        m_publisher->stop();
    if (m_link)
        m_link->abort();
}

bool RawHost::start()
{
    m_listener = std::make_unique<Listener>(*this);
    // Port 0 lets the system choose; if listening fails, nothing is advertised.
    if (!m_listener->listen(QHostAddress::Any, 0))
        return false;
    m_publisher.reset(m_discovery.makePublisher(nullptr));
    // The advertised record carries the protocol version under "v" and the host id under "id".
    m_publisher->publish(ServiceDescription{
        m_serviceName,
        serviceType,
        {},
        m_listener->serverPort(),
        {{QStringLiteral("v"), QString::number(Message::protocolVersion)},
         {QStringLiteral("id"), m_hostID}},
    });
    return true;
}

DiscoveredHost RawHost::listing() const
{
    DiscoveredHost host;
    host.name = m_serviceName;
    // The endpoint points at loopback with the listening port, or port 0 before start.
    host.id = m_serviceName + QStringLiteral("._quorvel._tcp.local.");
    host.endpoint =
        HostPortEndpoint{QStringLiteral("127.0.0.1"), m_listener ? m_listener->serverPort() : quint16(0)};
    host.protocolVersion = int(Message::protocolVersion);
    host.hostID = m_hostID;
    return host;
}

void RawHost::accept(qintptr descriptor)
{
    auto *tls = new QSslSocket(this);
    if (!tls->setSocketDescriptor(descriptor)) {
        delete tls;
        return;
    }
    // Counted as soon as the socket is taken, whether or not TLS later succeeds.
    ++m_links;
    LinkParameters(m_code).configureServerSocket(*tls);
    connect(tls, &QSslSocket::encrypted, this, [this, tls] {
        // The latest encrypted socket is kept so bytesWaiting and stopInAFrame can reach the bytes
        // beneath the WebSocket.
        m_tls = tls;
        m_upgrader.handleConnection(tls);
    });
    tls->startServerEncryption();
}

void RawHost::upgraded()
{
    while (m_upgrader.hasPendingConnections()) {
        QWebSocket *link = m_upgrader.nextPendingConnection();
        link->setParent(this);
        // Only one link is kept, so the older one is aborted, and its deletion is deferred to the
        // event loop.
        if (m_link) {
            m_link->abort();
            m_link->deleteLater();
        }
        m_paired = false;
        m_link = link;
        LinkParameters::applyMessageLimits(*link);
        connect(link, &QWebSocket::textMessageReceived, this, &RawHost::handleText);
        // A replaced link's late disconnect is ignored, so it can't unpair the new link.
        connect(link, &QWebSocket::disconnected, this, [this, link] {
            if (link != m_link)
                return;
            m_paired = false;
            emit pairedChanged();
        });
        // Each link gets a fresh nonce, and its hello's proof is checked against it.
        m_nonce = PairingToken::makeNonce();
        send(Message(Message::Challenge{m_nonce}));
    }
}

void RawHost::handleText(const QString &text)
{
    ++receivedCount;
    // What a paired remote sends is not read: a flood of challenges has it answer each one.
    if (m_paired)
        return;
    received.push_back(text);
    const std::optional<Message> message = WireCodec::decoder().decode<Message>(text.toUtf8());
    const auto *hello = message ? message->as<Message::Hello>() : nullptr;
    // Undecodable text or any other message is recorded and ignored, and the link stays open.
    if (!hello)
        return;
    if (!hello->auth || !m_code.verify(*hello->auth, m_nonce)) {
        send(Message(Message::Error{Message::ErrorCode::unauthorized,
                                    QStringLiteral("pairing code is missing or wrong")}));
        dropLink();
        return;
    }
    // The greeting is queued before the paired flag and the signal, so any handler of
    // pairedChanged finds it already sent.
    for (const Message &first : greeting)
        send(first);
    m_paired = true;
    emit pairedChanged();
}

qint64 RawHost::bytesWaiting() const
{
    return m_tls ? m_tls->bytesToWrite() + m_tls->encryptedBytesToWrite() : 0;
}

bool RawHost::sendText(const QString &text)
{
    if (!m_link || m_link->state() != QAbstractSocket::ConnectedState)
        return false;
    // sendTextMessage returns the bytes sent, so empty text counts as sent even though 0 bytes go
    // out.
    return m_link->sendTextMessage(text) > 0 || text.isEmpty();
}

bool RawHost::send(const Message &message)
{
    const std::optional<QString> text = encodeForLink(message);
    return text && sendText(*text);
}

// Writes under the WebSocket, straight onto the TLS socket. 0x81 is a final text frame, and 127
// says an 8-byte length follows, for a 10-byte header.
bool RawHost::stopInAFrame(qint64 length, qint64 sent)
{
    if (!m_tls || !m_link)
        return false;
    // A final text frame, unmasked as a server's are, with a 64-bit length.
    constexpr quint8 finalText = 0x81;
    constexpr quint8 longLength = 127;
    std::array<uchar, 10> header{finalText, longLength};
    qToBigEndian<quint64>(quint64(length), header.data() + 2);
    m_tls->write(reinterpret_cast<const char *>(header.data()), qint64(header.size()));
    // Length 1000 and sent 10 give a header promising 1000 bytes followed by 10 'x' bytes; sent is
    // capped at length.
    m_tls->write(QByteArray(qsizetype(std::min(sent, length)), 'x'));
    return true;
}

void RawHost::dropLink()
{
    // Unpaired first, so handleText records what arrives until the link is closed.
    m_paired = false;
    if (m_link)
        m_link->close();
}

} // namespace Quorvel::ClientTest
