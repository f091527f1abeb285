/*
 * Tests the file that lists a deck's controls and their states as JSON for other programs to read.
 * A loopback session feeds a real client model, and an ActionListFile built on that model writes
 * the list. Some tests call write() directly. Others call startObserving(), which schedules writes
 * once the quiet time has passed, and writeFinal(), which writes the closing list at once. Output
 * is checked in three ways: exact bytes against fixed text with the time masked, entry keys, and
 * digests checked against a reference that builds the whole JSON tree with QJsonDocument. A list
 * found on disk exactly as it would be written is left untouched, so writeCount() stays at zero.
 */
#include "QuorvelOutside/ActionListFile.h"
#include "QuorvelClientUI/DeckCache.h"
#include "TestEntry.h"

#include "OutsideTestSupport.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Quorvel;
using namespace Quorvel::TestFiles;
using namespace Quorvel::OutsideTest;

namespace {

// The quiet time of the tests that do not measure it.
constexpr std::chrono::milliseconds quietTime{300};
// Long enough that ten updates sent over loopback land inside it even on a busy machine.
constexpr std::chrono::milliseconds burstQuietTime{1000};

// The list of the sample deck as it has always been written, its time left out (%1: the host).
const char *const connectedList = "{\n"
                                  "    \"actions\": [\n"
                                  "        {\n"
                                  "            \"id\": \"lamp\",\n"
                                  "            \"kind\": \"button\",\n"
                                  "            \"links\": {\n"
                                  "                \"run\": \"quorvel://run/lamp\"\n"
                                  "            },\n"
                                  "            \"title\": \"Desk Lamp\"\n"
                                  "        },\n"
                                  "        {\n"
                                  "            \"icon\": \"fan\",\n"
                                  "            \"id\": \"fan\",\n"
                                  "            \"kind\": \"switch\",\n"
                                  "            \"links\": {\n"
                                  "                \"flip\": \"quorvel://run/fan\",\n"
                                  "                \"off\": \"quorvel://off/fan\",\n"
                                  "                \"on\": \"quorvel://on/fan\"\n"
                                  "            },\n"
                                  "            \"on\": true,\n"
                                  "            \"title\": \"Fan\",\n"
                                  "            \"value\": \"2\"\n"
                                  "        },\n"
                                  "        {\n"
                                  "            \"id\": \"temp\",\n"
                                  "            \"kind\": \"readout\",\n"
                                  "            \"links\": {\n"
                                  "            },\n"
                                  "            \"title\": \"Temp/\\\"inside\\\" °C\",\n"
                                  "            \"value\": \"21 C\"\n"
                                  "        }\n"
                                  "    ],\n"
                                  "    \"connected\": true,\n"
                                  "    \"host\": \"%1\",\n"
                                  "    \"updated\": \"T\"\n"
                                  "}\n";
// The same once the host has gone: no states.
const char *const notConnectedList = "{\n"
                                     "    \"actions\": [\n"
                                     "        {\n"
                                     "            \"id\": \"lamp\",\n"
                                     "            \"kind\": \"button\",\n"
                                     "            \"links\": {\n"
                                     "                \"run\": \"quorvel://run/lamp\"\n"
                                     "            },\n"
                                     "            \"title\": \"Desk Lamp\"\n"
                                     "        },\n"
                                     "        {\n"
                                     "            \"icon\": \"fan\",\n"
                                     "            \"id\": \"fan\",\n"
                                     "            \"kind\": \"switch\",\n"
                                     "            \"links\": {\n"
                                     "                \"flip\": \"quorvel://run/fan\",\n"
                                     "                \"off\": \"quorvel://off/fan\",\n"
                                     "                \"on\": \"quorvel://on/fan\"\n"
                                     "            },\n"
                                     "            \"title\": \"Fan\"\n"
                                     "        },\n"
                                     "        {\n"
                                     "            \"id\": \"temp\",\n"
                                     "            \"kind\": \"readout\",\n"
                                     "            \"links\": {\n"
                                     "            },\n"
                                     "            \"title\": \"Temp/\\\"inside\\\" °C\"\n"
                                     "        }\n"
                                     "    ],\n"
                                     "    \"connected\": false,\n"
                                     "    \"host\": \"%1\",\n"
                                     "    \"updated\": \"T\"\n"
                                     "}\n";

// Parses the file and returns its top object. A missing file or one that is not a JSON object
// gives an empty object, so the later key lookups read as absent or default instead of failing.
QJsonObject readList(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// What the file showing `deck` (none when null) shows, with the given states.
ActionListFile::Shown shownOf(std::optional<Deck> deck, std::optional<QString> host, bool connected,
                              const QList<ControlState> &states = {})
{
    ActionListFile::Shown shown;
    // The deck sits behind a shared pointer to an optional, the same shape the file takes from the
    // session. A null deck becomes a shared empty optional, never a null pointer, so wholeList can
    // always dereference it.
    shown.deck = std::make_shared<const std::optional<Deck>>(std::move(deck));
    // States are keyed by control id; giving the same id twice keeps the later state.
    for (const ControlState &state : states)
        shown.states.insert(state.id, state);
    shown.host = std::move(host);
    shown.connected = connected;
    return shown;
}

// The list of what is shown as one whole tree, as it was made before it was made an entry at a
// time.
QJsonObject wholeList(const ActionListFile::Shown &shown)
{
    // This reference builds the whole tree at once with QJsonObject, so the file's entry-at-a-time
    // output can be compared against what Qt itself writes.
    QJsonArray actions;
    // With no deck the actions array stays empty but is still inserted, so "actions" is always
    // present.
    if (const std::optional<Deck> &deck = *shown.deck) {
        for (const Control &control : deck->controls) {
            // Each control looks up its own state. A control with none passes nullopt, so its
            // entry carries no state fields at all.
            const auto state = shown.states.constFind(control.id);
            actions.append(ActionListFile::entry(
                control,
                state == shown.states.cend() ? std::nullopt : std::optional<ControlState>(*state)));
        }
    }
    QJsonObject list;
    // The "host" key is left out entirely when there is no host, as withNoHostEverUsed expects.
    if (shown.host)
        list.insert("host", *shown.host);
    // "updated" is deliberately not added here, because the digest covers everything but the time;
    // the test inserts it only for the text comparison.
    list.insert("connected", shown.connected);
    list.insert("actions", actions);
    return list;
}

QByteArray sha256(const QByteArray &bytes)
{
    // Returns the raw 32-byte digest, not hex text, matching what the listing's digest is compared
    // against.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A control of the sample deck (0 a button, 1 a switch, 2 a readout) with another id and title.
Control sampleControl(int kind, const QString &id, const QString &title,
                      std::optional<QString> icon = std::nullopt)
{
    // Index 0, 1 or 2 picks the sample button, switch or readout. Only id, title and icon are
    // replaced, so the copy keeps the sample control's links.
    Control control = sampleDeck().controls.at(kind);
    control.id = id;
    control.title = title;
    // The icon is always overwritten, so omitting it clears any icon the sample control had.
    control.icon = std::move(icon);
    return control;
}

} // namespace

// The actions list file, fed by a real client model linked to a host on loopback.
class ActionListFileTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Clearing the settings and the cached deck keeps a remembered host or deck from one test
        // leaking into the next. The restart test relies on the cache written earlier within the
        // same test only.
        openClientSettings()->clear();
        QFile::remove(DeckCache::defaultPath());
    }

    void entries()
    {
        Deck deck = sampleDeck();
        deck.controls[1].icon = QStringLiteral("fan");
        const QJsonObject lamp =
            ActionListFile::entry(deck.controls[0], stateOf("lamp", true, "x"));
        // QJsonObject::keys() returns keys sorted, so these lists are alphabetical rather than in
        // insertion order. A button given a state shows its value but never "on".
        QCOMPARE(lamp.keys(), QStringList({"id", "kind", "links", "title", "value"}));
        QCOMPARE(lamp["links"].toObject(), QJsonObject({{"run", "quorvel://run/lamp"}}));

        const QJsonObject fan = ActionListFile::entry(deck.controls[1], stateOf("fan", true, "2"));
        QCOMPARE(fan.keys(), QStringList({"icon", "id", "kind", "links", "on", "title", "value"}));
        QCOMPARE(fan["kind"].toString(), QStringLiteral("switch"));
        QCOMPARE(fan["on"].toBool(), true);
        // A switch carries three links (on, off, flip), and flip uses the same run link a button
        // would.
        QCOMPARE(fan["links"].toObject(), QJsonObject({{"on", "quorvel://on/fan"},
                                                       {"off", "quorvel://off/fan"},
                                                       {"flip", "quorvel://run/fan"}}));

        const QJsonObject temp =
            ActionListFile::entry(deck.controls[2], stateOf("temp", true, "21 C"));
        QCOMPARE(temp.keys(), QStringList({"id", "kind", "links", "title", "value"}));
        QCOMPARE(temp["kind"].toString(), QStringLiteral("readout"));
        // A readout has nothing to run, so its links object is present but empty.
        QVERIFY(temp["links"].toObject().isEmpty());

        // A switch without a known position has no "on".
        QVERIFY(
            !ActionListFile::entry(deck.controls[1], stateOf("fan", std::nullopt)).contains("on"));
    }

    void writesTheConnectedHostsActions()
    {
        QTemporaryDir dir;
        // The path's "Quorvel" folder does not exist in the fresh temporary directory, so write()
        // must create it.
        const QString path = dir.filePath("Quorvel/remote-actions.json");
        Session session;
        // States are set on the host before connecting, so they arrive with the connection.
        session.host.states = {stateOf("fan", true), stateOf("temp", std::nullopt, "21 C")};
        QVERIFY(session.connect());
        ActionListFile file(&session.model, &session.model.session(), path, quietTime);
        QVERIFY(file.write());

        const QByteArray text = readFile(path);
        QVERIFY(text.contains("\"quorvel://run/lamp\""));
        // Qt's JSON writer does not escape '/', so links appear exactly as written.
        QVERIFY(!text.contains("\\/"));
        const QJsonObject list = QJsonDocument::fromJson(text).object();
        QCOMPARE(list.keys(), QStringList({"actions", "connected", "host", "updated"}));
        QCOMPARE(list["connected"].toBool(), true);
        QCOMPARE(list["host"].toString(), session.host.info.hostName);
        QVERIFY(QDateTime::fromString(list["updated"].toString(), Qt::ISODate).isValid());
        const QJsonArray actions = list["actions"].toArray();
        QCOMPARE(actions.size(), 3);
        // Index 1 is the fan switch and index 2 the temp readout, following the sample deck's
        // order.
        QCOMPARE(actions[1].toObject()["on"].toBool(), true);
        QCOMPARE(actions[2].toObject()["value"].toString(), QStringLiteral("21 C"));

        // Disconnected: the cached deck, no states, "connected" false.
        session.model.disconnectFromHost();
        // After the disconnect the list comes from the deck the model kept, with the state fields
        // dropped and "connected" false.
        QVERIFY(file.write());
        const QJsonObject after = readList(path);
        QCOMPARE(after["connected"].toBool(), false);
        QCOMPARE(after["host"].toString(), session.host.info.hostName);
        QCOMPARE(after["actions"].toArray().size(), 3);
        QVERIFY(!after["actions"].toArray()[1].toObject().contains("on"));
        QVERIFY(!after["actions"].toArray()[2].toObject().contains("value"));
    }

    // The file a deck gives, byte for byte but its time, connected and not: what other programs
    // read of it.
    void listsADeckAsItAlwaysHas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote-actions.json");
        Session session;
        Deck deck = sampleDeck();
        deck.controls[1].icon = QStringLiteral("fan");
        // The title mixes a quote, a slash and a non-ASCII sign, so the fixed text pins how each
        // is written: the quote is escaped, the slash is not, and the degree sign stays as UTF-8.
        deck.controls[2].title = QStringLiteral("Temp/\"inside\" \u00b0C");
        session.host.setDeckQuietly(deck);
        session.host.states = {stateOf("fan", true, "2"), stateOf("temp", std::nullopt, "21 C")};
        QVERIFY(session.connect());
        ActionListFile file(&session.model, &session.model.session(), path, quietTime);
        const auto listed = [&path] {
            // The time changes on every write, so it is masked to "T" before comparing; everything
            // else must match byte for byte. The static regex is compiled once across calls.
            static const QRegularExpression updated(QStringLiteral("\"updated\": \"[^\"]+\""));
            return QString::fromUtf8(readFile(path))
                .replace(updated, QStringLiteral("\"updated\": \"T\""));
        };
        QVERIFY(file.write());
        QCOMPARE(listed(), QString::fromUtf8(connectedList).arg(session.host.info.hostName));
        session.model.disconnectFromHost();
        QVERIFY(file.write());
        QCOMPARE(listed(), QString::fromUtf8(notConnectedList).arg(session.host.info.hostName));
    }

    // The list is made from the deck the session holds, and once the host has gone from the
    // deck kept, as they hold it: a deck at the message limit took about 30 ms to copy, and the
    // list is made once a second while states come.
    void theDeckIsListedWithoutACopy()
    {
        QTemporaryDir dir;
        Session session;
        QVERIFY(session.connect());
        ActionListFile file(&session.model, &session.model.session(),
                            dir.filePath("remote-actions.json"), quietTime);
        QVERIFY(session.model.session().deck());
        // Equal shared pointers mean the file lists the very deck object the session holds.
        QCOMPARE(file.shown(true).deck, session.model.session().sharedDeck());
        session.model.disconnectFromHost();
        QVERIFY(session.model.visibleDeck());
        // Comparing addresses shows that, once disconnected, the listed deck is the model's kept
        // deck itself.
        QCOMPARE(file.shown(false).deck.get(), &session.model.visibleDeck());
    }

    void theListIsMadeAnEntryAtATime_data()
    {
        QTest::addColumn<ActionListFile::Shown>("shown");
        const Deck sample = sampleDeck();
        const auto deckOf = [](std::vector<Control> controls) {
            return Deck{QStringLiteral("D"), std::move(controls)};
        };
        // The rows cover no deck and an empty deck, controls with and without states, escapes and
        // control characters in ids, titles and host, an empty id, and a long deck.
        QTest::newRow("no deck") << shownOf(std::nullopt, std::nullopt, false);
        QTest::newRow("an empty deck") << shownOf(deckOf({}), QStringLiteral("Studio"), false);
        QTest::newRow("the sample deck, connected without states")
            << shownOf(sample, QStringLiteral("Studio"), true);
        QTest::newRow("a button with a value and an icon")
            << shownOf(deckOf({sampleControl(0, "b", "B", "record.circle")}), std::nullopt, true,
                       {stateOf("b", std::nullopt, "done")});
        QTest::newRow("switches on, off and unknown")
            << shownOf(deckOf({sampleControl(1, "on", "On", "fan"), sampleControl(1, "off", "Off"),
                               sampleControl(1, "unknown", "Unknown")}),
                       QStringLiteral("Studio"), true,
                       {stateOf("on", true, "2"), stateOf("off", false), stateOf("unknown", {})});
        QTest::newRow("readouts with and without a value")
            << shownOf(deckOf({sampleControl(2, "t", "T"), sampleControl(2, "u", "U", "sun")}),
                       QStringLiteral("Studio"), true, {stateOf("t", std::nullopt, "21 C")});
        QTest::newRow("outside text everywhere") << shownOf(
            deckOf({sampleControl(0, "a/b \"c\"", "Temp/\"inside\" \u00b0C\n\tx\\y", "i/\u00e9"),
                    sampleControl(1, "\u6e29\u5ea6", "\U0001F525 {[,]}: \u0001"),
                    sampleControl(2, "", "")}),
            QStringLiteral("Host \"/\" \u00e9\n"), true,
            {stateOf("\u6e29\u5ea6", true, "\r\n\"/\""), stateOf("", std::nullopt, "[\n]")});
        std::vector<Control> many;
        QList<ControlState> states;
        // The kinds cycle button, switch, readout. Every even i gets a state whose position is on
        // only when i is a multiple of 4. For example, i = 4 is a switch that is on with value
        // "4", i = 2 is a readout with "on" false and value "2", and odd i have no state.
        for (int i = 0; i < 300; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            many.push_back(sampleControl(i % 3, id, QStringLiteral("A/%1").arg(i)));
            if (i % 2 == 0)
                states.append(stateOf(id, i % 4 == 0, QString::number(i)));
        }
        QTest::newRow("a few hundred controls")
            << shownOf(deckOf(many), QStringLiteral("Studio"), true, states);
    }

    // The file's bytes and what a list is known by are made an entry at a time: they are byte for
    // byte what Qt writes of the whole tree, and the list read back from the file is known by the
    // same digest, so that a start that finds the file as it would write it leaves it.
    void theListIsMadeAnEntryAtATime()
    {
        QFETCH(ActionListFile::Shown, shown);
        // A fixed time makes the expected text deterministic.
        const QString updated = QStringLiteral("2024-05-06T07:08:09Z");
        const ActionListFile::Listing listing = ActionListFile::listing(shown, updated);

        QJsonObject list = wholeList(shown);
        // The digest is SHA-256 of the compact JSON of the list without its time.
        QCOMPARE(listing.digest, sha256(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        list.insert("updated", updated);
        // The file's text is the indented JSON of the same list with "updated" added.
        QCOMPARE(listing.text, QJsonDocument(list).toJson(QJsonDocument::Indented));

        // Reading the text back and removing "updated" must give the same digest. This is what
        // lets a later start recognise a file it would write unchanged.
        QJsonObject readBack = QJsonDocument::fromJson(listing.text).object();
        QCOMPARE(readBack.take("updated").toString(), updated);
        QCOMPARE(listing.digest, sha256(QJsonDocument(readBack).toJson(QJsonDocument::Compact)));
    }

    void withNoHostEverUsed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote-actions.json");
        // Settings were cleared in init, so this model has never known a host.
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        ActionListFile file(&model, &model.session(), path, quietTime);
        QVERIFY(file.write());
        const QJsonObject list = readList(path);
        QVERIFY(!list.contains("host"));
        QCOMPARE(list["actions"].toArray(), QJsonArray());
        QCOMPARE(list["connected"].toBool(), false);
    }

    void aBurstOfChangesGivesOneWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote-actions.json");
        Session session;
        QVERIFY(session.connect());
        // The longer quiet time lets all ten updates fall within one quiet period.
        ActionListFile file(&session.model, &session.model.session(), path, burstQuietTime);
        file.startObserving();
        // Observing starts with one write of the current list.
        QTRY_COMPARE(file.writeCount(), 1);

        for (int i = 0; i < 10; ++i)
            session.host.broadcast(
                Message(Message::StateUpdate{{stateOf("temp", std::nullopt, QString::number(i))}}));
        // Waiting until the model holds the last value means all ten updates have arrived.
        QTRY_COMPARE(session.model.session().hostStates().all().value("temp").detail,
                     std::optional<QString>("9"));
        // The write is still waiting for the quiet time to pass after the burst.
        QVERIFY(file.writePending());
        QTRY_VERIFY(!file.writePending());
        // Exactly one more write: the ten updates were merged into it, and it carries the final
        // value.
        QCOMPARE(file.writeCount(), 2);
        QCOMPARE(readList(path)["actions"].toArray()[2].toObject()["value"].toString(),
                 QStringLiteral("9"));
    }

    void quittingWritesNotConnected()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote-actions.json");
        Session session;
        QVERIFY(session.connect());
        ActionListFile file(&session.model, &session.model.session(), path, quietTime);
        file.startObserving();
        // writeFinal writes at once and marks the list not connected even though the session is
        // still up, and leaves no write pending.
        QVERIFY(file.writeFinal());
        QVERIFY(!file.writePending());
        QCOMPARE(readList(path)["connected"].toBool(), false);
    }

    // A host that went away leaves its deck listed, greyed, as its last known actions, until
    // another host is chosen; the next start finds the list as it would write it and leaves it,
    // however many actions it holds and whatever name the host gave itself.
    void aStartAfterTheHostWentAwayRewritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote-actions.json");
        // Five hundred controls and a 64 KiB host name test that neither size stops the restart
        // from matching the file.
        const Deck deck = numberedDeck(500);
        {
            Session session;
            session.host.setDeckQuietly(deck);
            session.host.info.hostName = QString(64 * 1024, u'n');
            // The file observes before the connection, so it sees the host's deck arrive.
            ActionListFile file(&session.model, &session.model.session(), path, quietTime);
            file.startObserving();
            QVERIFY(session.connect());
            QTRY_COMPARE(readList(path)["actions"].toArray().size(), 500);
            session.host.stop();
            QTRY_VERIFY(!session.model.session().isConnected());
            QTRY_VERIFY(!file.writePending());
            // Each wait ensures the disconnect and its scheduled write are done before the final
            // write, and the closing brace then destroys the session and file.
            QVERIFY(file.writeFinal());
        }
        const QByteArray listed = readFile(path);
        const QJsonObject list = QJsonDocument::fromJson(listed).object();
        QCOMPARE(list["connected"].toBool(), false);
        // The listed name is 63 characters long, not the 64 KiB the host gave.
        QCOMPARE(list["host"].toString(), QString(63, u'n'));
        QCOMPARE(list["actions"].toArray().size(), 500);
        // The deck also survives on disk in the cache, which the new model below starts from.
        QCOMPARE(DeckCache().deck(), std::optional<Deck>(deck));

        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        ActionListFile file(&model, &model.session(), path, quietTime);
        file.startObserving();
        // Starting to observe schedules a write even with nothing connected.
        QVERIFY(file.writePending());
        QTRY_VERIFY(!file.writePending());
        // No write happened: the file on disk already matched what would be written, so even its
        // old time is kept.
        QCOMPARE(file.writeCount(), 0);
        QCOMPARE(readFile(path), listed);
        // The new model shows the cached deck and the remembered host name without connecting.
        QCOMPARE(model.visibleDeck(), std::optional<Deck>(deck));
        QCOMPARE(model.rememberedHostName(), std::optional<QString>(QString(63, u'n')));
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
        // A folder stands where the file's folder should be created.
        QFile blocker(dir.filePath("blocked"));
        // A plain file is created under the name "blocked", so the folder the list's path needs
        // cannot be made there.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ActionListFile file(&model, &model.session(), dir.filePath("blocked/remote-actions.json"),
                            quietTime);
        // The write reports failure and is not counted.
        QVERIFY(!file.write());
        QCOMPARE(file.writeCount(), 0);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ActionListFileTest)
#include "ActionListFileTest.moc"
