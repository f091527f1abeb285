// Measures the host under attack over loopback, with the host in a process of its own, side by
// side in one run:
//  1. the time a new device with the right code needs to be served (from opening its connection
//     to its first state update) on a quiet host;
//  2. the same while 64 hostile connections from one address (127.0.0.2) hold handshakes open,
//     reopening each as soon as it is closed (goal: within 1 s of the quiet figure);
//  3. the same while 16 addresses (127.0.0.2 to 127.0.0.17) hold 4 each (goal: within 2 s);
//  4. the host's resident memory after a paired device (127.0.0.40) stopped reading and flooded
//     the host with the largest allowed requests for a while, pairing again whenever the host
//     closed it (goal: below 100 MiB, link closed);
//  5. the codes one address (127.0.1.1) tests by guessing, keeping 16 wrong-code handshakes open
//     at once and opening another as soon as one ends, for a while (goal: about 2 a minute once
//     its free failures are spent);
//  6. the codes 200 addresses (127.0.2.1 to 127.0.2.200) test with 9 wrong-code handshakes each,
//     all at once, and how long that takes.
// A code counts as tested when the host's TLS handshake turned it down; a connection closed at
// the door tests none.
// Usage: attack_bench [flood seconds, 30 by default] [served devices per figure, 5 by default]
//                     [guessing seconds, 120 by default]

#include "BenchHost.h"
#include "BenchSupport.h"
#include "HostileCrowd.h"
#include "QuorvelCore/Link/DeviceText.h"
#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "RawLinkPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Quorvel;
using namespace Quorvel::Bench;
using namespace std::chrono_literals;
using Quorvel::LinkTest::HostileCrowd;
using Quorvel::LinkTest::RawLinkPeer;

namespace {

constexpr int defaultFloodSeconds = 30;
constexpr int defaultServedDevices = 5;
// Time the host gets to take in a crowd of hostile connections before a device is timed.
constexpr auto crowdSettleTime = 1s;
// Requests the flooding device writes at each turn while its own socket takes them.
constexpr int floodBatch = 200;
// The flooding device writes more only while less than this waits in its own socket.
constexpr qint64 floodBacklog = 1024 * 1024;
constexpr double millisecondsPerSecond = 1000.0;
constexpr double goalOneAddress = 1000.0;
constexpr double goalManyAddresses = 2000.0;
constexpr double goalMemoryMiB = 100.0;
constexpr int defaultGuessSeconds = 120;
// Wrong-code handshakes one guessing address keeps open at once: as many as it may hold waiting.
constexpr int guessBurst = 16;
constexpr int guessingAddresses = 200;
constexpr int triesPerAddress = 9;
constexpr double secondsPerMinute = 60.0;

QHostAddress loopbackSource(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

// The median time, in milliseconds, for `count` new devices, one after another, to be served.
std::optional<double> timeToServe(quint16 port, const PairingToken &code, int count)
{
    std::vector<qint64> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        Device device(port, code);
        if (!spinUntil([&] { return device.paired; }))
            return std::nullopt;
        times.push_back(timer.nsecsElapsed());
    }
    return median(times);
}

void waitFor(std::chrono::milliseconds duration)
{
    spinUntil([timer = QDeadlineTimer(duration)] { return timer.hasExpired(); },
              duration + stepLimit);
}

// A paired device that stops reading and then sends requests with the longest ids the host
// takes, as fast as its socket takes them; pairs again whenever the host closes it.
class Flood {
public:
    Flood(quint16 port, const PairingToken &code) : m_port(port), m_code(code)
    {
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
        m_pump.start(0);
    }

    int closedByHost() const { return m_closed; }
    qint64 requestsSent() const { return m_sent; }

private:
    void pump()
    {
        if (!m_peer || m_peer->isDisconnected()) {
            if (m_peer && m_flooding)
                ++m_closed;
            m_peer = std::make_unique<RawLinkPeer>(loopbackSource(floodSource));
            m_peer->connectWebSocket(m_port, m_code);
            m_flooding = false;
            return;
        }
        if (!m_flooding) {
            if (m_peer->textMessages().isEmpty())
                return;
            const std::optional<Message> first = WireCodec::decode(m_peer->textMessages().first());
            const auto *challenge = first ? first->as<Message::Challenge>() : nullptr;
            if (!challenge)
                return;
            m_peer->sendText(encodeForLink(Message(Message::Hello{
                                               QStringLiteral("Flood"), Message::protocolVersion,
                                               m_code.proof(challenge->nonce), std::nullopt}))
                                 ->toUtf8());
            m_peer->stopReading();
            m_flooding = true;
            return;
        }
        if (m_peer->socket().bytesToWrite() + m_peer->socket().encryptedBytesToWrite() >
            floodBacklog)
            return;
        for (int i = 0; i < floodBatch; ++i) {
            const QString id =
                QString::number(m_sent).rightJustified(DeviceText::maxIdLength, u'r');
            m_peer->sendText(request(id));
            ++m_sent;
        }
    }

    static QByteArray request(const QString &id)
    {
        return encodeForLink(Message(Message::TriggerAction{id, id, std::nullopt}))->toUtf8();
    }

    static constexpr int floodSource = 40;
    quint16 m_port;
    PairingToken m_code;
    std::unique_ptr<RawLinkPeer> m_peer;
    QTimer m_pump;
    bool m_flooding = false;
    int m_closed = 0;
    qint64 m_sent = 0;
};

// Wrong-code handshakes from each address, at most `atOnce` open per address, each followed by
// another as soon as it ends, until `tries` per address have ended (or for ever).
class Guessing {
public:
    Guessing(quint16 port, const QList<QHostAddress> &sources, int atOnce,
             std::optional<int> tries = std::nullopt)
        : m_port(port), m_tries(tries)
    {
        for (const QHostAddress &source : sources) {
            for (int i = 0; i < atOnce; ++i)
                m_slots.push_back(Slot{source, nullptr, false});
            m_left.insert(source.toString(), tries.value_or(0));
        }
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
        // As an attacker's loop would, like the hostile crowd's.
        m_pump.start(HostileCrowd::reopenInterval);
        pump();
    }

    int tested() const { return m_tested; }
    int refused() const { return m_refused; }
    bool done() const
    {
        return m_tries && std::all_of(m_slots.cbegin(), m_slots.cend(),
                                      [](const Slot &slot) { return !slot.peer; });
    }

private:
    struct Slot {
        QHostAddress source;
        std::unique_ptr<RawLinkPeer> peer;
        bool turnedDown = false;
    };

    void pump()
    {
        for (Slot &slot : m_slots) {
            if (slot.peer && !slot.peer->isDisconnected() &&
                slot.peer->socket().state() != QAbstractSocket::UnconnectedState)
                continue;
            if (slot.peer) {
                ++(slot.turnedDown ? m_tested : m_refused);
                slot.peer.reset();
            }
            int &left = m_left[slot.source.toString()];
            if (m_tries && left == 0)
                continue;
            --left;
            slot.turnedDown = false;
            slot.peer = std::make_unique<RawLinkPeer>(slot.source);
            bool *turnedDown = &slot.turnedDown;
            QObject::connect(&slot.peer->socket(), &QAbstractSocket::errorOccurred,
                             [turnedDown](QAbstractSocket::SocketError error) {
                                 if (error == QAbstractSocket::SslHandshakeFailedError)
                                     *turnedDown = true;
                             });
            slot.peer->connectTls(m_port, PairingToken::generate());
        }
    }

    quint16 m_port;
    std::optional<int> m_tries;
    std::vector<Slot> m_slots;
    QHash<QString, int> m_left;
    QTimer m_pump;
    int m_tested = 0;
    int m_refused = 0;
};

int measure(int floodSeconds, int servedDevices, int guessSeconds)
{
    const PairingToken code = PairingToken::generate();
    HostProcess host(std::nullopt, code);
    const std::optional<quint16> port = host.port();
    if (!port) {
        std::fprintf(stderr, "attack_bench: the host did not listen\n");
        return 1;
    }

    const std::optional<double> quiet = timeToServe(*port, code, servedDevices);
    if (!quiet) {
        std::fprintf(stderr, "attack_bench: a device was not served by the quiet host\n");
        return 1;
    }

    std::optional<double> oneAddress;
    int oneAddressReopened = 0;
    {
        HostileCrowd crowd(*port, {loopbackSource(2)}, 64);
        waitFor(crowdSettleTime);
        oneAddress = timeToServe(*port, code, servedDevices);
        oneAddressReopened = crowd.reopened();
    }

    std::optional<double> manyAddresses;
    int manyAddressesReopened = 0;
    {
        QList<QHostAddress> sources;
        for (int last = 2; last < 18; ++last)
            sources.append(loopbackSource(last));
        HostileCrowd crowd(*port, sources, 4);
        waitFor(crowdSettleTime);
        manyAddresses = timeToServe(*port, code, servedDevices);
        manyAddressesReopened = crowd.reopened();
    }

    std::printf("new device served (median of %d): quiet host %.1f ms\n", servedDevices, *quiet);
    if (oneAddress) {
        std::printf("  while 64 connections from one address hold handshakes: %.1f ms, %+.1f ms "
                    "against quiet (goal: within %.0f ms); %d hostile reopenings\n",
                    *oneAddress, *oneAddress - *quiet, goalOneAddress, oneAddressReopened);
    } else {
        std::printf("  while 64 connections from one address hold handshakes: NOT SERVED\n");
    }
    if (manyAddresses) {
        std::printf("  while 16 addresses hold 4 each: %.1f ms, %+.1f ms against quiet (goal: "
                    "served within %.0f ms); %d hostile reopenings\n",
                    *manyAddresses, *manyAddresses - *quiet, goalManyAddresses,
                    manyAddressesReopened);
    } else {
        std::printf("  while 16 addresses hold 4 each: NOT SERVED\n");
    }
    std::fflush(stdout);

    const double before = host.residentMiB();
    double peak = before;
    Flood flood(*port, code);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peak = std::max(peak, host.residentMiB()); });
    sampler.start(100ms);
    waitFor(std::chrono::seconds(floodSeconds));
    sampler.stop();
    const double after = host.residentMiB();
    peak = std::max(peak, after);
    std::printf("resident memory of the host, a paired device not reading under a flood for %d "
                "s: %.1f MiB at the end, %.1f MiB at most (before %.1f MiB; goal: below %.0f "
                "MiB); link closed by the host %d times; %lld requests of %lld-character ids "
                "sent\n",
                floodSeconds, after, peak, before, goalMemoryMiB, flood.closedByHost(),
                static_cast<long long>(flood.requestsSent()),
                static_cast<long long>(DeviceText::maxIdLength));
    std::fflush(stdout);

    {
        Guessing guessing(*port, {QHostAddress(QStringLiteral("127.0.1.1"))}, guessBurst);
        waitFor(std::chrono::seconds(guessSeconds));
        std::printf("codes tested by one address keeping %d wrong-code handshakes open for %d "
                    "s: %d (%.1f a minute; goal: about 2 a minute past its free failures); %d "
                    "connections closed at the door\n",
                    guessBurst, guessSeconds, guessing.tested(),
                    guessing.tested() * secondsPerMinute / guessSeconds, guessing.refused());
        std::fflush(stdout);
    }
    {
        QList<QHostAddress> sources;
        for (int last = 1; last <= guessingAddresses; ++last)
            sources.append(QHostAddress(QStringLiteral("127.0.2.%1").arg(last)));
        QElapsedTimer elapsed;
        elapsed.start();
        Guessing guessing(*port, sources, triesPerAddress, triesPerAddress);
        const bool finished =
            spinUntil([&guessing] { return guessing.done(); }, std::chrono::minutes(10));
        std::printf("codes tested by %d addresses making %d wrong-code handshakes each at once: "
                    "%d in %.1f s%s; %d connections closed at the door\n",
                    guessingAddresses, triesPerAddress, guessing.tested(),
                    elapsed.nsecsElapsed() / 1e9, finished ? "" : " (NOT FINISHED)",
                    guessing.refused());
    }
    return oneAddress && manyAddresses ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Log lines are not what is measured; writing them would be.
    QLoggingCategory::setFilterRules(QStringLiteral("Quorvel.*.debug=false\nQuorvel.*.info=false"));
    if (app.arguments().value(1) == serveFlag)
        return serve();
    const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultFloodSeconds;
    const int servedDevices = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultServedDevices;
    const int guessSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : defaultGuessSeconds;
    return measure(floodSeconds, servedDevices, guessSeconds);
}
