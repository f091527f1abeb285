// Speed of the host link over loopback, next to a bare Qt TLS-PSK socket doing the same work:
// the time from opening a connection to its first message, a 1 KiB round trip, and one 2 KiB
// broadcast reaching 50 connected remotes. Prints medians and the ratios to the bare socket, and
// what the link's JSON coding of the 1 KiB message costs at both ends beside the same message
// coded by Qt's own JSON classes (QJsonDocument's writer and reader, the fields read from its
// QJsonObject), each measured in this run, and beside the same figure of an earlier link_bench
// when one is named:
//   link_bench [EARLIER-LINK-BENCH]

#include "../BenchSupport.h"
#include "FakeServiceNetwork.h"
#include "Platform/Text/JsonText.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelCore/Link/HostServer.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Quorvel;

namespace {

// Samples per figure: enough for a stable median without a long run.
constexpr int connectSamples = 40;
constexpr int roundTripSamples = 400;
constexpr int broadcastSamples = 60;
// Sizes the figures are about.
constexpr qint64 roundTripBytes = 1024;
constexpr qint64 broadcastBytes = 2048;
constexpr int broadcastClients = 50;
// The goals the link has to meet.
constexpr double roundTripRatioGoal = 1.5;
constexpr double broadcastGoalMs = 20.0;
// Our coder writes every "/" escaped and reads strictly (characters Qt's reader drops are kept,
// duplicate keys refused): the coding may cost at most this much more than Qt's classes doing
// the same message.
constexpr double codingRatioGoal = 1.25;
// How the coding's figure is printed, and found in an earlier link_bench's output.
constexpr char codingLabel[] = "  JSON coding of the 1 KiB message, both ends";
// Parses timed together in one sample: one takes well under a microsecond, near the clock's
// own cost.
constexpr int parsesPerSample = 100;

// Where the benchmark's servers advertise: in this process only.
ServiceDiscovery &benchNetwork()
{
    static Testing::FakeServiceNetwork network;
    return network;
}

const QString loopback = QHostAddress(QHostAddress::LocalHost).toString();

PairingToken code()
{
    return *PairingToken::parse(QStringLiteral("ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2"));
}

// A message whose link encoding is exactly `size` bytes.
Message messageOfSize(qint64 size)
{
    const qint64 base = encodeForLink(Message(Message::Error{QStringLiteral("x"), {}}))->size();
    return Message(Message::Error{QStringLiteral("x"), QString(size - base, u'a')});
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double millisecondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void answerKey(QSslSocket &socket)
{
    QObject::connect(&socket, &QSslSocket::preSharedKeyAuthenticationRequired, &socket,
                     [](QSslPreSharedKeyAuthenticator *authenticator) {
                         authenticator->setIdentity(LinkParameters::pskIdentity);
                         authenticator->setPreSharedKey(code().pskData());
                     });
}

// The baseline: TLS-PSK with the same settings and no WebSocket or JSON above it. Greets every
// connection with `greeting` and echoes whatever it reads.
class BareEchoServer : public QTcpServer {
public:
    explicit BareEchoServer(QByteArray greeting) : m_greeting(std::move(greeting)) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSslConfiguration(makeTLSOptions());
        answerKey(*socket);
        connect(socket, &QSslSocket::encrypted, socket,
                [this, socket] { socket->write(m_greeting); });
        connect(socket, &QSslSocket::readyRead, socket,
                [socket] { socket->write(socket->readAll()); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QByteArray m_greeting;
};

struct Figures {
    double connect = 0;
    double roundTrip = 0;
};

Figures measureBare(const QByteArray &greeting, const QByteArray &payload)
{
    BareEchoServer server(greeting);
    server.listen(QHostAddress::LocalHost);
    std::vector<double> connects;
    std::vector<double> roundTrips;
    for (int i = 0; i < connectSamples; ++i) {
        QSslSocket client;
        client.setSslConfiguration(makeTLSOptions());
        answerKey(client);
        QElapsedTimer timer;
        timer.start();
        client.connectToHostEncrypted(loopback, server.serverPort());
        waitUntil([&] { return client.bytesAvailable() >= greeting.size(); });
        connects.push_back(millisecondsSince(timer));
        client.readAll();
        if (i + 1 < connectSamples)
            continue;
        for (int j = 0; j < roundTripSamples; ++j) {
            timer.start();
            client.write(payload);
            waitUntil([&] { return client.bytesAvailable() >= payload.size(); });
            roundTrips.push_back(millisecondsSince(timer));
            client.readAll();
        }
    }
    return {median(connects), median(roundTrips)};
}

Figures measureLink(const Message &greeting, const Message &payload)
{
    HostServer server(QStringLiteral("Bench"), QUuid::createUuid().toString(), 0,
                      std::unique_ptr<ServicePublisher>(benchNetwork().makePublisher(nullptr)));
    server.onClientConnected = [&](const HostServer::Client &client) {
        server.send(greeting, client.id);
    };
    server.onMessage = [&](const QUuid &id, const Message &message) { server.send(message, id); };
    server.start(code());
    waitUntil([&] { return server.listeningPort().has_value(); });

    std::vector<double> connects;
    std::vector<double> roundTrips;
    for (int i = 0; i < connectSamples; ++i) {
        HostConnection connection(loopback, *server.listeningPort(), QStringLiteral("Bench"),
                                  code());
        int received = 0;
        QObject::connect(&connection, &HostConnection::eventOccurred, &connection,
                         [&](const HostConnection::Event &event) {
                             if (std::holds_alternative<Message>(event))
                                 ++received;
                         });
        QElapsedTimer timer;
        timer.start();
        connection.start();
        waitUntil([&] { return received == 1; });
        connects.push_back(millisecondsSince(timer));
        if (i + 1 < connectSamples)
            continue;
        for (int j = 0; j < roundTripSamples; ++j) {
            timer.start();
            connection.send(payload);
            waitUntil([&] { return received == j + 2; });
            roundTrips.push_back(millisecondsSince(timer));
        }
    }
    return {median(connects), median(roundTrips)};
}

double measureBroadcast(const Message &state)
{
    HostServer server(QStringLiteral("Bench"), QUuid::createUuid().toString(), 0,
                      std::unique_ptr<ServicePublisher>(benchNetwork().makePublisher(nullptr)));
    int connected = 0;
    server.onClientConnected = [&](const HostServer::Client &client) {
        server.markAuthenticated(client.id);
        ++connected;
    };
    server.start(code());
    waitUntil([&] { return server.listeningPort().has_value(); });

    std::vector<std::unique_ptr<HostConnection>> clients;
    int received = 0;
    int ready = 0;
    for (int i = 0; i < broadcastClients; ++i) {
        clients.push_back(std::make_unique<HostConnection>(loopback, *server.listeningPort(),
                                                           QStringLiteral("Bench"), code()));
        QObject::connect(clients.back().get(), &HostConnection::eventOccurred, clients.back().get(),
                         [&](const HostConnection::Event &event) {
                             if (std::holds_alternative<Message>(event))
                                 ++received;
                             else if (std::get<HostConnection::Status>(event).kind ==
                                      HostConnection::Status::Kind::connected)
                                 ++ready;
                         });
        // One at a time: the server lets only a few connections wait to pair at once.
        clients.back()->start();
        waitUntil([&] { return connected == i + 1 && ready == i + 1; });
    }

    std::vector<double> samples;
    for (int i = 0; i < broadcastSamples; ++i) {
        received = 0;
        QElapsedTimer timer;
        timer.start();
        server.broadcast(state);
        waitUntil([&] { return received == broadcastClients; });
        samples.push_back(millisecondsSince(timer));
    }
    return median(samples);
}

// What the link's JSON costs per round trip: each end encodes the message once and decodes it
// once, which a bare socket echo never does. The link's messages are text: encoded to a QString,
// and read from its UTF-8.
double measureCodec(const Message &payload)
{
    std::vector<double> samples;
    for (int i = 0; i < roundTripSamples; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int end = 0; end < 2; ++end) {
            const QString text = *encodeForLink(payload);
            if (!WireCodec::decode(text.toUtf8()))
                std::abort();
        }
        samples.push_back(millisecondsSince(timer));
    }
    return median(samples);
}

// The same message through Qt's own JSON classes: its object written compact by QJsonDocument
// into the same text, read back by QJsonDocument and its fields taken from the QJsonObject.
double measureQtCodec(const Message &payload)
{
    const auto &error = std::get<Message::Error>(payload.payload());
    const QString type = QStringLiteral("type");
    const QString code = QStringLiteral("code");
    const QString message = QStringLiteral("message");
    std::vector<double> samples;
    for (int i = 0; i < roundTripSamples; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int end = 0; end < 2; ++end) {
            const QJsonObject written{{type, QStringLiteral("error")},
                                      {code, error.code},
                                      {message, error.message}};
            const QString text =
                QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Compact));
            const QJsonObject read = QJsonDocument::fromJson(text.toUtf8()).object();
            const Message decoded(
                Message::Error{read.value(code).toString(), read.value(message).toString()});
            if (read.value(type).toString() != QLatin1String("error") ||
                std::get<Message::Error>(decoded.payload()).message.size() != error.message.size())
                std::abort();
        }
        samples.push_back(millisecondsSince(timer));
    }
    return median(samples);
}

// One parse of text by our reader and by Qt's alone, in milliseconds (medians).
struct ReaderFigures {
    // Ours as the link reads its messages, Qt's alone, and ours as every file is read (a key
    // given twice refused).
    double ours = 0;
    double qt = 0;
    double strict = 0;
};

template<typename Parse> double measureParse(const QByteArray &text, Parse parse)
{
    std::vector<double> samples;
    for (int i = 0; i < roundTripSamples; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < parsesPerSample; ++n) {
            if (parse(text).isNull())
                std::abort();
        }
        samples.push_back(millisecondsSince(timer) / parsesPerSample);
    }
    return median(samples);
}

ReaderFigures measureReaders(const QByteArray &text)
{
    return {
        measureParse(text,
                     [](const QByteArray &json) {
                         return JsonText::parse(json, nullptr, JsonText::RepeatedKeys::lastCounts);
                     }),
        measureParse(text, [](const QByteArray &json) { return QJsonDocument::fromJson(json); }),
        measureParse(text, [](const QByteArray &json) { return JsonText::parse(json); })};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The figures are the output; the link's own log lines would only slow it down.
    QLoggingCategory::setFilterRules(QStringLiteral("Quorvel.*=false"));
    // The earlier link_bench runs first, alone, so the two never share the machine.
    const QByteArray compared =
        argc > 1 ? Bench::runCompared(QString::fromLocal8Bit(argv[1]), {}) : QByteArray();

    const Message greeting(Message::Challenge{PairingToken::makeNonce()});
    const Message payload = messageOfSize(roundTripBytes);
    const Figures bare =
        measureBare(encodeForLink(greeting)->toUtf8(), encodeForLink(payload)->toUtf8());
    const Figures link = measureLink(greeting, payload);
    const double broadcast = measureBroadcast(messageOfSize(broadcastBytes));
    const double codec = measureCodec(payload);
    const double qtCodec = measureQtCodec(payload);
    const ReaderFigures readers = measureReaders(encodeForLink(payload)->toUtf8());
    const double codingRatio = codec / qtCodec;
    // An earlier link_bench printed this figure in microseconds on a line of its own.
    std::optional<double> codecBefore = Bench::figureIn(compared, codingLabel);
    if (!codecBefore)
        codecBefore = Bench::figureIn(compared, "  of which JSON encoding and decoding at both ends");

    const double connectRatio = link.connect / bare.connect;
    const double roundTripRatio = link.roundTrip / bare.roundTrip;
    std::printf("link_bench: host link over loopback against a bare Qt TLS-PSK socket (medians)\n");
    std::printf("connect to first message: link %.3f ms, bare %.3f ms, ratio %.2f\n", link.connect,
                bare.connect, connectRatio);
    // A round trip takes tens of microseconds: shown in them, so that changes of a few percent
    // show.
    std::printf(
        "1 KiB round trip:         link %.2f us, bare %.2f us, ratio %.3f (goal <= %.1f) %s\n",
        link.roundTrip * 1e3, bare.roundTrip * 1e3, roundTripRatio, roundTripRatioGoal,
        roundTripRatio <= roundTripRatioGoal ? "met" : "MISSED");
    const std::string goal = QStringLiteral("<= %1x floor").arg(codingRatioGoal).toStdString();
    Bench::printFigure({codingLabel, codec * 1e3, "us", "the same by Qt's JSON classes",
                        qtCodec * 1e3, codecBefore, goal, codingRatio <= codingRatioGoal});
    const char *const readLabel = "    of which one read of the message";
    Bench::printFigure({readLabel, readers.ours * 1e3, "us", "Qt's reader alone",
                        readers.qt * 1e3, Bench::figureIn(compared, readLabel), "", true, 3});
    const char *const strictLabel = "    of which one strict read, as files are read";
    Bench::printFigure({strictLabel, readers.strict * 1e3, "us", "Qt's reader alone",
                        readers.qt * 1e3, Bench::figureIn(compared, strictLabel), "", true, 3});
    std::printf("2 KiB broadcast to %d remotes: %.3f ms (goal <= %.0f ms) %s\n", broadcastClients,
                broadcast, broadcastGoalMs, broadcast <= broadcastGoalMs ? "met" : "MISSED");
    return 0;
}
