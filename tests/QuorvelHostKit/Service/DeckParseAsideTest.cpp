#include "QuorvelHostKit/Service/DeckParseAside.h"
#include "PoolHold.h"
#include "TestEntry.h"

#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QEventLoop>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace Quorvel;

namespace {

QByteArray deckBytes(const QString &name)
{
    Deck deck = Deck::sample();
    deck.deckName = name;
    return *WireCodec::prettyEncoder(true).encode(deck);
}

} // namespace

// Edits of the deck file parsed aside: what the loop is told, and what it never is.
class DeckParseAsideTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheNewestEditIsTold();
    void bytesThatHoldNoDeckTellWhy();
    void droppedEditIsNeverTold();
    void deviceDeckIsCheckedAndIndexed_data();
    void deviceDeckIsCheckedAndIndexed();
    void jobsAreToldInTheOrderTheyCame();
    void deckAskedForAsTheOneBeforeIsToldIsTold();
    void endWithThePoolHeldTellsEveryDevice();

private:
    QList<DeckParseAside::Outcome> m_told;
};

// Edits that come while one is parsed replace each other: the file as it is last is put in
// force, never an older version after it.
void DeckParseAsideTest::onlyTheNewestEditIsTold()
{
    m_told.clear();
    DeckParseAside parse([this](DeckParseAside::Outcome outcome) { m_told.append(outcome); });
    for (const QString name : {"First", "Second", "Third"})
        parse.parse(deckBytes(name));
    QVERIFY(parse.isBusy());
    QTRY_VERIFY(!parse.isBusy());
    QCOMPARE(m_told.size(), 1);
    QVERIFY(m_told.first().deck);
    QCOMPARE(m_told.first().deck->deckName, QStringLiteral("Third"));
    // The deck's message as the link sends it, encoded with the parse.
    QCOMPARE(m_told.first().message, *encodeForLink(Message(*m_told.first().deck)));
}

void DeckParseAsideTest::bytesThatHoldNoDeckTellWhy()
{
    m_told.clear();
    DeckParseAside parse([this](DeckParseAside::Outcome outcome) { m_told.append(outcome); });
    parse.parse("{\"deck_name\": ");
    QTRY_COMPARE(m_told.size(), 1);
    QVERIFY(!m_told.first().deck);
    QVERIFY(m_told.first().message.isEmpty());
    QVERIFY(!m_told.first().problem.isEmpty());
}

// A deck put in force meanwhile, or the host's stop, drops what is being parsed.
void DeckParseAsideTest::droppedEditIsNeverTold()
{
    m_told.clear();
    DeckParseAside parse([this](DeckParseAside::Outcome outcome) { m_told.append(outcome); });
    parse.parse(deckBytes("First"));
    parse.parse(deckBytes("Second"));
    parse.cancel();
    QTRY_VERIFY(!parse.isBusy());
    QCOMPARE(m_told.size(), 0);
    parse.parse(deckBytes("Third"));
    QTRY_COMPARE(m_told.size(), 1);
    QCOMPARE(m_told.first().deck->deckName, QStringLiteral("Third"));
}

void DeckParseAsideTest::deviceDeckIsCheckedAndIndexed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<bool>("sameAsInForce");
    QTest::newRow("the deck in force again") << "In force" << false << QStringList() << true;
    QTest::newRow("a renamed deck") << "Renamed" << false << QStringList() << false;
    // Every problem, as the device is told them.
    QTest::newRow("an invalid deck")
        << " " << true
        << QStringList{QStringLiteral("the title is empty"),
                       QStringLiteral("\"%1\": id is used more than once")
                           .arg(Deck::sample().controls.front().id)}
        << false;
}

// A device's deck is checked as an edit of the file is, and what putting it in force needs is
// made with it: its message, its index and whether it is the deck in force.
void DeckParseAsideTest::deviceDeckIsCheckedAndIndexed()
{
    QFETCH(QString, name);
    QFETCH(bool, duplicate);
    QFETCH(QStringList, problems);
    QFETCH(bool, sameAsInForce);
    Deck inForce = Deck::sample();
    inForce.deckName = QStringLiteral("In force");
    const auto shared = std::make_shared<const Deck>(inForce);
    DeckParseAside aside(
        [](DeckParseAside::Outcome) { QFAIL("no edit of the file was asked for"); },
        [&shared] { return shared; });
    Deck deck = inForce;
    deck.deckName = name;
    if (duplicate)
        deck.controls.push_back(deck.controls.front());
    std::optional<DeckParseAside::Outcome> told;
    aside.check(deck, [&told](DeckParseAside::Outcome outcome) { told = std::move(outcome); });
    QTRY_VERIFY(told);
    QCOMPARE(told->problems, problems);
    QCOMPARE(bool(told->deck), problems.isEmpty());
    QVERIFY(!told->fileEditedSince);
    if (!told->deck) {
        QVERIFY(told->message.isEmpty());
        return;
    }
    QCOMPARE(*told->deck, deck);
    QCOMPARE(told->message, *encodeForLink(Message(deck)));
    QVERIFY(told->compared == shared);
    QCOMPARE(told->sameAsCompared, sameAsInForce);
    for (size_t i = 0; i < deck.controls.size(); ++i)
        QCOMPARE(told->index.position(deck.controls[i].id), std::optional(qsizetype(i)));
}

// A device's deck and edits of the file are told in the order they came, each compared with the
// deck in force as it starts; an edit that came after a device's deck is marked on it, and only
// the newest edit is told.
void DeckParseAsideTest::jobsAreToldInTheOrderTheyCame()
{
    auto inForce = std::make_shared<const Deck>(Deck::sample());
    QStringList order;
    DeckParseAside aside(
        [&](DeckParseAside::Outcome outcome) {
            order.append(outcome.deck->deckName);
            inForce = outcome.deck;
        },
        [&inForce] { return inForce; });
    Deck saved = Deck::sample();
    saved.deckName = QStringLiteral("Saved");
    std::optional<DeckParseAside::Outcome> savedOutcome;
    const auto save = [&] {
        aside.check(saved, [&](DeckParseAside::Outcome outcome) {
            order.append(outcome.deck->deckName);
            inForce = outcome.deck;
            savedOutcome = std::move(outcome);
        });
    };

    aside.parse(deckBytes("Older edit"));
    save();
    aside.parse(deckBytes("Newer edit"));
    QTRY_VERIFY(!aside.isBusy());
    QCOMPARE(order, (QStringList{"Saved", "Newer edit"}));
    QVERIFY(savedOutcome->fileEditedSince);

    order.clear();
    aside.parse(deckBytes("Edit"));
    save();
    QTRY_VERIFY(!aside.isBusy());
    QCOMPARE(order, (QStringList{"Edit", "Saved"}));
    QVERIFY(!savedOutcome->fileEditedSince);
    // Compared with the edit put in force before it started.
    QCOMPARE(savedOutcome->compared->deckName, QStringLiteral("Edit"));
    QVERIFY(!savedOutcome->sameAsCompared);
}

// A device's deck asked for as soon as the one before is told, as a device sends its next save
// once answered: the pool's thread of the one before may still be ending as the next is handed
// over. Each is told, again and again; one that was never told held every job after it too.
void DeckParseAsideTest::deckAskedForAsTheOneBeforeIsToldIsTold()
{
    using namespace std::chrono_literals;
    constexpr int rounds = 500;
    int told = 0;
    // Turns without a pause between its rounds, as the host's loop does (QTRY_* sleeps between
    // them, which leaves the pool's thread all the time it needs).
    QEventLoop loop;
    std::function<void()> ask;
    DeckParseAside aside(
        [](DeckParseAside::Outcome) { QFAIL("no edit of the file was asked for"); });
    ask = [&] {
        aside.check(Deck::sample(), [&](DeckParseAside::Outcome outcome) {
            if (outcome.abandoned)
                return;
            if (!outcome.deck || ++told == rounds)
                loop.quit();
            else
                ask();
        });
    };
    ask();
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(told, rounds);
}

// The owner's end while Qt's pool is busy elsewhere: it waits for no thread; every device's deck
// asked for, the one handed to the pool and those behind it, is told at once, abandoned and in
// order, so that whoever waits for it ends; no edit of the file is told, and nothing runs once the
// pool is free again.
void DeckParseAsideTest::endWithThePoolHeldTellsEveryDevice()
{
    using namespace std::chrono_literals;
    int editsTold = 0;
    QStringList told;
    auto aside =
        std::make_unique<DeckParseAside>([&editsTold](DeckParseAside::Outcome) { ++editsTold; });
    const auto device = [&told](const QString &name) {
        return [&told, name](DeckParseAside::Outcome outcome) {
            QVERIFY(outcome.abandoned);
            QVERIFY(!outcome.deck);
            told.append(name);
        };
    };
    Testing::PoolHold hold;
    QVERIFY(hold.holding(15s));
    aside->check(Deck::sample(), device("First"));
    aside->parse(deckBytes("Edit"));
    aside->check(Deck::sample(), device("Second"));
    QVERIFY(aside->isBusy());

    QVERIFY2(hold.whileHeld([&aside] { aside.reset(); }, 15s), "the end waited for the pool");
    QCOMPARE(told, (QStringList{"First", "Second"}));
    hold.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(told.size(), 2);
    QCOMPARE(editsTold, 0);
}

QUORVEL_GUILESS_TEST_MAIN(DeckParseAsideTest)
#include "DeckParseAsideTest.moc"
