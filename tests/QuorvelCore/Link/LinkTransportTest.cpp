/*
 * Checks the link's transport helpers one at a time, with no server involved: the text summary of
 * a TLS session, the single pinned cipher and session options, the pre-shared key taken from the
 * pairing code, the byte limit on encoded messages, and the TCP options applied to a socket. The
 * keep-alive test reads those options back from the kernel with getsockopt.
 */
#include "LinkTestSupport.h"
#include "TestEntry.h"

#include <QSslCipher>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Quorvel;
using namespace Quorvel::LinkTest;

class LinkTransportTest : public QObject {
    Q_OBJECT

private slots:
    void tlsSummaryText_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("suite");
        QTest::addColumn<QString>("expected");
        // Version 0x0303 is shown as TLS 1.2, and the suite is printed in hex without leading
        // zeros.
        QTest::newRow("the link's own") << 0x0303 << 0x00A8 << "TLS 1.2 / 0xA8";
        QTest::newRow("TLS 1.3") << 0x0304 << 0x1301 << "TLS 1.3 / 0x1301";
        // A version without a name falls back to its decimal value: 0x0301 is 769.
        QTest::newRow("another version") << 0x0301 << 0xC02F << "TLS (769) / 0xC02F";
    }

    void tlsSummaryText()
    {
        QFETCH(int, version);
        QFETCH(int, suite);
        QFETCH(QString, expected);
        QCOMPARE(tlsSummary(quint16(version), quint16(suite)), expected);
    }

    // A default configuration has no session, so there is nothing to summarise.
    void noSummaryWithoutASession() { QCOMPARE(tlsSummary(QSslConfiguration()), std::nullopt); }

    void tlsOptionsPinTheOneSuite()
    {
        const QSslConfiguration tls = makeTLSOptions();
        QCOMPARE(tls.protocol(), QSsl::TlsV1_2);
        QCOMPARE(tls.ciphers().size(), 1);
        QCOMPARE(tls.ciphers().first().name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
        QVERIFY(tls.testSslOption(QSsl::SslOptionDisableSessionTickets));
        QVERIFY(tls.testSslOption(QSsl::SslOptionDisableSessionPersistence));
        QVERIFY(tls.testSslOption(QSsl::SslOptionDisableSessionSharing));
        // No certificate check: the PSK suite authenticates both ends with the shared key.
        QCOMPARE(tls.peerVerifyMode(), QSslSocket::VerifyNone);
    }

    void keyComesFromTheCode()
    {
        QCOMPARE(makeParameters(hostCode()).preSharedKey(), hostCode().pskData());
        // Another code gives another key.
        QVERIFY(makeParameters(otherCode()).preSharedKey() != hostCode().pskData());
    }

    void encodingUpToTheLimitPasses()
    {
        const std::optional<QString> text =
            encodeForLink(errorOfEncodedSize(LinkParameters::maxMessageSize));
        QVERIFY(text);
        // Exactly maxMessageSize UTF-8 bytes still encodes.
        QCOMPARE(text->toUtf8().size(), LinkParameters::maxMessageSize);
    }

    void encodingOverTheLimitIsRefused()
    {
        QString error;
        QCOMPARE(encodeForLink(errorOfEncodedSize(LinkParameters::maxMessageSize + 1), &error),
                 std::nullopt);
        // The error names the refused size, maxMessageSize + 1.
        QVERIFY(error.contains(QStringLiteral("1048577")));
    }

    void limitCountsBytesNotCharacters()
    {
        // "é" is two bytes in UTF-8: half a megabyte of them and more is over the limit.
        const Message message(
            Message::Error{QStringLiteral("x"), QString(LinkParameters::maxMessageSize / 2, u'é')});
        // maxMessageSize / 2 characters of two bytes each already fill the limit, so the rest of
        // the encoding pushes it over.
        QCOMPARE(encodeForLink(message), std::nullopt);
    }

    void keepAliveProbesAfterTenIdleSeconds()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(loopback));
        QTcpSocket socket;
        socket.connectToHost(loopback, listener.serverPort());
        QVERIFY(socket.waitForConnected(5000));

        QVERIFY(LinkParameters::applyTcpOptions(socket));
        const int descriptor = int(socket.socketDescriptor());
        int value = 0;
        // getsockopt may shrink size, so reusing it works only because every option read here is
        // an int.
        socklen_t size = sizeof value;
        QCOMPARE(::getsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &value, &size), 0);
        QCOMPARE(value, 1);
        QCOMPARE(::getsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &value, &size), 0);
        // TCP_KEEPIDLE is in seconds: probes begin after ten idle seconds.
        QCOMPARE(value, 10);
        // A reply written right after a state message must not wait for a delayed ACK.
        QCOMPARE(::getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
        QCOMPARE(value, 1);
    }
};

QUORVEL_GUILESS_TEST_MAIN(LinkTransportTest)
#include "LinkTransportTest.moc"
