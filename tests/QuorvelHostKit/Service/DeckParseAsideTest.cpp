#include "QuorvelHostKit/Service/DeckParseAside.h"
#include "TestEntry.h"

#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QTest>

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

QUORVEL_GUILESS_TEST_MAIN(DeckParseAsideTest)
#include "DeckParseAsideTest.moc"
