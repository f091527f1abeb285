#include "ClientTestSupport.h"
#include "FileWrites.h"
#include "PoolHold.h"
#include "RawHost.h"
#include "RemoteFloods.h"
#include "TestEntry.h"

#include "Platform/Discovery/ServiceDescription.h"
#include "Platform/Files/CoalescedWrite.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelCore/Link/LinkParameters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

using namespace Quorvel;
using namespace Quorvel::ClientTest;

namespace {

// Messages of one flood, by shape: enough to show a write or a hold per message, few enough for
// a sanitizer build.
int countOf(Floods::Shape shape)
{
    switch (shape) {
    case Floods::Shape::atTheLimit:
        return 4;
    case Floods::Shape::rapid:
        return 1000;
    case Floods::Shape::nested:
        return 10;
    }
    return 0;
}

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvel/Quorvel.ini");
}

bool fileHolds(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
}

// The message that tells the flood was taken in: messages come in order.
ControlState markerState()
{
    ControlState state = Floods::greetingStates().front();
    state.detail = QStringLiteral("the flood is over");
    return state;
}

const QString markerName = QStringLiteral("Host after the flood");

} // namespace

// Every kind of message a host sends, from the one table the remote attack bench walks, flooded
// at smaller counts at a remote that keeps its files (a persistent model) in each shape: at the
// limit and new every time, the smallest again and again, nested deep. The remote stays linked,
// keeps its host's name to what a host can be called, and writes a file only for a message that
// changes it, at most once a second.
class RemoteFloodsTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindInEveryShape_data()
    {
        QTest::addColumn<Message::Kind>("kind");
        QTest::addColumn<Floods::Shape>("shape");
        for (const Message::Kind kind : Floods::hostKinds)
            for (const Floods::Shape shape : Floods::allShapes)
                QTest::addRow("%s, %s", qPrintable(rawValue(kind)),
                              qPrintable(Floods::shapeName(shape)))
                    << kind << shape;
    }

    void everyKindInEveryShape()
    {
        QFETCH(Message::Kind, kind);
        QFETCH(Floods::Shape, shape);
        // Made before the link: the host shares this thread with the remote, and making a deck
        // at the limit takes seconds in a sanitizer build on a loaded machine. Made during the
        // flood, it held both ends at once, and the remote's liveness check, overdue, found its
        // ping unanswered with the pong still unread, and left its host.
        QStringList flood;
        for (int index = 0; index < countOf(shape); ++index)
            flood.append(Floods::hostMessage(kind, shape, index));
        RawHost host(firstCode(), uniqueHostName());
        host.greeting = {Message(Floods::greetingInfo()), Message(Floods::greetingDeck()),
                         Message(Message::StateUpdate{Floods::greetingStates()})};
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected() &&
                                     model.session().hostStates().arrived(),
                                 answerLimitMs);
        // What the greeting wrote is on disk before the flood is counted.
        const QString deckPath = DeckCache::defaultPath();
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds(settingsPath(), Floods::greetingInfo().hostName) &&
                                     QFileInfo::exists(deckPath),
                                 answerLimitMs);
        FileWrites writes({QFileInfo(settingsPath()).path(), QFileInfo(deckPath).path()});

        QElapsedTimer clock;
        clock.start();
        for (const QString &message : std::as_const(flood)) {
            QVERIFY(QTest::qWaitFor(
                [&] { return host.bytesWaiting() < LinkParameters::maxMessageSize; },
                answerLimitMs));
            QVERIFY(host.sendText(message));
        }
        QVERIFY(host.send(Message(Message::StateUpdate{{markerState()}})));
        QTRY_COMPARE_WITH_TIMEOUT(model.session().hostStates().state(markerState().id),
                                  std::optional<ControlState>(markerState()), answerLimitMs);

        // Still linked, on the first link, and what it keeps of the host is bounded.
        QVERIFY(model.session().isConnected());
        QCOMPARE(host.links(), 1);
        QVERIFY(model.rememberedHostName().value_or(QString()).toUtf8().size() <=
                serviceNameMaxBytes);
        QVERIFY(model.session().hostStates().all().size() <=
                qsizetype(model.session().deck().value_or(Deck{}).controls.size()));

        // A name that tells when the writes of the flood are done: the settings are written in
        // order.
        QVERIFY(host.send(Message(HostInfo{markerName, QStringLiteral("1.0"), false})));
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds(settingsPath(), markerName), answerLimitMs);
        writes.take();
        const int seconds = int(clock.elapsed() / 1000);
        const int allowed = seconds + 2;
        const QString settingsName = QFileInfo(settingsPath()).fileName();
        const QString deckName = QFileInfo(deckPath).fileName();
        // The host's name changes only when each host_info at the limit tells a new one; the deck
        // only when a new one comes; nothing else the remote keeps on disk.
        if (kind == Message::Kind::hostInfo && shape == Floods::Shape::atTheLimit)
            QVERIFY2(writes.of(settingsName) <= allowed, qPrintable(writes.summary()));
        else
            QVERIFY2(writes.of(settingsName) == 1, qPrintable(writes.summary()));
        if (kind == Message::Kind::deck && shape == Floods::Shape::atTheLimit)
            QVERIFY2(writes.of(deckName) <= allowed, qPrintable(writes.summary()));
        else
            QVERIFY2(writes.of(deckName) == 0, qPrintable(writes.summary()));
        QVERIFY(QFileInfo(settingsPath()).size() < 4096);
    }

    // A host that sends decks at the limit faster than the remote takes them in (its thread pool
    // held here, so that none is decoded) is read at the remote's pace: the link stays, the last
    // deck comes and is shown. Before, the remote cut the link once four waited and greeted the
    // host again at once, over and over. A hold of the remote's reading is not the host falling
    // silent (its pongs wait unread behind its decks), but a host that stops while reading is
    // held is still found gone once the remote reads again.
    void aHostFasterThanTheRemoteIsReadAtItsPace_data()
    {
        QTest::addColumn<bool>("stops");
        QTest::newRow("answers") << false;
        QTest::newRow("stops in a frame") << true;
    }

    void aHostFasterThanTheRemoteIsReadAtItsPace()
    {
        QFETCH(bool, stops);
        // More than the four that waiting cut the link at, each of the most actions a message
        // carries (the table's every third deck, whose first action is titled by its number), and
        // made before the link (see everyKindInEveryShape).
        constexpr int count = 6;
        const auto round = [](int sent) { return 3 * sent; };
        QStringList flood;
        for (int index = 0; index < count; ++index)
            flood.append(Floods::hostMessage(Message::Kind::deck, Floods::Shape::atTheLimit,
                                             round(index)));
        RawHost host(firstCode(), uniqueHostName());
        host.greeting = {Message(Floods::greetingInfo()), Message(Floods::greetingDeck()),
                         Message(Message::StateUpdate{Floods::greetingStates()})};
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientTimings timings = fastTimings();
        // Several pings go unanswered while the remote does not read: each counts as heard.
        timings.answerLimit = 1500ms;
        // The link tried again stays away while the test looks.
        timings.reconnectDelay = 60s;
        ClientModel model("Remote", KeychainTokenStore(), true, timings);
        model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected() &&
                                     model.session().hostStates().arrived(),
                                 answerLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(DeckCache::defaultPath()), answerLimitMs);

        int sent = 0;
        // As a host sends: the next deck once what it handed to the link before went out.
        const auto sendWhatFits = [&] {
            while (sent < count && host.bytesWaiting() < LinkParameters::maxMessageSize &&
                   host.sendText(flood.at(sent)))
                ++sent;
        };
        {
            Testing::PoolHold pool;
            QVERIFY(pool.holding(std::chrono::milliseconds(answerLimitMs)));
            // Past three of the remote's liveness checks with nothing decoded.
            QVERIFY(!QTest::qWaitFor(
                [&] {
                    sendWhatFits();
                    return !model.session().isConnected();
                },
                int(3 * timings.answerLimit.count())));
            QCOMPARE(host.links(), 1);
            if (stops)
                QVERIFY(host.stopInAFrame(LinkParameters::maxMessageSize / 2, 1000));
        }
        const int last = stops ? sent - 1 : count - 1;
        const auto shown = [&] {
            const std::optional<Deck> &deck = model.session().deck();
            return deck && !deck->controls.empty() &&
                   deck->controls.front().title == QStringLiteral("Round %1").arg(round(last));
        };
        if (stops) {
            QTRY_VERIFY_WITH_TIMEOUT(!model.session().isConnected(), 6 * answerLimitMs);
            QCOMPARE(model.session().status().kind(), ClientConnectionStatus::Kind::failed);
            QVERIFY(shown());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    sendWhatFits();
                    return shown() || !model.session().isConnected();
                }(),
                6 * answerLimitMs);
            QVERIFY(model.session().isConnected());
            QVERIFY(shown());
        }
        QCOMPARE(host.links(), 1);
    }

    // A host that stopped in the middle of a message kept the remote "connected" for ever, and
    // every run then failed only after its time-out. One that answers stays linked.
    void aHostThatStopsAnsweringIsLeft_data()
    {
        QTest::addColumn<bool>("stops");
        QTest::newRow("stops in a frame") << true;
        QTest::newRow("answers") << false;
    }

    void aHostThatStopsAnsweringIsLeft()
    {
        QFETCH(bool, stops);
        RawHost host(firstCode(), uniqueHostName());
        host.greeting = {Message(Floods::greetingInfo()), Message(Floods::greetingDeck()),
                         Message(Message::StateUpdate{Floods::greetingStates()})};
        QVERIFY(host.start());
        QVERIFY(Keyring().save(firstCode(), host.hostID()));
        ClientTimings timings = fastTimings();
        timings.answerLimit = 300ms;
        // The link tried again stays away while the test looks.
        timings.reconnectDelay = 60s;
        ClientModel model("Remote", KeychainTokenStore(), false, timings);
        model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(model.session().isConnected(), answerLimitMs);
        if (stops) {
            QVERIFY(host.stopInAFrame(LinkParameters::maxMessageSize / 2, 1000));
            QTRY_VERIFY_WITH_TIMEOUT(!model.session().isConnected(), answerLimitMs);
            QCOMPARE(model.session().status().kind(), ClientConnectionStatus::Kind::failed);
        } else {
            // Three rounds of pings answered.
            QTest::qWait(int(4 * timings.answerLimit.count()));
            QVERIFY(model.session().isConnected());
            QCOMPARE(host.links(), 1);
        }
    }
};

QUORVEL_GUILESS_TEST_MAIN(RemoteFloodsTest)
#include "RemoteFloodsTest.moc"
