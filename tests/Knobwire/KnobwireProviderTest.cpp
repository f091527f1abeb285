/*
 * Exercises KnobwireProvider end to end over two private D-Bus connections and real loopback TCP.
 * A ProviderRig builds a Discovery on the provider's connection, logs the announce and goodbye
 * notifications seen from the test's connection, and records every turn, press, watched-meter set
 * and consumer list the provider reports through its callbacks. Each test starts the provider,
 * reads the key from its first announce, and opens consumers with LinePeer, which says hello with
 * that key and collects the lines sent back. Because lines and notifications arrive
 * asynchronously, many checks send a request the provider must reject, or post a marker, and wait
 * for its answer: everything sent before it has then arrived too.
 */
#include "KnobwireTestSupport.h"
#include "TestEntry.h"

#include "Knobwire/KnobwireProvider.h"
#include "Knobwire/Limits.h"
#include "ListenerCopy.h"
#include "OtherUser.h"
#include "Platform/Session/LoopbackPeerUser.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Knobwire;
using namespace KnobwireTest;
namespace OtherUser = Quorvel::OtherUser;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Checked against the app of every announce and of the provider's own hello line.
const QString providerApp = u"org.example.Mixer"_s;

// Short waits so that the suite stays fast; the announce interval stays long enough to tell
// an answered query from a rate-limited one.
const KnobwireProvider::Timings fastTimings{
    .helloLimit = 200ms, .listenerRetry = 100ms, .announceInterval = 300ms};

// Announces pass through the bus daemon, so the gap between two arrivals can fall short of the
// gap between their posts by the difference of their delivery delays; under load that reaches
// a few milliseconds. A query answered at once would arrive far sooner than the interval less
// this.
constexpr qint64 deliveryJitterMs = 100;

// Order matters to the tests: controls().at(0) is "vol" and at(3) is "tg". The list covers each
// named kind, a read-only level and toggle, and "dial", whose kind is none of the named ones.
QList<Control> mixerControls()
{
    return {
        Control(u"vol"_s, u"Volume"_s, Control::Kind::level, 0.5, u"half"_s, true),
        Control(u"ro"_s, u"Fixed"_s, Control::Kind::level, 0.2, {}, {}, {}, {}, true),
        Control(u"st"_s, u"Preset"_s, Control::Kind::steps),
        Control(u"tg"_s, u"Mute"_s, Control::Kind::toggle, {}, {}, false),
        Control(u"rotg"_s, u"Locked"_s, Control::Kind::toggle, {}, {}, false, {}, {}, true),
        Control(u"peak"_s, u"Peak"_s, Control::Kind::meter, {}, {}, {}, {}, 2),
        Control(u"dial"_s, u"Dial"_s, Control::Kind(u"dial"_s)),
    };
}

// The most that sanitising lets a list hold, in characters of four bytes each: its line is
// far longer than a consumer reads.
QList<Control> widestControls()
{
    // A single code point above the Basic Multilingual Plane, so each repeat takes four bytes in
    // UTF-8.
    const QString wide = u"\U0001F39A"_s;
    QList<Control> controls;
    // One entry per allowed control. The index prefix makes every id different, and the repeats
    // fill the rest of each field.
    for (qsizetype index = 0; index < Limits::maxControls; ++index) {
        const QString id = QString::number(index);
        controls.append(Control(id + wide.repeated(Limits::maxName - id.size()),
                                wide.repeated(Limits::maxName), Control::Kind::button, {},
                                wide.repeated(Limits::maxText), {},
                                wide.repeated(Limits::maxName)));
    }
    return controls;
}

// The protocol version matches the 3 the provider announces. The key is optional so tests can send
// a hello that lacks it.
Hello consumerHello(std::optional<QString> key)
{
    return Hello{.app = u"org.example.Deck"_s,
                 .name = u"Deck"_s,
                 .version = u"1.0"_s,
                 .protocolVersion = 3,
                 .key = std::move(key)};
}

// The provider reports its consumers without their keys, so expected hellos are passed through
// this before comparing.
Hello withoutKey(Hello hello)
{
    hello.key.reset();
    return hello;
}

// The lines of one byte stream, split at line feeds.
QList<QByteArray> lines(const QByteArray &bytes)
{
    // Example: "a\nb\n" splits into "a", "b" and an empty tail. Dropping that tail gives two
    // lines, so a count of lines is a count of complete messages.
    QList<QByteArray> result = bytes.split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

// A raw JSON hello line of exactly `size` bytes (without its line feed), padded with a
// member the protocol does not know.
QByteArray helloLineOfSize(const QString &key, qsizetype size)
{
    // With a 32-character key the head is 74 bytes and the tail 17. A size of 4096 therefore pads
    // with 4005 'x' bytes.
    const QByteArray head = R"({"app":"org.example.Deck","key":")" + key.toUtf8() + R"(","pad":")";
    const QByteArray tail = R"(","type":"hello"})";
    // JSON members come in sorted order, with "type" last, the same way the provider writes its
    // own lines in the expected errors below.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

// One provider on its own bus connection, and what the test sees of its notifications.
class ProviderRig {
public:
    // Members are built in declaration order. The two notification logs subscribe before the
    // provider exists, so its first announce cannot be missed.
    explicit ProviderRig(QDBusConnection providerBus, QDBusConnection testBus,
                         KnobwireProvider::Timings timings = fastTimings,
                         KnobwireProvider::Listen listen = {},
                         KnobwireProvider::PeerUser peerUser = {})
        : discovery(freshPrefix(), NotificationCenter(providerBus)), testCenter(testBus),
          announces(testCenter, discovery.announceName()),
          goodbyes(testCenter, discovery.goodbyeName()),
          provider(std::make_unique<KnobwireProvider>(providerApp, u"Mixer"_s, u"2.1"_s,
                                                      mixerControls(), discovery, timings,
                                                      std::move(listen), std::move(peerUser)))
    {
        // Each callback only appends, so tests can count how many times the provider reported and
        // compare each report in order.
        provider->onTurn = [this](const KnobwireProvider::Turn &turn) { turns.append(turn); };
        provider->onPress = [this](const KnobwireProvider::Press &press) { presses.append(press); };
        provider->onWatchedMetersChange = [this](const QSet<QString> &meters) {
            watched.append(meters);
        };
        provider->onConsumersChange = [this](const QList<Hello> &list) { consumers.append(list); };
    }

    // Starts the provider and returns the key of its first announce.
    QString startAndAnnounce()
    {
        provider->start();
        // An empty key tells the caller that nothing was announced within waitMs.
        if (!QTest::qWaitFor([this] { return !announces.texts.isEmpty(); }, waitMs)) {
            return {};
        }
        // Takes the latest announce. After the first start this is the only one.
        return announces.announcement(announces.texts.size() - 1)->key;
    }

    // A consumer connection that says hello with `key` as soon as it is connected.
    std::unique_ptr<LinePeer> connectConsumer(std::optional<QString> key)
    {
        // Connects to whatever port the provider is listening on. It assumes start() succeeded,
        // since port() is dereferenced.
        auto peer = std::make_unique<LinePeer>(LineConnection::connect(*provider->port()));
        peer->start({Message::hello(consumerHello(std::move(key)))});
        return peer;
    }

    // A consumer that has been answered with hello and controls.
    std::unique_ptr<LinePeer> readyConsumer(const QString &key)
    {
        // Two lines means the provider's hello and its controls list. A closed peer ends the wait
        // early, so a refusal does not cost the full timeout.
        auto peer = connectConsumer(key);
        // A consumer that was not answered shows in the caller's checks of what it received.
        static_cast<void>(QTest::qWaitFor(
            [&peer] { return peer->received.size() >= 2 || peer->closed; }, waitMs));
        return peer;
    }

    // Posts a marker from the provider's own connection: once it arrives, every notification
    // the provider posted before it has arrived too.
    bool flushGoodbyes()
    {
        // The marker is posted on the same connection the provider uses, so the bus delivers it
        // after everything the provider posted earlier.
        discovery.center.post(discovery.goodbyeName(), u"marker"_s);
        // Removing the marker keeps goodbyes.texts holding only real goodbyes for the checks that
        // follow.
        return QTest::qWaitFor([&] { return goodbyes.texts.removeAll(u"marker"_s) > 0; }, waitMs);
    }

    // Built with a fresh prefix per rig, so notification names never collide between tests sharing
    // the bus.
    Discovery discovery;
    NotificationCenter testCenter;
    NotificationLog announces;
    NotificationLog goodbyes;
    // Held by pointer so tests can destroy the provider alone, with reset(), and then check the
    // goodbye it leaves behind.
    std::unique_ptr<KnobwireProvider> provider;
    QList<KnobwireProvider::Turn> turns;
    QList<KnobwireProvider::Press> presses;
    QList<QSet<QString>> watched;
    QList<QList<Hello>> consumers;
};

// Every test builds its own rig, but they all share the two bus connections opened once in
// initTestCase.
class KnobwireProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void startAnnouncesListener();
    void stopSaysGoodbyeAndStartMakesNewKey();
    void queriesAreAnsweredAtMostOncePerInterval();
    void listenerFailureIsRetried();
    void droppedProviderSaysGoodbyeOnce();
    void listenerLetGoRefusesConsumersWhileACopyIsHeld_data();
    void listenerLetGoRefusesConsumersWhileACopyIsHeld();

    void refusesConsumerWithoutValidHello_data();
    void refusesConsumerWithoutValidHello();
    void validHelloGetsHelloThenControls();
    void helloLineLimitRisesAfterHello();
    void seventeenthPendingSessionIsRefused();
    void sixtyFifthSessionIsRefused();
    void anotherUserTakesNoConsumersPlace_data();
    void anotherUserTakesNoConsumersPlace();
    void stopClosesSessionsAndReportsConsumers();

    void turns_data();
    void turns();
    void presses_data();
    void presses();
    void meterSubscriptionsFormUnion();
    void updatesSendChangesAndEchoes();
    void setControlsResendsAndTrimsSubscriptions();
    void controlsThatDoNotFitOneLineAreLeftOut();
    void meterLevelsReachSubscribersOnly();
    void renameSendsOnlyRealChanges();

private:
    // Unconnected until initTestCase replaces them. Separate connections let the test see the
    // provider's posts as coming from another sender.
    QDBusConnection m_providerBus{QString()};
    QDBusConnection m_testBus{QString()};
};

void KnobwireProviderTest::initTestCase()
{
    m_providerBus = privateBus(u"provider"_s);
    m_testBus = privateBus(u"tester"_s);
    // Without a session bus, every later test would fail for an unrelated reason, so the run stops
    // here with a clear message.
    QVERIFY2(m_providerBus.isConnected(), "needs a D-Bus session bus");
    QVERIFY(m_testBus.isConnected());
}

void KnobwireProviderTest::startAnnouncesListener()
{
    // Default timings, no listen override and no peer-user override.
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    QVERIFY(rig.provider->port());
    QVERIFY(!rig.provider->problem());
    const auto announcement = rig.announces.announcement(0);
    QVERIFY(announcement);
    QCOMPARE(announcement->app, providerApp);
    QCOMPARE(announcement->name, u"Mixer"_s);
    QCOMPARE(announcement->port, *rig.provider->port());
    QCOMPARE(announcement->protocol, 3);
    QCOMPARE(announcement->pid, FakeProvider::currentPid());
    // The key must be exactly 32 lowercase hexadecimal characters.
    QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(key).hasMatch());
    // The announce must come from the provider's own bus connection and not be relayed.
    QCOMPARE(rig.announces.senders.at(0), m_providerBus.baseService());

    // A second start changes nothing: same listener, same key.
    const quint16 port = *rig.provider->port();
    // Calling start while already running must not rebind or make a new key.
    rig.provider->start();
    QCOMPARE(*rig.provider->port(), port);
    // A query from the test makes the provider announce again, which exposes its current key.
    rig.testCenter.post(rig.discovery.queryName());
    QTRY_COMPARE_WITH_TIMEOUT(rig.announces.texts.size(), 2, waitMs);
    QCOMPARE(rig.announces.announcement(1)->key, key);
}

void KnobwireProviderTest::stopSaysGoodbyeAndStartMakesNewKey()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString firstKey = rig.startAndAnnounce();
    // After stop there is no port, and the goodbye must repeat the first announce's text exactly.
    rig.provider->stop();
    QVERIFY(!rig.provider->port());
    QVERIFY(rig.flushGoodbyes());
    QCOMPARE(rig.goodbyes.texts, QStringList{rig.announces.texts.at(0)});

    // A second stop is accepted, and the following start must draw a fresh key.
    rig.provider->stop();
    rig.provider->start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.announces.texts.size(), 2, waitMs);
    QVERIFY(rig.announces.announcement(1)->key != firstKey);
}

void KnobwireProviderTest::queriesAreAnsweredAtMostOncePerInterval()
{
    ProviderRig rig(m_providerBus, m_testBus);
    rig.startAndAnnounce();
    // Ten queries in one burst, sent right after the first announce, so all of them fall inside
    // one interval.
    for (int query = 0; query < 10; ++query) {
        rig.testCenter.post(rig.discovery.queryName());
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.announces.texts.size(), 2, waitMs);
    // With an announce interval of 300 ms and 100 ms of jitter allowed, the second announce must
    // come at least 200 ms after the first. An immediate answer would arrive far sooner.
    QVERIFY(rig.announces.times.at(1) - rig.announces.times.at(0) >=
            fastTimings.announceInterval.count() - deliveryJitterMs);

    // Every query of the storm was answered by that one announce; the next query starts a
    // new window.
    rig.testCenter.post(rig.discovery.queryName());
    QTRY_COMPARE_WITH_TIMEOUT(rig.announces.texts.size(), 3, waitMs);
    QVERIFY(rig.announces.times.at(2) - rig.announces.times.at(1) >=
            fastTimings.announceInterval.count() - deliveryJitterMs);
    // After the flush, no fourth announce has come, so the storm produced exactly one extra
    // answer.
    QVERIFY(rig.flushGoodbyes());
    QCOMPARE(rig.announces.texts.size(), 3);
}

void KnobwireProviderTest::listenerFailureIsRetried()
{
    int attempts = 0;
    // The first attempt binds an address this machine does not have, which fails without
    // any traffic; later attempts listen normally.
    const auto listen = [&attempts](QTcpServer &listener) {
        ++attempts;
        // Only the first attempt uses the unreachable address. Every retry binds loopback on a
        // port the system picks.
        const QHostAddress address(attempts == 1 ? u"192.0.2.1"_s : u"127.0.0.1"_s);
        return listener.listen(address, 0);
    };
    ProviderRig rig(m_providerBus, m_testBus, fastTimings, listen);
    rig.provider->start();
    // The failed start leaves no port and a problem text made of the fixed prefix followed by a
    // non-empty reason.
    QVERIFY(!rig.provider->port());
    QVERIFY(rig.provider->problem());
    QVERIFY(rig.provider->problem()->startsWith(u"Couldn't listen: "_s));
    QVERIFY(rig.provider->problem()->size() > u"Couldn't listen: "_s.size());

    // The retry comes after listenerRetry (100 ms) and announces normally, which clears the
    // problem.
    QTRY_COMPARE_WITH_TIMEOUT(rig.announces.texts.size(), 1, waitMs);
    QCOMPARE(attempts, 2);
    QVERIFY(!rig.provider->problem());
    QCOMPARE(rig.announces.announcement(0)->port, *rig.provider->port());
    QVERIFY(rig.flushGoodbyes());
    // Nothing was announced before the failure, so no goodbye is owed for it.
    QVERIFY(rig.goodbyes.texts.isEmpty());
}

void KnobwireProviderTest::droppedProviderSaysGoodbyeOnce()
{
    ProviderRig rig(m_providerBus, m_testBus);
    rig.startAndAnnounce();
    // Destroying a running provider must post a goodbye with the same text as its announce, and
    // exactly one.
    rig.provider.reset();
    QVERIFY(rig.flushGoodbyes());
    QCOMPARE(rig.goodbyes.texts, QStringList{rig.announces.texts.at(0)});

    // A provider whose listener failed owes no goodbye.
    const auto neverListens = [](QTcpServer &listener) {
        return listener.listen(QHostAddress(u"192.0.2.1"_s), 0);
    };
    // Every attempt of this rig fails, so it never announces.
    ProviderRig failed(m_providerBus, m_testBus, fastTimings, neverListens);
    failed.provider->start();
    QVERIFY(failed.provider->problem());
    failed.provider.reset();
    QVERIFY(failed.flushGoodbyes());
    QVERIFY(failed.goodbyes.texts.isEmpty());
}

void KnobwireProviderTest::listenerLetGoRefusesConsumersWhileACopyIsHeld_data()
{
    // Runs the next test once for stop() and once for destroying the provider.
    QTest::addColumn<bool>("dropped");
    QTest::newRow("stopped") << false;
    QTest::newRow("dropped") << true;
}

// The provider's process may start a program at any time (Quorvel's host does, on a thread of
// its own), and one between its clone and its exec holds a copy of every descriptor, the
// provider's listener too. A listener the provider lets go must stop
// listening for that copy as well: a consumer is refused at once instead of waiting in a queue
// nobody takes from.
void KnobwireProviderTest::listenerLetGoRefusesConsumersWhileACopyIsHeld()
{
    QFETCH(bool, dropped);
    ProviderRig rig(m_providerBus, m_testBus);
    QVERIFY(!rig.startAndAnnounce().isEmpty());
    const quint16 port = *rig.provider->port();
    // Opens a second descriptor for the listening socket, so the socket outlives the provider's
    // own handle.
    const ListenerCopy starting(port);
    QVERIFY(starting.isValid());

    // Either way of letting go must close listening for every holder of the descriptor, not just
    // the provider's copy.
    if (dropped)
        rig.provider.reset();
    else
        rig.provider->stop();
    QTcpSocket consumer;
    consumer.connectToHost(QHostAddress::LocalHost, port);
    // Waits for either outcome, connected or failed, so the next line can check which one
    // happened. A connection accepted into the queue would show as connected.
    QTRY_VERIFY_WITH_TIMEOUT(consumer.state() == QAbstractSocket::ConnectedState ||
                                 consumer.error() != QAbstractSocket::UnknownSocketError,
                             waitMs);
    // Only an immediate refusal passes. A connection left waiting in the backlog would fail this
    // check.
    QCOMPARE(consumer.error(), QAbstractSocket::ConnectionRefusedError);
}

void KnobwireProviderTest::refusesConsumerWithoutValidHello_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("error");
    const QString helloFirst = u"Send hello first"_s;
    const QString keyNeeded = u"hello needs the \"key\" from the announcement"_s;
    // Silence fails only after helloLimit (200 ms) with the same error as a wrong first message.
    QTest::newRow("silence") << u"silence"_s << helloFirst;
    QTest::newRow("press first") << u"press"_s << helloFirst;
    QTest::newRow("unknown type first") << u"unknown"_s << helloFirst;
    QTest::newRow("other key") << u"other key"_s << keyNeeded;
    QTest::newRow("shorter key") << u"shorter key"_s << keyNeeded;
    QTest::newRow("key with extra byte") << u"longer key"_s << keyNeeded;
    QTest::newRow("no key") << u"no key"_s << keyNeeded;
}

void KnobwireProviderTest::refusesConsumerWithoutValidHello()
{
    QFETCH(QString, opening);
    QFETCH(QString, error);
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    // Built after the key is known, because three of the openings are derived from it: its first
    // half, the key plus one byte, and another random key.
    const QMap<QString, QList<Message>> openings{
        {u"silence"_s, {}},
        {u"press"_s, {Message::press(u"tg"_s, true)}},
        {u"unknown"_s, {Message::unknown(u"greeting"_s)}},
        {u"other key"_s, {Message::hello(consumerHello(makeKey()))}},
        {u"shorter key"_s, {Message::hello(consumerHello(key.left(16)))}},
        {u"longer key"_s, {Message::hello(consumerHello(key + u"0"_s))}},
        {u"no key"_s, {Message::hello(consumerHello(std::nullopt))}},
    };
    LinePeer consumer(LineConnection::connect(*rig.provider->port()));
    // An unknown opening name gives an empty list, which behaves like silence.
    consumer.start(openings.value(opening));
    QTRY_VERIFY_WITH_TIMEOUT(consumer.closed, waitMs);
    QCOMPARE(consumer.errors(), QStringList{error});
    // The single line received is the error. The connection is closed right after it.
    QCOMPARE(consumer.received.size(), 1);
    QVERIFY(rig.consumers.isEmpty());
    // A refused consumer is never reported, neither through the callback nor through consumers().
    QVERIFY(rig.provider->consumers().isEmpty());
}

void KnobwireProviderTest::validHelloGetsHelloThenControls()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    auto consumer = rig.readyConsumer(key);
    // Exactly two lines, hello then controls, with nothing in between.
    QCOMPARE(consumer->received.size(), 2);
    const Hello expected{.app = providerApp,
                         .name = u"Mixer"_s,
                         .version = u"2.1"_s,
                         .protocolVersion = 3,
                         .key = std::nullopt};
    // The provider's hello carries no key. The key flows only from consumer to provider.
    QCOMPARE(consumer->received.at(0), Message::hello(expected));
    QCOMPARE(consumer->received.at(1), Message::controls(rig.provider->controls()));
    // One report, holding just this consumer, made when its hello was accepted.
    QCOMPARE(rig.consumers, QList<QList<Hello>>{{withoutKey(consumerHello(key))}});
    QCOMPARE(rig.provider->consumers(), QList<Hello>{withoutKey(consumerHello(key))});

    // A second hello gets no answer: the next line is the answer to the request after it.
    consumer->send(Message::hello(consumerHello(key)));
    // Used as a marker: its error is the third line, so the repeated hello before it produced no
    // line.
    consumer->send(Message::press(u"nothing"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(consumer->received.size(), 3, waitMs);
    QCOMPARE(errorText(consumer->received.at(2)), u"No control \"nothing\""_s);
    QCOMPARE(rig.consumers.size(), 1);
    // A repeated hello is ignored, not treated as an error that closes the session.
    QVERIFY(!consumer->closed);
}

void KnobwireProviderTest::helloLineLimitRisesAfterHello()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();

    QTcpSocket tooLong;
    tooLong.connectToHost(QHostAddress::LocalHost, *rig.provider->port());
    // One byte over the hello limit: the line is rejected as though no hello came, and the socket
    // is closed.
    tooLong.write(helloLineOfSize(key, 4097) + "\n");
    QTRY_COMPARE_WITH_TIMEOUT(tooLong.state(), QAbstractSocket::UnconnectedState, waitMs);
    // Exactly one line arrives, the error, with its members in sorted order.
    QCOMPARE(lines(tooLong.readAll()),
             QList<QByteArray>{R"({"message":"Send hello first","type":"error"})"});

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, *rig.provider->port());
    // Exactly 4096 bytes is still accepted as a hello.
    socket.write(helloLineOfSize(key, 4096) + "\n");
    QTRY_COMPARE_WITH_TIMEOUT(rig.provider->consumers().size(), 1, waitMs);
    // After the hello a line far beyond the hello limit is read: its request is answered.
    const QByteArray longPress =
        R"({"down":true,"id":"nothing","pad":")" + QByteArray(100000, 'x') + R"(","type":"press"})";
    socket.write(longPress + "\n");
    QByteArray received;
    // The third line is the answer to the long press, after the hello and the controls. Arriving
    // at all shows the 100 KB line was read whole.
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll(), lines(received).size() == 3), waitMs);
    QCOMPARE(lines(received).at(2), R"({"message":"No control \"nothing\"","type":"error"})");
}

void KnobwireProviderTest::seventeenthPendingSessionIsRefused()
{
    KnobwireProvider::Timings patient = fastTimings;
    // A long hello limit keeps the 16 silent connections pending for the whole test.
    patient.helloLimit = 60s;
    ProviderRig rig(m_providerBus, m_testBus, patient);
    rig.startAndAnnounce();
    std::vector<std::unique_ptr<QTcpSocket>> pending;
    // Sixteen pending sessions are accepted, so the limit is taken to be 16.
    for (int index = 0; index < 16; ++index) {
        pending.push_back(std::make_unique<QTcpSocket>());
        pending.back()->connectToHost(QHostAddress::LocalHost, *rig.provider->port());
        QVERIFY(pending.back()->waitForConnected(waitMs));
    }
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, *rig.provider->port());
    // The seventeenth is closed by the provider while the others stay open.
    QTRY_COMPARE_WITH_TIMEOUT(refused.state(), QAbstractSocket::UnconnectedState, waitMs);
    // A refusal over the pending limit closes the socket without sending any error line.
    QVERIFY(refused.readAll().isEmpty());
    for (const auto &socket : pending) {
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }
}

void KnobwireProviderTest::sixtyFifthSessionIsRefused()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    std::vector<std::unique_ptr<LinePeer>> consumers;
    // Each consumer is waited on before the next connects, so pending sessions never exceed one.
    for (int index = 0; index < 64; ++index) {
        consumers.push_back(rig.connectConsumer(key));
        // One at a time, so that the pending limit never applies.
        QTRY_COMPARE_WITH_TIMEOUT(consumers.back()->received.size(), 2, waitMs);
    }
    QCOMPARE(rig.provider->consumers().size(), 64);
    // With 64 consumers served, the 65th is closed even though its hello is valid, and receives no
    // line.
    LinePeer refused(LineConnection::connect(*rig.provider->port()));
    refused.start({Message::hello(consumerHello(key))});
    QTRY_VERIFY_WITH_TIMEOUT(refused.closed, waitMs);
    QVERIFY(refused.received.isEmpty());
    QCOMPARE(rig.provider->consumers().size(), 64);
}

void KnobwireProviderTest::anotherUserTakesNoConsumersPlace_data()
{
    QTest::addColumn<QString>("who");
    QTest::newRow("another user, as the stand-in tells") << u"stand-in other"_s;
    QTest::newRow("a user that can't be told, as the stand-in tells") << u"stand-in unknown"_s;
    QTest::newRow("another user of this computer") << u"real other"_s;
}

// Connections of another user's programs that never say hello are closed as they come: however
// many that user holds open, a consumer of this user's finds a place and is served.
void KnobwireProviderTest::anotherUserTakesNoConsumersPlace()
{
    QFETCH(QString, who);
    const bool real = who == u"real other"_s;
    if (real && !OtherUser::available())
        QSKIP("only root can run a program as another user");
    // Connections from 127.0.0.2 stand for another user's, with a uid of its own or none.
    const QHostAddress standIn(u"127.0.0.2"_s);
    // Either a uid other than the test's effective uid, or no uid at all for the unknown case.
    const std::optional<uid_t> standInUser =
        who == u"stand-in other"_s ? std::optional<uid_t>(::geteuid() + 1) : std::nullopt;
    const KnobwireProvider::PeerUser peerUser = [&](const QAbstractSocket &connection) {
        return connection.peerAddress() == standIn ? standInUser
                                                   : Quorvel::LoopbackPeerUser::of(connection);
    };
    KnobwireProvider::Timings patient = fastTimings;
    patient.helloLimit = 60s;
    ProviderRig rig(m_providerBus, m_testBus, patient, {}, peerUser);
    const QString key = rig.startAndAnnounce();
    const quint16 port = *rig.provider->port();

    // The uid the warning must name. In the real case the program runs as OtherUser::nobody, and
    // the unknown case has none, so the second message is expected.
    const std::optional<uid_t> told = real ? std::optional<uid_t>(OtherUser::nobody) : standInUser;
    // The expected warning must appear during the test. The message differs by whether a uid could
    // be determined.
    QTest::ignoreMessage(
        QtWarningMsg,
        told ? qPrintable(u"Refusing connections of another user (uid %1)"_s.arg(*told))
             : "Refusing a connection whose user can't be told (its other end "
               "is gone)");
    // Four more than the pending limit. If these connections took pending places, the consumer
    // below would be refused.
    constexpr int held = Limits::maxPendingSessions + 4;
    std::vector<std::unique_ptr<QTcpSocket>> standIns;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int index = 0; index < held; ++index) {
        if (real) {
            programs.push_back(OtherUser::holdingConnection(QHostAddress::LocalHost, port));
        } else {
            standIns.push_back(std::make_unique<QTcpSocket>());
            standIns.back()->bind(standIn);
            standIns.back()->connectToHost(QHostAddress::LocalHost, port);
        }
    }
    // Every one of them was let in by the system and closed by the provider.
    for (const auto &program : programs)
        QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::NotRunning, waitMs);
    for (const auto &socket : standIns)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, waitMs);

    // Sent after all the others were closed, this consumer must still receive hello and controls.
    auto consumer = rig.readyConsumer(key);
    QCOMPARE(consumer->received.size(), 2);
    QCOMPARE(rig.provider->consumers(), QList<Hello>{withoutKey(consumerHello(key))});
}

void KnobwireProviderTest::stopClosesSessionsAndReportsConsumers()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    auto first = rig.readyConsumer(key);
    auto second = rig.readyConsumer(key);
    // Gives the second session a watched meter, so stopping must also report an empty watched set.
    second->send(Message::meterSubscribe(u"peak"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(rig.provider->watchedMeters(), QSet<QString>{u"peak"_s}, waitMs);
    rig.consumers.clear();
    rig.watched.clear();

    // stop() reports synchronously: both checks below run with no waiting.
    rig.provider->stop();
    // Sessions are dropped one at a time: the first report still lists one consumer, and the
    // second lists none.
    QCOMPARE(rig.consumers.size(), 2);
    QCOMPARE(rig.consumers.at(0).size(), 1);
    QVERIFY(rig.consumers.at(1).isEmpty());
    // The watched meters are reported once, as the empty set.
    QCOMPARE(rig.watched, QList<QSet<QString>>{QSet<QString>{}});
    QVERIFY(rig.provider->consumers().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(first->closed && second->closed, waitMs);
    // Stopping closes sessions without sending them an error line.
    QVERIFY(first->errors().isEmpty());
    QVERIFY(rig.flushGoodbyes());
    QCOMPARE(rig.goodbyes.texts.size(), 1);

    // Dropping the stopped provider owes nothing more.
    rig.provider.reset();
    QVERIFY(rig.flushGoodbyes());
    QCOMPARE(rig.goodbyes.texts.size(), 1);
}

void KnobwireProviderTest::turns_data()
{
    QTest::addColumn<Message>("request");
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<std::optional<int>>("steps");
    QTest::addColumn<QString>("error");
    const std::optional<double> noValue;
    const std::optional<int> noSteps;
    // A level's value is clamped to [0, 1]: 1.5 arrives as 1.0 and -0.3 as 0.0.
    QTest::newRow("level above one")
        << Message::turn(u"vol"_s, 1.5, {}) << std::optional(1.0) << noSteps << QString();
    QTest::newRow("level below zero")
        << Message::turn(u"vol"_s, -0.3, {}) << std::optional(0.0) << noSteps << QString();
    // No rounding is applied to a turn: 0.12345 arrives unchanged.
    QTest::newRow("level unrounded")
        << Message::turn(u"vol"_s, 0.12345, {}) << std::optional(0.12345) << noSteps << QString();
    // When a level gets both a value and steps, the value is passed on and the steps are not.
    QTest::newRow("level with value and steps")
        << Message::turn(u"vol"_s, 0.4, 2) << std::optional(0.4) << noSteps << QString();
    QTest::newRow("steps") << Message::turn(u"st"_s, {}, -3) << noValue << std::optional(-3)
                           << QString();
    // These rows reach no callback and cause no error: a read-only level, a level given only
    // steps, zero steps, and a turn of a toggle.
    QTest::newRow("read-only level")
        << Message::turn(u"ro"_s, 0.4, {}) << noValue << noSteps << QString();
    QTest::newRow("level with steps only")
        << Message::turn(u"vol"_s, {}, 2) << noValue << noSteps << QString();
    QTest::newRow("zero steps") << Message::turn(u"st"_s, {}, 0) << noValue << noSteps << QString();
    QTest::newRow("toggle") << Message::turn(u"tg"_s, 0.4, 1) << noValue << noSteps << QString();
    // Only an unknown id is answered with an error.
    QTest::newRow("no such control")
        << Message::turn(u"gain"_s, 0.4, {}) << noValue << noSteps << u"No control \"gain\""_s;
}

void KnobwireProviderTest::turns()
{
    QFETCH(Message, request);
    QFETCH(std::optional<double>, value);
    QFETCH(std::optional<int>, steps);
    QFETCH(QString, error);
    ProviderRig rig(m_providerBus, m_testBus);
    auto consumer = rig.readyConsumer(rig.startAndAnnounce());
    consumer->send(request);
    // The answer to a request for a missing control marks where the first request ended.
    consumer->send(Message::press(u"marker"_s, true));
    // The marker's error means the provider has handled the first request.
    QTRY_VERIFY_WITH_TIMEOUT(consumer->errors().contains(u"No control \"marker\""_s), waitMs);
    // One error is the marker's own. A second means the first request was answered with an error,
    // which must then come first.
    QCOMPARE(consumer->errors().size(), error.isEmpty() ? 1 : 2);
    if (!error.isEmpty()) {
        QCOMPARE(consumer->errors().first(), error);
    }
    QVERIFY(!consumer->closed);
    // Ignored turns must leave no trace in the turn log.
    if (!value && !steps) {
        QVERIFY(rig.turns.isEmpty());
        return;
    }
    QCOMPARE(rig.turns.size(), 1);
    QCOMPARE(rig.turns.at(0).value, value);
    QCOMPARE(rig.turns.at(0).steps, steps);
    // The turn names its sender as the consumer's hello without its key.
    QCOMPARE(rig.turns.at(0).from, withoutKey(consumerHello(std::nullopt)));
}

void KnobwireProviderTest::presses_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reaches");
    QTest::addColumn<QString>("error");
    // Presses reach the callback for toggles, including read-only ones, and for levels.
    QTest::newRow("toggle") << u"tg"_s << true << QString();
    QTest::newRow("read-only toggle") << u"rotg"_s << true << QString();
    QTest::newRow("level") << u"vol"_s << true << QString();
    // A meter and a control of an unnamed kind are ignored without an error.
    QTest::newRow("meter") << u"peak"_s << false << QString();
    QTest::newRow("kind not defined") << u"dial"_s << false << QString();
    QTest::newRow("no such control") << u"gain"_s << false << u"No control \"gain\""_s;
}

void KnobwireProviderTest::presses()
{
    QFETCH(QString, id);
    QFETCH(bool, reaches);
    QFETCH(QString, error);
    ProviderRig rig(m_providerBus, m_testBus);
    auto consumer = rig.readyConsumer(rig.startAndAnnounce());
    consumer->send(Message::press(id, false));
    consumer->send(Message::turn(u"marker"_s, 0.5, {}));
    QTRY_VERIFY_WITH_TIMEOUT(consumer->errors().contains(u"No control \"marker\""_s), waitMs);
    // As in turns: one error is the marker's, and two means the press itself was answered with an
    // error.
    QCOMPARE(consumer->errors().size(), error.isEmpty() ? 1 : 2);
    QCOMPARE(rig.presses.size(), reaches ? 1 : 0);
    if (reaches) {
        QCOMPARE(rig.presses.at(0).id, id);
        QCOMPARE(rig.presses.at(0).down, false);
        QCOMPARE(rig.presses.at(0).from.app, u"org.example.Deck"_s);
    }
}

void KnobwireProviderTest::meterSubscriptionsFormUnion()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    auto first = rig.readyConsumer(key);
    auto second = rig.readyConsumer(key);

    // Subscribing to a control that is not a meter is answered with an error and changes nothing.
    first->send(Message::meterSubscribe(u"tg"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(first->errors(), QStringList{u"No meter \"tg\""_s}, waitMs);

    first->send(Message::meterSubscribe(u"peak"_s, true));
    first->send(Message::meterSubscribe(u"peak"_s, true));
    second->send(Message::meterSubscribe(u"peak"_s, true));
    // A second subscription from one consumer, and the other consumer's subscription, do not add
    // reports: the set is reported once.
    QTRY_COMPARE_WITH_TIMEOUT(rig.watched, QList<QSet<QString>>{{u"peak"_s}}, waitMs);

    // One unsubscription undoes the two subscriptions of the first consumer; the second
    // consumer still watches.
    first->send(Message::meterSubscribe(u"peak"_s, false));
    first->send(Message::meterSubscribe(u"none"_s, true));
    // The error for "none" marks that the unsubscription before it was handled.
    QTRY_COMPARE_WITH_TIMEOUT(first->errors().size(), 2, waitMs);
    // One unsubscription removes the first consumer's interest even though it subscribed twice.
    // The second consumer still keeps "peak" watched, so nothing was reported.
    QCOMPARE(rig.provider->watchedMeters(), QSet<QString>{u"peak"_s});
    QCOMPARE(rig.watched.size(), 1);

    // The last watcher leaving reports the smaller set.
    second->connection->cancel();
    // Closing the last watcher's connection reports the empty set.
    QTRY_COMPARE_WITH_TIMEOUT(rig.watched.size(), 2, waitMs);
    QVERIFY(rig.watched.last().isEmpty());
}

void KnobwireProviderTest::updatesSendChangesAndEchoes()
{
    ProviderRig rig(m_providerBus, m_testBus);
    auto consumer = rig.readyConsumer(rig.startAndAnnounce());
    const auto nextUpdate = [&consumer](qsizetype index) -> std::optional<Update> {
        if (!QTest::qWaitFor([&] { return consumer->received.size() > index; }, waitMs)) {
            return std::nullopt;
        }
        const auto *update = consumer->received.at(index).as<Update>();
        return update ? std::optional(*update) : std::nullopt;
    };

    // The same value again says nothing: the next line is the rename after it.
    rig.provider->update(u"vol"_s, 0.5);
    rig.provider->update(u"missing"_s, 0.5);
    rig.provider->rename(u"tg"_s, u"Silence"_s);
    // A rename sends only the id and the new name.
    QCOMPARE(nextUpdate(2), (Update{.id = u"tg"_s, .name = u"Silence"_s}));

    // A plain value change sends only the value.
    rig.provider->update(u"vol"_s, 0.7);
    QCOMPARE(nextUpdate(3), (Update{.id = u"vol"_s, .value = 0.7}));

    // After a consumer turned it, the next change is sent in full even when nothing changed.
    consumer->send(Message::turn(u"vol"_s, 0.9, {}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.turns.size(), 1, waitMs);
    // Sent in full: value, on and text are all included, with the text "half" and the on state
    // taken from the control's definition.
    rig.provider->update(u"vol"_s, 0.7);
    Update echo{.id = u"vol"_s, .value = 0.7, .on = true};
    echo.text.emplace(u"half"_s);
    QCOMPARE(nextUpdate(4), echo);

    // The echo was used up.
    rig.provider->update(u"vol"_s, 0.7);
    // The repeated 0.7 sent nothing. Clearing text sends the text member present with an empty
    // inner value, which differs from an update that leaves text out.
    rig.provider->clearText(u"vol"_s);
    Update cleared{.id = u"vol"_s};
    cleared.text.emplace(std::nullopt);
    QCOMPARE(nextUpdate(5), cleared);

    // A control without text has nothing to clear.
    rig.provider->clearText(u"vol"_s);
    // Update's second and third arguments take text and on. Only the text is given here, so only
    // the text is sent.
    rig.provider->update(u"tg"_s, {}, u"muted"_s);
    Update texted{.id = u"tg"_s};
    texted.text.emplace(u"muted"_s);
    QCOMPARE(nextUpdate(6), texted);

    // A press also makes an echo due.
    consumer->send(Message::press(u"tg"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(rig.presses.size(), 1, waitMs);
    // The echo adds the current text "muted" to the on change.
    rig.provider->update(u"tg"_s, {}, {}, false);
    Update pressed{.id = u"tg"_s, .on = false};
    pressed.text.emplace(u"muted"_s);
    QCOMPARE(nextUpdate(7), pressed);
    // The text given through update stays in the provider's own copy of control 3, "tg".
    QCOMPARE(rig.provider->controls().at(3).text, u"muted"_s);
}

void KnobwireProviderTest::setControlsResendsAndTrimsSubscriptions()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    auto first = rig.readyConsumer(key);
    auto second = rig.readyConsumer(key);
    first->send(Message::meterSubscribe(u"peak"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(rig.watched.size(), 1, waitMs);

    // Setting controls resends the list to every consumer, even when nothing changed.
    rig.provider->setControls(mixerControls());
    QTRY_COMPARE_WITH_TIMEOUT(first->received.size(), 3, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(second->received.size(), 3, waitMs);
    QCOMPARE(first->received.at(2), Message::controls(rig.provider->controls()));
    // The same controls keep "peak" a meter, so the watched set is not reported again.
    QCOMPARE(rig.watched.size(), 1);

    QList<Control> withoutMeter = mixerControls();
    withoutMeter.removeIf([](const Control &control) { return control.id == u"peak"_s; });
    // An id made of a control character is dropped while setting controls.
    withoutMeter.append(Control(u"\u0007"_s, u"dropped"_s, Control::Kind::button));
    rig.provider->setControls(withoutMeter);
    // Only the appended entry is removed. The others are kept.
    QCOMPARE(rig.provider->controls().size(), withoutMeter.size() - 1);
    // "peak" is gone, so its subscription is trimmed and the empty watched set is reported right
    // away.
    QCOMPARE(rig.provider->watchedMeters(), QSet<QString>{});
    QCOMPARE(rig.watched.last(), QSet<QString>{});
    QTRY_COMPARE_WITH_TIMEOUT(first->received.size(), 4, waitMs);
    QCOMPARE(first->received.at(3), Message::controls(rig.provider->controls()));
}

void KnobwireProviderTest::controlsThatDoNotFitOneLineAreLeftOut()
{
    ProviderRig rig(m_providerBus, m_testBus);
    // Set before start, so the consumer's first controls line is the trimmed one.
    rig.provider->setControls(widestControls());
    QCOMPARE(rig.provider->controls().size(), Limits::maxControls);
    auto consumer = rig.readyConsumer(rig.startAndAnnounce());

    // The consumer reads the list instead of hanging up on a line that is too long for it.
    QCOMPARE(consumer->received.size(), 2);
    QVERIFY(!consumer->closed);
    const auto *list = consumer->received.at(1).as<Message::Controls>();
    QVERIFY(list);
    // The sent list is a non-empty prefix, cut short so the whole line fits what a consumer reads.
    const qsizetype sent = list->controls.size();
    QVERIFY(sent > 0);
    QVERIFY(sent < Limits::maxControls);
    QCOMPARE(list->controls, rig.provider->controls().first(sent));

    // Setting the same widest list again sends the same prefix.
    rig.provider->setControls(widestControls());
    QTRY_COMPARE_WITH_TIMEOUT(consumer->received.size(), 3, waitMs);
    QCOMPARE(consumer->received.at(2), consumer->received.at(1));
    QVERIFY(!consumer->closed);
}

void KnobwireProviderTest::meterLevelsReachSubscribersOnly()
{
    ProviderRig rig(m_providerBus, m_testBus);
    const QString key = rig.startAndAnnounce();
    auto watcher = rig.readyConsumer(key);
    auto other = rig.readyConsumer(key);

    // A level sent before anyone subscribes reaches nobody and is not kept.
    rig.provider->meter(u"peak"_s, {1.0});
    watcher->send(Message::meterSubscribe(u"peak"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(rig.watched.size(), 1, waitMs);
    // An empty list of levels sends nothing.
    rig.provider->meter(u"peak"_s, {});
    // Three levels in, two out: 0.25 and -0.25 arrive as 0.3 and -0.3, and 5 is left out.
    rig.provider->meter(u"peak"_s, {0.25, -0.25, 5});
    QTRY_COMPARE_WITH_TIMEOUT(watcher->received.size(), 3, waitMs);
    QCOMPARE(watcher->received.at(2), Message::meter(u"peak"_s, {0.3, -0.3}));

    // The other consumer got nothing: its next line is the answer to its own request.
    other->send(Message::press(u"marker"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(other->received.size(), 3, waitMs);
    QCOMPARE(errorText(other->received.at(2)), u"No control \"marker\""_s);
}

void KnobwireProviderTest::renameSendsOnlyRealChanges()
{
    ProviderRig rig(m_providerBus, m_testBus);
    auto consumer = rig.readyConsumer(rig.startAndAnnounce());
    // Of the four renames, only the last sends an update. The first is only a control character
    // and a format mark, the second equals the current name, and the third names no control.
    rig.provider->rename(u"vol"_s, u"\u0001\u200e"_s);
    rig.provider->rename(u"vol"_s, u"Volume"_s);
    rig.provider->rename(u"missing"_s, u"Other"_s);
    rig.provider->rename(u"vol"_s, u"Main\tvolume"_s);
    QTRY_COMPARE_WITH_TIMEOUT(consumer->received.size(), 3, waitMs);
    // The tab is removed before sending, and the stored name matches what was sent.
    QCOMPARE(consumer->received.at(2),
             Message::update(Update{.id = u"vol"_s, .name = u"Mainvolume"_s}));
    QCOMPARE(rig.provider->controls().at(0).name, u"Mainvolume"_s);
}

// Runs the suite without a GUI application.
QUORVEL_GUILESS_TEST_MAIN(KnobwireProviderTest)
#include "KnobwireProviderTest.moc"
