#include "ClientTestSupport.h"
#include "FileWrites.h"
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
