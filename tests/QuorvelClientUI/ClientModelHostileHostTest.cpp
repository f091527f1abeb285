#include "ClientTestSupport.h"
#include "TestEntry.h"

#include <QSignalSpy>

using namespace Quorvel;
using namespace Quorvel::ClientTest;

namespace {

// A deck of twenty thousand actions is encoded, sent and taken in on one event loop, the test
// host's and the model's, under the sanitizers: on a loaded machine that alone can take longer
// than the ten seconds an answer is usually waited for.
constexpr int floodLimitMs = 120000;

// The model's timings, with the link given as long to answer as the test waits: the test host
// answers pings on the event loop that is busy taking in its floods.
ClientTimings floodTimings()
{
    ClientTimings timings = fastTimings();
    timings.answerLimit = std::chrono::milliseconds(floodLimitMs);
    return timings;
}

ControlState stateOf(const QString &id, const std::optional<QString> &detail = std::nullopt)
{
    ControlState state;
    state.id = id;
    state.isOn = true;
    state.detail = detail;
    state.checkedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return state;
}

// The deck with the fewest bytes a host can send for that many actions, the sample deck's
// readout "temp" among them.
Deck deckOf(int actions)
{
    Deck deck = sampleDeck();
    deck.controls.resize(std::size_t(actions), Control{});
    for (int index = 3; index < actions; ++index)
        deck.controls[std::size_t(index)].id = QString::number(index);
    return deck;
}

// A model paired with a host of its own that sends what the test tells it to.
struct Paired {
    explicit Paired(const Deck &deck)
        : host(firstCode(), deck, uniqueHostName()),
          model("Remote", KeychainTokenStore(), false, floodTimings())
    {}

    bool connect()
    {
        if (!host.start() || !Keyring().save(firstCode(), host.hostID()))
            return false;
        model.connectTo(host.listing());
        return QTest::qWaitFor(
            [this] {
                return model.session().isConnected() && model.session().hostStates().arrived();
            },
            floodLimitMs);
    }

    // Sends the states, then one of "temp" that tells when they all arrived.
    bool sendStates(std::vector<ControlState> states)
    {
        const ControlState marker = stateOf(QStringLiteral("temp"), QUuid::createUuid().toString());
        states.push_back(marker);
        host.broadcast(Message(Message::StateUpdate{states}));
        return QTest::qWaitFor(
            [&] { return model.session().hostStates().state(marker.id) == marker; }, floodLimitMs);
    }

    TestHost host;
    ClientModel model;
};

} // namespace

// What a paired host can make the remote keep, whatever it sends: the states of the actions of
// the deck it sent, each with a detail of a bounded length, against a host link on loopback.
class ClientModelHostileHostTest : public QObject {
    Q_OBJECT

private slots:
    // New ids in every message grew the remote by gigabytes.
    void statesOfIdsTheDeckLacksAreDropped()
    {
        Paired paired(sampleDeck());
        QVERIFY(paired.connect());
        for (int round = 0; round < 5; ++round) {
            std::vector<ControlState> flood{stateOf(QStringLiteral("fan"))};
            for (int index = 0; index < 12000; ++index)
                flood.push_back(stateOf(QStringLiteral("ghost-%1-%2").arg(round).arg(index)));
            QVERIFY(paired.sendStates(flood));
        }
        QCOMPARE(QSet<QString>(paired.model.session().hostStates().all().keyBegin(),
                               paired.model.session().hostStates().all().keyEnd()),
                 QSet<QString>({"fan", "temp"}));
    }

    void statesOfActionsANewDeckLacksGo()
    {
        Paired paired(sampleDeck());
        QVERIFY(paired.connect());
        QVERIFY(paired.sendStates({stateOf("lamp"), stateOf("fan")}));
        QSignalSpy states(&paired.model.session().hostStates(), &HostStates::statesChanged);
        Deck smaller = sampleDeck();
        smaller.controls.erase(smaller.controls.begin() + 1);
        paired.host.broadcast(Message(smaller));
        QTRY_COMPARE_WITH_TIMEOUT(paired.model.session().deck(), std::optional<Deck>(smaller),
                                  floodLimitMs);
        QCOMPARE(QSet<QString>(paired.model.session().hostStates().all().keyBegin(),
                               paired.model.session().hostStates().all().keyEnd()),
                 QSet<QString>({"lamp", "temp"}));
        QVERIFY(!states.isEmpty());
    }

    void detailsKeepTheirShareOfTheBudget_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<qsizetype>("kept");
        const QString pair = QStringLiteral("\U0001F600");
        QTest::newRow("short, small deck") << 3 << QString(1000, u'a') << qsizetype(1000);
        QTest::newRow("longer than a check reports")
            << 3 << QString(70000, u'a') << HostStates::longestDetail;
        QTest::newRow("a pair across the cut stays whole")
            << 3 << QString(HostStates::longestDetail - 2, u'a') + pair + QString(10, u'a')
            << HostStates::longestDetail - 1;
        QTest::newRow("large deck")
            << 10000 << QString(1000, u'a') << HostStates::detailBudget / 10000;
        QTest::newRow("deck of many more")
            << 20000 << QString(1000, u'a') << HostStates::shortestDetailLimit;
    }

    void detailsKeepTheirShareOfTheBudget()
    {
        QFETCH(int, actions);
        QFETCH(QString, detail);
        QFETCH(qsizetype, kept);
        Paired paired(deckOf(actions));
        QVERIFY(paired.connect());
        QVERIFY(paired.sendStates({stateOf("fan", detail)}));
        const QString shown = paired.model.session().hostStates().state("fan")->detail.value();
        QCOMPARE(shown.size(), kept);
        if (kept < detail.size()) {
            QVERIFY(shown.endsWith(u'\u2026'));
            QVERIFY(detail.startsWith(shown.chopped(1)));
            QVERIFY(!shown.chopped(1).back().isHighSurrogate());
        } else {
            QCOMPARE(shown, detail);
        }
    }

    // The budget holds for the states kept when a larger deck comes.
    void aLargerDeckCutsTheDetailsKept()
    {
        Paired paired(sampleDeck());
        QVERIFY(paired.connect());
        QVERIFY(paired.sendStates({stateOf("fan", QString(5000, u'a'))}));
        QCOMPARE(paired.model.session().hostStates().state("fan")->detail->size(), 5000);
        paired.host.broadcast(Message(deckOf(10000)));
        QTRY_COMPARE_WITH_TIMEOUT(paired.model.session().hostStates().state("fan")->detail->size(),
                                  HostStates::detailBudget / 10000, floodLimitMs);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ClientModelHostileHostTest)
#include "ClientModelHostileHostTest.moc"
