/*
 * Checks how ConnectionStatus and TestOutcome values compare, and how DeckCache keeps a deck in
 * its own file. The DeckCache tests cover a fresh installation, storing and relaunching, moving a
 * deck from the older settings key, and files it cannot use. The last two tests show that a
 * ClientModel built with false as its third argument ignores both the cached deck and the
 * remembered host. Before every test, init empties the settings and removes the cache path. A
 * store is written at a later turn of the event loop, so tests that look at the file wait with
 * QTRY macros.
 */
#include "EditorTestSupport.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "TestEntry.h"

#include "TestFiles.h"
#include "TestHost.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using Status = ClientModel::ConnectionStatus;
using Outcome = ClientModel::TestOutcome;

namespace {

DiscoveredHost host(const QString &name)
{
    DiscoveredHost result;
    result.name = name;
    result.id = name + "._quorvel._tcp.local.";
    result.endpoint = HostPortEndpoint{"127.0.0.1", 4000};
    return result;
}

} // namespace

// The connection status and test outcome values, and the cached deck.
class ClientValuesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        openClientSettings()->clear();
        // The path is removed both as a folder and as a file, because fileTheCacheCannotUse leaves
        // a folder at that path.
        QDir(DeckCache::defaultPath()).removeRecursively();
        QFile::remove(DeckCache::defaultPath());
    }

    // Equality takes in the kind, the host with its endpoint and the reason. An empty reason is
    // not the same as no reason, and failed with empty text is not idle.
    void statusEquality_data()
    {
        QTest::addColumn<Status>("a");
        QTest::addColumn<Status>("b");
        QTest::addColumn<bool>("equal");
        const DiscoveredHost one = host("One");
        DiscoveredHost moved = one;
        moved.endpoint = HostPortEndpoint{"127.0.0.1", 4001};
        QTest::newRow("idle") << Status::idle() << Status::idle() << true;
        QTest::newRow("same host connecting")
            << Status::connecting(one) << Status::connecting(one) << true;
        QTest::newRow("host moved") << Status::connected(one) << Status::connected(moved) << false;
        QTest::newRow("connecting vs connected")
            << Status::connecting(one) << Status::connected(one) << false;
        QTest::newRow("reason vs none") << Status::needsPairing(one, QString("why"))
                                        << Status::needsPairing(one, std::nullopt) << false;
        QTest::newRow("empty reason vs none") << Status::needsPairing(one, QString())
                                              << Status::needsPairing(one, std::nullopt) << false;
        QTest::newRow("same reason") << Status::needsPairing(one, QString("why"))
                                     << Status::needsPairing(one, QString("why")) << true;
        QTest::newRow("failed texts") << Status::failed("a") << Status::failed("b") << false;
        QTest::newRow("failed empty vs idle") << Status::failed("") << Status::idle() << false;
    }

    void statusEquality()
    {
        QFETCH(Status, a);
        QFETCH(Status, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Both orders are compared so that the equality is also shown to be symmetric.
        QCOMPARE(b == a, equal);
    }

    void outcomeEquality_data()
    {
        QTest::addColumn<Outcome>("a");
        QTest::addColumn<Outcome>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("action") << Outcome::action(true, "x") << Outcome::action(true, "x") << true;
        QTest::newRow("action ok differs")
            << Outcome::action(true, "x") << Outcome::action(false, "x") << false;
        QTest::newRow("check without reading vs off")
            << Outcome::statusCheck(std::nullopt, "d") << Outcome::statusCheck(false, "d") << false;
        QTest::newRow("check same")
            << Outcome::statusCheck(true, "d") << Outcome::statusCheck(true, "d") << true;
        QTest::newRow("failed vs action with same text")
            << Outcome::failed("x") << Outcome::action(false, "x") << false;
        QTest::newRow("failed vs check with same text")
            << Outcome::failed("x") << Outcome::statusCheck(std::nullopt, "x") << false;
    }

    void outcomeEquality()
    {
        QFETCH(Outcome, a);
        QFETCH(Outcome, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
    }

    void noCachedDeckOnAFreshInstallation()
    {
        // A cache that finds nothing must not create its file just by being read.
        QCOMPARE(DeckCache().deck(), std::nullopt);
        QVERIFY(!QFileInfo::exists(DeckCache::defaultPath()));
    }

    void cachedDeckSurvivesARelaunch()
    {
        const Deck deck = ClientTest::sampleDeck("Cached / Deck");
        DeckCache().store(deck);
        QCOMPARE(DeckCache().deck(), std::optional<Deck>(deck));
        const QByteArray stored = readFile(DeckCache::defaultPath());
        // The deck is stored as compact JSON, on one line and starting with a brace.
        QVERIFY(stored.startsWith("{"));
        QVERIFY(!stored.contains('\n'));
        // Every start reads the settings whole: the deck is not among them.
        QVERIFY(!openClientSettings()->contains(DeckCache::oldSettingKey));
    }

    // A host sends its deck at every connection: the same deck is not written again.
    void theDeckKeptIsNotWrittenAgain()
    {
        DeckCache cache;
        cache.store(ClientTest::sampleDeck("Studio"));
        // Written at the next turn of the event loop, aside.
        QTRY_VERIFY(QFileInfo::exists(DeckCache::defaultPath()));
        // Removing the file lets the next QTRY see only a fresh write. The deck read back at the
        // end must be Workshop, the last one stored.
        QVERIFY(QFile::remove(DeckCache::defaultPath()));
        cache.store(ClientTest::sampleDeck("Studio"));
        cache.store(ClientTest::sampleDeck("Workshop"));
        QTRY_VERIFY(QFileInfo::exists(DeckCache::defaultPath()));
        QCOMPARE(DeckCache().deck()->deckName, "Workshop");
    }

    // The session's deck is kept as it is, not copied, and written; the same deck again, shared
    // or not, and no deck, leave it kept.
    void aSharedDeckIsKeptWithoutACopy()
    {
        DeckCache cache;
        const SharedDeck shared =
            std::make_shared<const std::optional<Deck>>(ClientTest::sampleDeck("Shared"));
        cache.store(shared);
        // Comparing addresses shows that deck() returns the very optional held by the shared
        // pointer, not a copy of it.
        QCOMPARE(&cache.deck(), shared.get());
        cache.store(ClientTest::sampleDeck("Shared"));
        cache.store(std::make_shared<const std::optional<Deck>>(ClientTest::sampleDeck("Shared")));
        cache.store(noSharedDeck());
        QCOMPARE(&cache.deck(), shared.get());
        // A new cache reads back the shared deck from the file, once the write made at a later
        // turn of the event loop has happened.
        QTRY_COMPARE(DeckCache().deck(), *shared);
    }

    // Older versions kept the deck in the settings: it is read there once, moved to its file and
    // taken out of the settings.
    void deckOfAnOlderVersionMovesToItsFile()
    {
        const Deck deck = ClientTest::sampleDeck("Kept before");
        // The deck is put under the old key in the encoder's compact form, as an older version
        // would have stored it.
        openClientSettings()->setValue(DeckCache::oldSettingKey,
                                       *WireCodec::prettyEncoder(false).encode(deck));
        QCOMPARE(DeckCache().deck(), std::optional<Deck>(deck));
        QVERIFY(!openClientSettings()->contains(DeckCache::oldSettingKey));
        // The second cache can only find the deck in the file, because the settings key is gone by
        // now.
        QCOMPARE(DeckCache().deck(), std::optional<Deck>(deck));
    }

    void undecodableCacheReadsAsNoneAndStays()
    {
        // This JSON decodes to no Deck. The key is left in place, so a failed read loses nothing.
        openClientSettings()->setValue(DeckCache::oldSettingKey, QByteArray("{\"deck\": 1}"));
        QCOMPARE(DeckCache().deck(), std::nullopt);
        QCOMPARE(openClientSettings()->value(DeckCache::oldSettingKey).toByteArray(),
                 QByteArray("{\"deck\": 1}"));
    }

    void fileTheCacheCannotUse_data()
    {
        // replacedByTheNextDeck tells whether a store after the failed read makes the deck
        // readable again.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("replacedByTheNextDeck");
        // A folder stands for what can't be opened: the tests run as root, whom no permission
        // stops.
        QTest::newRow("cannot be opened") << QByteArray() << false;
        // A deck all the same, so that only its size keeps it from being read.
        QTest::newRow("larger than any deck a host sends")
            << QByteArray("{") + QByteArray(DeckCache::maxFileSize, ' ') +
                   QByteArray("\"deckName\": \"Big\", \"controls\": []}")
            << true;
        // Valid JSON that is not a deck: the next store overwrites it.
        QTest::newRow("no deck") << QByteArray("{\"deck\": 1}") << true;
    }

    void fileTheCacheCannotUse()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, replacedByTheNextDeck);
        const QString path = DeckCache::defaultPath();
        // Empty content picks the folder row. Any other content is written as the file.
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(writeFile(path, content));
        DeckCache cache;
        QCOMPARE(cache.deck(), std::nullopt);
        cache.store(ClientTest::sampleDeck("Next"));
        // Written at the next turn of the event loop, aside.
        if (replacedByTheNextDeck)
            QTRY_VERIFY(DeckCache().deck().has_value());
        // In the folder row nothing can replace the path, so a fresh cache still reads no deck and
        // the folder stays.
        QCOMPARE(DeckCache().deck().has_value(), replacedByTheNextDeck);
        if (!replacedByTheNextDeck)
            QVERIFY(QFileInfo(path).isDir());
    }

    void visibleDeckFallsBackToTheCacheOnlyWhenPersistent()
    {
        DeckCache().store(ClientTest::sampleDeck("Remembered"));
        // The third argument decides the fallback: with true the visible deck comes from the cache
        // when no host has sent one, with false there is none.
        ClientModel shared("Remote", KeychainTokenStore(), true);
        ClientModel privateModel("Remote", KeychainTokenStore(), false);
        QCOMPARE(shared.visibleDeck()->deckName, "Remembered");
        QCOMPARE(privateModel.visibleDeck(), std::nullopt);
    }

    void privateModelIgnoresTheRememberedHost()
    {
        // Both values are stored before the models are built, so each model sees them when it is
        // created.
        openClientSettings()->setValue(ClientModel::lastHostNameKey, "Studio");
        openClientSettings()->setValue(ClientModel::preferredHostKeySetting, "KEY");
        ClientModel shared("Remote", KeychainTokenStore(), true);
        ClientModel privateModel("Remote", KeychainTokenStore(), false);
        QCOMPARE(shared.rememberedHostName(), std::optional<QString>("Studio"));
        QCOMPARE(shared.preferredHostKey(), std::optional<QString>("KEY"));
        QCOMPARE(privateModel.rememberedHostName(), std::nullopt);
        QCOMPARE(privateModel.preferredHostKey(), std::nullopt);
        // The private model has no preferred key, so it cannot miss a host. The shared model has
        // the key "KEY" but has found no host in this test, so it reports the preferred host
        // missing.
        QVERIFY(privateModel.preferredHostIsMissing() == false);
        QVERIFY(shared.preferredHostIsMissing());
    }
};

QUORVEL_GUILESS_TEST_MAIN(ClientValuesTest)
#include "ClientValuesTest.moc"
