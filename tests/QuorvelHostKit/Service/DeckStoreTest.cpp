/*
 * Tests for DeckStore, which loads the deck file, checks it, saves decks sent by devices and keeps
 * a history folder of earlier versions. initTestCase points HOME and XDG_DATA_HOME at a temporary
 * folder, and init then wipes the data folder under it and clears QUORVEL_DECK before each test,
 * so every test starts with no deck.json and no history; init relies on that setup having run
 * first. The helpers build small decks, list and decode the history copies, and put unreadable
 * things where deck.json belongs. Later tests pass an explicit clock to save and check which
 * copies pruning keeps as local time, time zones and file dates vary.
 */
#include "QuorvelHostKit/Service/DeckStore.h"
#include "TestEntry.h"

#include "ModelBuilders.h"
#include "Platform/Files/PrivateFolder.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using namespace Quorvel::TestFiles;

namespace {

// Resolves under XDG_DATA_HOME, which initTestCase points into the temporary home, so it ends in
// m_home/.local/share/Quorvel.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvel";
}

// The file load and save use when QUORVEL_DECK is unset; firstStartWritesSample shows the store
// writing exactly here.
QString defaultDeckPath()
{
    return dataFolder() + "/deck.json";
}

// The bytes expected on disk after a first start; the encoder's result is dereferenced, so an
// encoding failure would end the test run.
QByteArray prettySample()
{
    return *WireCodec::prettyEncoder(true).encode(Deck::sample());
}

// Its one button always has the id "lights"; an empty target still decodes but breaks a rule,
// which ruleBreakingFileIsUsedAtLoad relies on.
Deck shellDeck(const QString &name, const QString &target)
{
    Control control;
    control.id = "lights";
    control.title = "Lights";
    control.type = ControlType::button;
    control.action = shellAction(target);
    return Deck{name, {control}};
}

// Files only, sorted by name, so subfolders are left out and the list is empty while the folder
// does not exist. Tests that compare against name order depend on this sorting.
QStringList historyNames()
{
    return QDir(DeckStore::historyFolderPath()).entryList(QDir::Files, QDir::Name);
}

// The two ways deck.json can exist and still not be readable, for the tests that make it so.
void addUnreadableDeckRows()
{
    // One row per way; each test that uses these rows fetches this column to choose the setup.
    QTest::addColumn<bool>("folderInPlace");
    QTest::newRow("a folder where the file should be") << true;
    QTest::newRow("a file without read permission") << false;
}

// Puts a folder, or the user's deck without read permission, where deck.json belongs.
bool placeUnreadableDeck(bool folderInPlace, const QByteArray &userDeck)
{
    // mkpath on the deck's own path makes a folder with that name, so opening it as a file fails.
    if (folderInPlace) {
        return QDir().mkpath(defaultDeckPath());
    }
    // Keeping only WriteOwner removes read permission while the file still exists; root ignores
    // this, which is why the tests skip that row for root.
    return writeFile(defaultDeckPath(), userDeck) &&
           QFile::setPermissions(defaultDeckPath(), QFileDevice::WriteOwner);
}

// Whatever stood in deck.json's place is still there, untouched.
void verifyUnreadableDeckKept(bool folderInPlace, const QByteArray &userDeck)
{
    if (folderInPlace) {
        QVERIFY(QFileInfo(defaultDeckPath()).isDir());
    } else {
        // Read permission is put back first, or readFile could not return the bytes that are
        // compared next.
        QVERIFY(QFile::setPermissions(defaultDeckPath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(defaultDeckPath()), userDeck);
    }
}

// The clock of saves made one after another from start, step milliseconds apart, in zone.
QList<QDateTime> clockSteps(const QDateTime &start, int saves, qint64 step, const QTimeZone &zone)
{
    // Example: start 8:15 UTC, three saves, step 16 gives 8:15:00.000, 8:15:00.016 and
    // 8:15:00.032, each the same instant shown in the zone's local time, which is what a copy's
    // name is stamped with.
    QList<QDateTime> times;
    for (int i = 0; i < saves; ++i) {
        times.append(start.addMSecs(i * step).toTimeZone(zone));
    }
    return times;
}

// The year is fixed and every instant is UTC, so rows that mix zones can be compared by instant.
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The deck name in each history copy, sorted.
QStringList decksInHistory()
{
    // A file that does not decode as a deck adds its raw text instead, so plain-text planted
    // copies such as "Older 05" show up by their contents. Sorting makes the comparison ignore the
    // order of the names.
    QStringList names;
    for (const QString &name : historyNames()) {
        const QByteArray bytes = readFile(DeckStore::historyFolderPath() + "/" + name);
        const std::optional<Deck> deck = WireCodec::decoder().decode<Deck>(bytes);
        names.append(deck ? deck->deckName : QString::fromUtf8(bytes));
    }
    names.sort();
    return names;
}

} // namespace

// Runs every DeckStore case against a private data folder; the slots below are run by QTest in the
// order they are declared.
class DeckStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartWritesSample();
    void sampleThatCannotBeWrittenIsStillUsed();
    void undecodableFileIsKeptAndShown();
    void unreadableFileIsKeptAndShown_data();
    void unreadableFileIsKeptAndShown();
    void ruleBreakingFileIsUsedAtLoad();
    void parse_data();
    void parse();
    void notJsonHasNoPlace();
    void describe_data();
    void describe();
    void tooLargeForOneMessageIsAProblem();
    void fileLargerThanAnySentDeckIsNeverRead();
    void largestDeckThatCanBeSentIsRead();
    void deckFileUnderHomeKeepsHistoryInDataFolder();
    void saveWithoutFileMakesNoCopy();
    void saveNeverReplacesUnreadableFile_data();
    void saveNeverReplacesUnreadableFile();
    void saveCopiesPreviousBytesFirst();
    void pruningKeepsTwentyGreatestNames();
    void historyCopyName_data();
    void historyCopyName();
    void copiesInOneSecondAreAllKeptInOrder();
    void aCopyAfterAnyNumberGetsANameOfItsOwn_data();
    void aCopyAfterAnyNumberGetsANameOfItsOwn();
    void historyKeepsTheNewestEarlierDecks_data();
    void historyKeepsTheNewestEarlierDecks();
    void copiesOfAnOlderVersionRankByWhenWritten();
    void copiesDatedBeyondTheCountRankByTheirDate_data();
    void copiesDatedBeyondTheCountRankByTheirDate();

private:
    // Lives as long as the test object, so the home set in initTestCase stays valid for every
    // test.
    QTemporaryDir m_home;
    // Passed to every DeckStore::load call in these tests; a single instance serves them all.
    PendingWrite m_sampleFile{PendingWrite::Folder::make, {}};
};

void DeckStoreTest::initTestCase()
{
    // Every test wipes the data folder: it must be this test's own, also when the test runs
    // outside the test harness that gives it a private home.
    QVERIFY(m_home.isValid());
    // HOME also decides QDir::homePath, which the "~/" expansion in
    // deckFileUnderHomeKeepsHistoryInDataFolder resolves against.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(".local/share")));
    QVERIFY(dataFolder().startsWith(m_home.path()));
}

// Wiping the folder removes deck.json and the whole history, so the first-start and empty-history
// checks hold in every test.
void DeckStoreTest::init()
{
    QDir(dataFolder()).removeRecursively();
    qunsetenv("QUORVEL_DECK");
}

// Runs even after a failed check, so a QUORVEL_DECK set by one test never outlives it.
void DeckStoreTest::cleanup()
{
    qunsetenv("QUORVEL_DECK");
}

// With no deck.json, load writes the sample, returns it and reports no problem.
void DeckStoreTest::firstStartWritesSample()
{
    // QTest fails the test if this exact line is never logged, so the log text is part of what is
    // checked.
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Wrote sample deck to " + defaultDeckPath()));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    QVERIFY(problem.isEmpty());
    QCOMPARE(readFile(defaultDeckPath()), prettySample());
    // Four-space indentation before "controls" shows the file was written in the pretty form, not
    // on one line.
    QVERIFY(readFile(defaultDeckPath()).contains("\n    \"controls\": ["));
}

void DeckStoreTest::sampleThatCannotBeWrittenIsStillUsed()
{
    // No folder can be made under /proc, whoever runs the test.
    qputenv("QUORVEL_DECK", "/proc/no-such-folder/deck.json");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Could not write sample deck: .+"));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    QVERIFY(problem.isEmpty());
    // The failed write leaves nothing behind: no folder was made on the way.
    QVERIFY(!QFile::exists("/proc/no-such-folder"));
}

void DeckStoreTest::undecodableFileIsKeptAndShown()
{
    // Valid JSON that lacks the required "deck_name", so it fails at decoding, not at parsing.
    QVERIFY(writeFile(defaultDeckPath(), "{}"));
    // The decoder's words alone: the log line already says the file is invalid.
    QTest::ignoreMessage(QtCriticalMsg,
                         "deck.json is invalid (missing \"deck_name\"); using sample deck");
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    // The invalid file stays byte for byte as it was; the sample is used only in memory.
    QCOMPARE(readFile(defaultDeckPath()), QByteArray("{}"));
    // The user is told why the sample deck is in force, not only the log.
    QCOMPARE(problem, QStringLiteral("deck.json isn't valid: missing \"deck_name\""));
}

void DeckStoreTest::unreadableFileIsKeptAndShown_data()
{
    addUnreadableDeckRows();
}

void DeckStoreTest::unreadableFileIsKeptAndShown()
{
    QFETCH(bool, folderInPlace);
    // Root can read a file without read permission, so that row would prove nothing.
    if (!folderInPlace && ::geteuid() == 0) {
        QSKIP("permissions do not stop root");
    }
    const QByteArray userDeck = *WireCodec::prettyEncoder(true).encode(shellDeck("Mine", "true"));
    QVERIFY(placeUnreadableDeck(folderInPlace, userDeck));
    // The pattern matches both rows: the reason after the colon differs between a folder and a
    // file without read permission.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("can't read deck.json: .*sample deck"));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    QVERIFY2(problem.startsWith("can't read deck.json: "), qPrintable(problem));
    verifyUnreadableDeckKept(folderInPlace, userDeck);
}

// Load accepts a deck that breaks a rule (an empty shell target) as long as it decodes, while
// parse rejects the same bytes as an invalid deck.
void DeckStoreTest::ruleBreakingFileIsUsedAtLoad()
{
    const Deck broken = shellDeck("Mine", "");
    const QByteArray bytes = *WireCodec::prettyEncoder(true).encode(broken);
    QVERIFY(writeFile(defaultDeckPath(), bytes));
    QTest::ignoreMessage(
        QtInfoMsg, qPrintable("Loaded deck 'Mine' with 1 controls from " + defaultDeckPath()));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), broken);
    QVERIFY(problem.isEmpty());

    // The error starts as the other kind, so a kind of invalidDeck afterwards proves parse set it.
    DeckStore::LoadError error = DeckStore::LoadError::invalidJSON({});
    QVERIFY(!DeckStore::parse(bytes, &error));
    QCOMPARE(error.kind(), DeckStore::LoadError::Kind::invalidDeck);
    QVERIFY(!error.problems().isEmpty());
    // For an invalid deck the description is the problems joined with "; ".
    QCOMPARE(error.errorDescription(), error.problems().join("; "));
}

// The decoder's paths count from zero, so controls.[2] is the third control.
void DeckStoreTest::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("description");

    QTest::newRow("missing title at the third control")
        << QByteArray(R"({"deck_name":"D","controls":[
               {"id":"a","title":"A","type":"button","action":{"type":"shell","target":"true"}},
               {"id":"b","title":"B","type":"button","action":{"type":"shell","target":"true"}},
               {"id":"c","type":"button","action":{"type":"shell","target":"true"}}]})")
        << "deck.json isn't valid: missing \"title\" at controls.[2]";
    QTest::newRow("wrong type in a nested action")
        << QByteArray(R"({"deck_name":"D","controls":[
               {"id":"a","title":"A","type":"button","action":{"type":"shell","target":7}}]})")
        << "deck.json isn't valid: expected a string at controls.[0].action.target";
    QTest::newRow("missing name") << QByteArray(R"({"controls":[]})")
                                  << "deck.json isn't valid: missing \"deck_name\"";
}

void DeckStoreTest::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    // Starting as invalidDeck makes the later invalidJSON check prove that parse set the kind.
    DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
    QVERIFY(!DeckStore::parse(bytes, &error));
    QCOMPARE(error.kind(), DeckStore::LoadError::Kind::invalidJSON);
    QCOMPARE(error.errorDescription(), description);
}

void DeckStoreTest::notJsonHasNoPlace()
{
    DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
    QVERIFY(!DeckStore::parse("this is not json", &error));
    QCOMPARE(error.kind(), DeckStore::LoadError::Kind::invalidJSON);
    // The decoder's own words, with no place in the deck added.
    QString decoderText;
    // The decoder is run again on the same text only to get its own wording for comparison.
    QVERIFY(!WireCodec::decoder().decodeJson("this is not json", &decoderText));
    QCOMPARE(error.errorDescription(), "deck.json isn't valid: " + decoderText);
}

// Rows trace how describe rewrites the decoder's "path: key: message" form: "controls[1]: action:
// type: expected a string" becomes the message, then " at ", then the path with dots,
// controls.[1].action.type. A colon inside a quoted value is not taken as a separator, and text
// with no path comes out unchanged.
void DeckStoreTest::describe_data()
{
    QTest::addColumn<QString>("decoderError");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing nested key") << "controls[2]: title: missing"
                                        << "missing \"title\" at controls.[2]";
    QTest::newRow("missing top-level key") << "deck_name: missing"
                                           << "missing \"deck_name\"";
    QTest::newRow("wrong type") << "controls[1]: action: type: expected a string"
                                << "expected a string at controls.[1].action.type";
    QTest::newRow("not JSON at all") << "illegal value"
                                     << "illegal value";
    QTest::newRow("message with a colon") << "controls[0]: type: \"x: y\" is not a known value"
                                          << "\"x: y\" is not a known value at controls.[0].type";
}

void DeckStoreTest::describe()
{
    QFETCH(QString, decoderError);
    QFETCH(QString, expected);
    QCOMPARE(DeckStore::describe(decoderError), expected);
}

// 300 controls with commands of over 4000 characters come to more than 1.2 million characters,
// beyond one message.
void DeckStoreTest::tooLargeForOneMessageIsAProblem()
{
    Deck big = shellDeck("Big", "true");
    const Control model = big.controls.front();
    // Enough controls with long commands to pass the host link's 1 MiB message limit.
    const QString longCommand(4000, 'x');
    for (int i = 0; i < 300; ++i) {
        Control control = model;
        control.id = QStringLiteral("c%1").arg(i);
        control.action->target = "echo " + longCommand;
        big.controls.push_back(control);
    }
    QVERIFY(DeckStore::deckMessageProblem(big).has_value());
    QVERIFY(!DeckStore::deckMessageProblem(Deck::sample()).has_value());

    const QByteArray bytes = *WireCodec::prettyEncoder(true).encode(big);
    DeckStore::LoadError error = DeckStore::LoadError::invalidJSON({});
    QVERIFY(!DeckStore::parse(bytes, &error));
    QCOMPARE(error.kind(), DeckStore::LoadError::Kind::invalidDeck);
    // parse adds the message-size problem to the problems of an invalid deck.
    QVERIFY(error.problems().contains(*DeckStore::deckMessageProblem(big)));

    QVERIFY(writeFile(defaultDeckPath(), bytes));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("deck.json is invalid .*bytes"));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    // At load the problem shown is the size problem alone, and the file is left on disk as it was.
    QCOMPARE(problem, *DeckStore::deckMessageProblem(big));
    QCOMPARE(readFile(defaultDeckPath()), bytes);
}

// A deck file far larger than any deck a device can be sent is turned away by its size, before
// it is read: at load the sample deck stands in, and a save from a device leaves it as it is.
void DeckStoreTest::fileLargerThanAnySentDeckIsNeverRead()
{
    // The size of a deck file that once held the program for a minute and a half.
    constexpr qint64 size = 232794560;
    // A sparse file has the full size but takes little disk space.
    QVERIFY(writeSparseFile(defaultDeckPath(), size));
    const QString expected =
        "deck.json is 232794560 bytes, larger than any deck a device can be sent (a deck file "
        "holds at most 16777216 bytes), so it was not read. Remove some actions or shorten "
        "their texts.";

    // The bytes read are counted from here, across both load and save.
    const qint64 readBefore = bytesReadByThisProcess();
    QTest::ignoreMessage(QtCriticalMsg,
                         qPrintable(expected + " Using the sample deck and leaving the file as "
                                               "it is."));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), Deck::sample());
    QCOMPARE(problem, expected);

    QString error;
    QVERIFY(!DeckStore::save(shellDeck("Theirs", "true"), "Phone", &error));
    QCOMPARE(error, expected);
    // Under 1 MiB read while the file is 232794560 bytes long shows the size was checked before
    // any reading.
    QVERIFY(bytesReadByThisProcess() - readBefore < 1024 * 1024);
    QCOMPARE(QFileInfo(defaultDeckPath()).size(), size);
    // A refused save makes no history copy.
    QVERIFY(historyNames().isEmpty());
}

// The size limit leaves room for any deck that fits in one message, as the store writes it: one
// of many small actions, whose indentation takes more than their text.
void DeckStoreTest::largestDeckThatCanBeSentIsRead()
{
    // Every field is filled, so each action adds as many bytes as one message can hold.
    Control control;
    control.title = "T";
    control.type = ControlType::toggle;
    control.icon = "i";
    control.onAction = shellAction("a", {.timeout = 1, .control = "c", .value = "v"});
    control.offAction = control.onAction;
    control.statusCheck = StatusCheck{StatusCheck::Kind::shellExitCode, "s", 1, "c"};
    Deck deck{"D", {}};
    const auto withControls = [&](qsizetype count) {
        deck.controls.clear();
        for (qsizetype i = 0; i < count; ++i) {
            // Five-digit ids ("00000", "00001", …) keep every control the same length, so each one
            // adds the same number of bytes.
            control.id = QString::number(i).rightJustified(5, u'0');
            deck.controls.push_back(control);
        }
        // The size of the whole encoded message; an encoding failure would give zero.
        return WireCodec::encode(Message(deck)).value_or(QByteArray()).size();
    };
    // As many such actions as one message holds: each takes the same bytes.
    const qsizetype one = withControls(1);
    const qsizetype each = withControls(2) - one;
    // Example: if one control gives 500 bytes and each extra one 300, a 1048576-byte limit gives 1
    // + 1048076 / 300 = 1 + 3493 = 3494 controls; integer division rounds down so the count never
    // overshoots.
    const qsizetype fits = 1 + (LinkParameters::maxMessageSize - one) / each;
    // The two checks pin the count exactly: one more control no longer fits in a message.
    QVERIFY(withControls(fits + 1) > LinkParameters::maxMessageSize);
    QVERIFY(withControls(fits) <= LinkParameters::maxMessageSize);
    QVERIFY(!DeckStore::deckMessageProblem(deck));
    const QByteArray bytes = *WireCodec::prettyEncoder(true).encode(deck);
    // The pretty file of the largest deck that can be sent must still be within the file size
    // limit, or load would turn away a deck that could be sent.
    QVERIFY2(bytes.size() <= DeckStore::largestFileBytes,
             qPrintable(QString::number(bytes.size())));

    QVERIFY(writeFile(defaultDeckPath(), bytes));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Loaded deck 'D' with \\d+ controls"));
    QString problem;
    QCOMPARE(DeckStore::load(m_sampleFile, &problem), deck);
    QVERIFY(problem.isEmpty());
}

void DeckStoreTest::deckFileUnderHomeKeepsHistoryInDataFolder()
{
    // The "~" is expanded against the temporary HOME set in initTestCase.
    qputenv("QUORVEL_DECK", "~/decks/mine.json");
    const QString path = QDir::homePath() + "/decks/mine.json";
    QCOMPARE(DeckStore::deckFileURL(), QUrl::fromLocalFile(path));
    QVERIFY(writeFile(path, "old bytes"));
    const auto bytes = DeckStore::save(shellDeck("Mine", "true"), "Phone");
    QVERIFY(bytes);
    QCOMPARE(readFile(path), *bytes);
    // The file at the default path is never made when QUORVEL_DECK names another file.
    QVERIFY(!QFile::exists(defaultDeckPath()));
    const QStringList copies = historyNames();
    QCOMPARE(copies.size(), 1);
    // The copy of the earlier bytes goes to the history folder in the data folder, not beside the
    // deck file.
    QCOMPARE(readFile(DeckStore::historyFolderPath() + "/" + copies.first()),
             QByteArray("old bytes"));
}

// With no earlier file there is nothing to copy, so the history stays empty.
void DeckStoreTest::saveWithoutFileMakesNoCopy()
{
    const Deck deck = shellDeck("Mine", "true");
    QString error;
    const auto bytes = DeckStore::save(deck, "Phone", &error);
    QVERIFY2(bytes, qPrintable(error));
    QCOMPARE(readFile(defaultDeckPath()), *bytes);
    // The written bytes parse back to the same deck.
    QCOMPARE(*DeckStore::parse(*bytes), deck);
    QVERIFY(historyNames().isEmpty());
}

void DeckStoreTest::saveNeverReplacesUnreadableFile_data()
{
    addUnreadableDeckRows();
}

// A deck.json that cannot be read is never replaced: the save fails with the read error and makes
// no copy.
void DeckStoreTest::saveNeverReplacesUnreadableFile()
{
    QFETCH(bool, folderInPlace);
    if (!folderInPlace && ::geteuid() == 0) {
        QSKIP("permissions do not stop root");
    }
    const QByteArray userDeck = *WireCodec::prettyEncoder(true).encode(shellDeck("Mine", "true"));
    QVERIFY(placeUnreadableDeck(folderInPlace, userDeck));
    QString error;
    QVERIFY(!DeckStore::save(shellDeck("Theirs", "true"), "Phone", &error));
    QVERIFY2(error.startsWith("can't read deck.json: "), qPrintable(error));
    QVERIFY(historyNames().isEmpty());
    verifyUnreadableDeckKept(folderInPlace, userDeck);
}

// The copy holds the earlier bytes as they were, even when they are not JSON.
void DeckStoreTest::saveCopiesPreviousBytesFirst()
{
    QVERIFY(writeFile(defaultDeckPath(), "hand edited\n"));
    QTest::ignoreMessage(QtInfoMsg, "Saved deck 'Mine' (1 controls) from Studio iPhone (2)");
    QVERIFY(DeckStore::save(shellDeck("Mine", "true"), "Studio iPhone (2)"));
    const QStringList copies = historyNames();
    QCOMPARE(copies.size(), 1);
    // The device name loses its spaces and punctuation in the copy's name: "Studio iPhone (2)"
    // becomes "StudioiPhone2".
    QVERIFY2(QRegularExpression("^deck-\\d{4}-\\d\\d-\\d\\dT\\d{6}-before-StudioiPhone2\\.json$")
                 .match(copies.first())
                 .hasMatch(),
             qPrintable(copies.first()));
    QCOMPARE(readFile(DeckStore::historyFolderPath() + "/" + copies.first()),
             QByteArray("hand edited\n"));
}

// 25 old copies stamped T000000 to T000024, plus the save's own copy, make 26; 20 are kept, so the
// six lowest names go and notes.txt is never touched because it is not a copy's name.
void DeckStoreTest::pruningKeepsTwentyGreatestNames()
{
    const QString folder = DeckStore::historyFolderPath();
    QStringList old;
    for (int i = 0; i < 25; ++i) {
        old.append(
            QStringLiteral("deck-2000-01-01T0000%1-before-x.json").arg(i, 2, 10, QChar('0')));
        QVERIFY(writeFile(folder + "/" + old.last(), "old"));
    }
    QVERIFY(writeFile(folder + "/notes.txt", "keep me"));
    QVERIFY(writeFile(defaultDeckPath(), "previous"));
    QVERIFY(DeckStore::save(shellDeck("Mine", "true"), "Phone"));

    const QStringList names = historyNames();
    // 20 copies plus notes.txt; this also pins historyCopiesKept at 20.
    QCOMPARE(names.size(), 21);
    QVERIFY(names.contains("notes.txt"));
    QStringList copies = names.filter(QRegularExpression("\\.json$"));
    QCOMPARE(copies.size(), DeckStore::historyCopiesKept);
    QVERIFY(copies.last().endsWith("-before-Phone.json"));
    // The new copy and the 19 greatest of the old ones.
    QCOMPARE(copies.mid(0, 19), old.mid(6));
}

// The rows spell out the naming rules: spaces and symbols are dropped, a dash and accented letters
// stay, emoji go, a name of only symbols leaves an empty part, and sixty plain letters are cut to
// forty.
void DeckStoreTest::historyCopyName_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("part");
    QTest::newRow("spaces and punctuation") << "Studio iPhone (2)"
                                            << "StudioiPhone2";
    QTest::newRow("only symbols") << "???"
                                  << "";
    QTest::newRow("sixty letters") << QString(60, 'a') << QString(40, 'a');
    QTest::newRow("dash kept, emoji dropped")
        << QString::fromUtf8("Mac-mini \xF0\x9F\x98\x80") << "Mac-mini";
    QTest::newRow("accented letters kept")
        << QString::fromUtf8("Jos\xC3\xA9's Mac") << QString::fromUtf8("Jos\xC3\xA9sMac");
    // Each letter carries ten marks (21 bytes): as many whole letters as fit in the bytes kept,
    // so that the name, a number and the temporary file's longer name still fit.
    const QString marked = u'e' + QString(10, QChar(0x0301));
    QTest::newRow("letters carrying many marks")
        << marked.repeated(40) << marked.repeated(DeckStore::historyDeviceBytes / 21);
}

// The name is deck-, the local date and time as YYYY-MM-DDTHHMMSS, -before-, the cleaned device
// name, then .json.
void DeckStoreTest::historyCopyName()
{
    QFETCH(QString, device);
    QFETCH(QString, part);
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 15, 30), Qt::LocalTime);
    QCOMPARE(DeckStore::historyCopyName(at, device),
             "deck-2026-12-09T091530-before-" + part + ".json");
}

// 25 copies stamped in the same second: the first takes the plain name, the next ones _2, _3 and
// so on up to _25.
void DeckStoreTest::copiesInOneSecondAreAllKeptInOrder()
{
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 15, 30), Qt::LocalTime);
    // The same folder object is passed to saveHistoryCopy and pruneHistory.
    const PrivateFolder history(DeckStore::historyFolderPath());
    // More copies in one second than are kept, so that pruning has to rank them.
    const int made = DeckStore::historyCopiesKept + 5;
    for (int i = 1; i <= made; ++i) {
        QString error;
        QVERIFY2(DeckStore::saveHistoryCopy(history, QByteArray::number(i), "Phone", &error, at),
                 qPrintable(error));
    }
    const QString folder = DeckStore::historyFolderPath() + "/";
    const QString base = "deck-2026-12-09T091530-before-Phone";
    QCOMPARE(readFile(folder + base + ".json"), QByteArray("1"));
    QCOMPARE(readFile(folder + base + "_2.json"), QByteArray("2"));
    QCOMPARE(readFile(folder + base + "_10.json"), QByteArray("10"));

    // The later copies rank as newer, "_10" after "_9" too: the newest ones stay.
    DeckStore::pruneHistory(history);
    QList<int> kept;
    for (const QString &name : historyNames()) {
        // Copies are identified by their contents, the save number, because their names do not
        // sort by number.
        kept.append(readFile(folder + name).toInt());
    }
    std::sort(kept.begin(), kept.end());
    QList<int> newest;
    // With 25 made and 20 kept, the copies numbered 6 to 25 must remain.
    for (int i = made - DeckStore::historyCopiesKept + 1; i <= made; ++i) {
        newest.append(i);
    }
    QCOMPARE(kept, newest);
}

// The next suffix is one more than the greatest existing one, counted as decimal text with no
// integer bound, and a longer number ranks higher ("10" over "9"). When the greatest number would
// give a name, or the next copy's temporary name, too long to make, the count goes on from the
// greatest number that still leaves room; in these rows that is 7, so 8 comes next.
void DeckStoreTest::aCopyAfterAnyNumberGetsANameOfItsOwn_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("next");
    QTest::newRow("the highest int") << QStringList{"2147483647"} << "2147483648";
    QTest::newRow("the highest unsigned int") << QStringList{"4294967295"} << "4294967296";
    QTest::newRow("the highest 64-bit int")
        << QStringList{"9223372036854775807"} << "9223372036854775808";
    QTest::newRow("beyond any int")
        << QStringList{"99999999999999999999"} << "100000000000000000000";
    QTest::newRow("longer ranks higher")
        << QStringList{"10", "9", "2147483647", "999999999"} << "2147483648";
    // The highest number a name of this stem can hold: the one after it would make a name longer
    // than a file system takes, so the count goes on from the highest number that leaves room.
    QTest::newRow("a number that leaves no room after it")
        << QStringList{"7", QString(214, u'9')} << "8";
    // The name after it fits, but not its temporary file's, which is longer.
    QTest::newRow("a number that leaves no room for the next copy's temporary file")
        << QStringList{"7", QString(200, u'9')} << "8";
}

// The copies already there keep their names and bytes; only the new one is added.
void DeckStoreTest::aCopyAfterAnyNumberGetsANameOfItsOwn()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, next);
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 15, 30), Qt::LocalTime);
    const QString folder = DeckStore::historyFolderPath() + "/";
    const QString base = "deck-2026-12-09T091530-before-Phone";
    QVERIFY(QDir().mkpath(folder));
    for (const QString &number : numbers)
        QVERIFY(writeFile(folder + base + "_" + number + ".json", number.toUtf8()));
    const PrivateFolder history(DeckStore::historyFolderPath());
    QString error;
    const std::optional<QString> made =
        DeckStore::saveHistoryCopy(history, "new", "Phone", &error, at);
    QVERIFY2(made, qPrintable(error));
    QCOMPARE(*made, base + "_" + next + ".json");
    QCOMPARE(readFile(folder + *made), QByteArray("new"));
    for (const QString &number : numbers)
        QCOMPARE(readFile(folder + base + "_" + number + ".json"), number.toUtf8());
}

// Each row is the clock of a run of saves, one per entry; the test needs the newest 20 earlier
// decks kept whatever the stamps in their names say.
void DeckStoreTest::historyKeepsTheNewestEarlierDecks_data()
{
    QTest::addColumn<QList<QDateTime>>("clock");
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone newYork("America/New_York");
    QVERIFY(berlin.isValid() && tokyo.isValid() && newYork.isValid());

    // A device's burst: once pruning has begun, every copy of that second must still rank above
    // the ones before it.
    QTest::newRow("60 saves in one second") << clockSteps(utc(12, 9, 8, 15), 60, 16, berlin);
    // 70 saves 25 ms apart are 40 per second and span 1.75 seconds, so numbered groups fall in two
    // stamps.
    QTest::newRow("70 saves, 40 a second") << clockSteps(utc(12, 9, 8, 15), 70, 25, berlin);
    // Tokyo's local time is 14 hours ahead of New York's: after the move every stamp is earlier.
    QTest::newRow("time zone moved west") << clockSteps(utc(12, 9, 8, 15), 22, 1000, tokyo) +
                                                 clockSteps(utc(12, 9, 8, 16), 3, 1000, newYork);
    // 1:00 to 1:57 daylight time, then 1:00 to 1:04 standard time: the same hour again.
    QTest::newRow("autumn clock change") << clockSteps(utc(11, 1, 5, 0), 20, 3 * 60'000, newYork) +
                                                clockSteps(utc(11, 1, 6, 0), 5, 60'000, newYork);
    // The last three saves are a full day earlier as instants too, not just in local time.
    QTest::newRow("clock set back a day") << clockSteps(utc(12, 9, 8, 15), 22, 1000, berlin) +
                                                 clockSteps(utc(12, 8, 8, 15), 3, 1000, berlin);
}

// Each save copies the deck before it, so after N saves the history should hold the last 20 of
// "Start" and the first N - 1 saved decks.
void DeckStoreTest::historyKeepsTheNewestEarlierDecks()
{
    QFETCH(QList<QDateTime>, clock);
    QVERIFY(writeFile(defaultDeckPath(),
                      *WireCodec::prettyEncoder(true).encode(shellDeck("Start", "true"))));
    // Each save copies the deck the one before it wrote.
    QStringList earlier = {"Start"};
    for (int i = 0; i < clock.size(); ++i) {
        const QString name = QStringLiteral("Deck %1").arg(i, 4, 10, QChar('0'));
        QString error;
        QVERIFY2(DeckStore::save(shellDeck(name, "true"), "Phone", &error, clock[i]),
                 qPrintable(error));
        earlier.append(name);
    }
    // The last deck saved is in deck.json, not in the history. Example: 25 saves leave Start and
    // Deck 0000 to Deck 0023, and the last 20 are Deck 0004 to Deck 0023.
    earlier.removeLast();
    QStringList newest = earlier.mid(earlier.size() - DeckStore::historyCopiesKept);
    newest.sort();
    QCOMPARE(decksInHistory(), newest);
}

// Planted copy i has name stamp T1000(25 - i) but modification time 8:i UTC, so by name "Older 00"
// looks newest while by time "Older 24" is.
void DeckStoreTest::copiesOfAnOlderVersionRankByWhenWritten()
{
    // An older version set no time of its own: its copies have the time they were written, and
    // their names were stamped an hour ahead of this clock (the zone moved since), in the
    // opposite order.
    const QString folder = DeckStore::historyFolderPath() + "/";
    const int planted = 25;
    for (int i = 0; i < planted; ++i) {
        const QString name = QStringLiteral("deck-2026-12-09T1000%1-before-Phone.json")
                                 .arg(planted - i, 2, 10, QChar('0'));
        QVERIFY(writeFile(folder + name,
                          QStringLiteral("Older %1").arg(i, 2, 10, QChar('0')).toUtf8()));
        QFile file(folder + name);
        // setFileTime works on an open file, so each one is opened again after writing.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(utc(12, 9, 8, i), QFileDevice::FileModificationTime));
    }
    QVERIFY(writeFile(defaultDeckPath(),
                      *WireCodec::prettyEncoder(true).encode(shellDeck("Start", "true"))));
    // 9:30 Berlin is 8:30 UTC, later than every planted copy's time but earlier than their 10:00
    // name stamps.
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 30), QTimeZone("Europe/Berlin"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(DeckStore::save(shellDeck(QStringLiteral("Deck %1").arg(i), "true"), "Phone",
                                nullptr, at.addSecs(i)));
    }
    // Three saves copy "Start", "Deck 0" and "Deck 1"; with 28 copies and 20 kept, the 17 planted
    // ones with the latest times stay, "Older 08" to "Older 24".
    QStringList newest = {"Deck 0", "Deck 1", "Start"};
    for (int i = planted - DeckStore::historyCopiesKept + 3; i < planted; ++i) {
        newest.append(QStringLiteral("Older %1").arg(i, 2, 10, QChar('0')));
    }
    newest.sort();
    QCOMPARE(decksInHistory(), newest);
}

void DeckStoreTest::copiesDatedBeyondTheCountRankByTheirDate_data()
{
    QTest::addColumn<QDateTime>("dated");
    QTest::addColumn<bool>("kept");
    // Past 2262 and before 1678, the time in nanoseconds no longer fits in 64 bits.
    QTest::newRow("dated 2300, the newest")
        << QDateTime(QDate(2300, 1, 1), QTime(0, 0), QTimeZone::utc()) << true;
    QTest::newRow("dated 1600, the oldest")
        << QDateTime(QDate(1600, 1, 1), QTime(0, 0), QTimeZone::utc()) << false;
}

// Twenty copies timed 8:00 to 8:19 UTC, one planted copy with an extreme time, then two saves:
// three of the 23 go.
void DeckStoreTest::copiesDatedBeyondTheCountRankByTheirDate()
{
    QFETCH(QDateTime, dated);
    QFETCH(bool, kept);
    const QString folder = DeckStore::historyFolderPath() + "/";
    QStringList older;
    for (int i = 0; i < DeckStore::historyCopiesKept; ++i) {
        const QString name = QStringLiteral("deck-2026-12-09T08%1").arg(i, 2, 10, QChar('0')) +
                             QStringLiteral("00-before-Phone.json");
        older.append(QStringLiteral("Copy %1").arg(i, 2, 10, QChar('0')));
        QVERIFY(writeFile(folder + name, older.last().toUtf8()));
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(utc(12, 9, 8, i), QFileDevice::FileModificationTime));
    }
    const QString planted = folder + "deck-2026-12-09T000000-before-Planted.json";
    QVERIFY(writeFile(planted, "Planted"));
    // Sets only the modification time; UTIME_OMIT leaves the access time as it was.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(dated.toSecsSinceEpoch()), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(planted).constData(), times, 0) == 0);
    QVERIFY(writeFile(defaultDeckPath(),
                      *WireCodec::prettyEncoder(true).encode(shellDeck("Start", "true"))));

    const QDateTime at(QDate(2026, 12, 9), QTime(9, 30), QTimeZone("Europe/Berlin"));
    for (int i = 0; i < 2; ++i) {
        QString error;
        QVERIFY2(DeckStore::save(shellDeck(QStringLiteral("Deck %1").arg(i), "true"), "Phone",
                                 &error, at.addSecs(i)),
                 qPrintable(error));
    }
    // Two copies made, so three of the 23 go: the ones dated earliest.
    QStringList newest = older.mid(kept ? 3 : 2) + QStringList{"Start", "Deck 0"};
    // Dated 2300 the planted copy ranks newest and stays, so "Copy 00" to "Copy 02" go; dated 1600
    // it goes together with "Copy 00" and "Copy 01".
    if (kept) {
        newest.append("Planted");
    }
    newest.sort();
    QCOMPARE(decksInHistory(), newest);
}

QUORVEL_GUILESS_TEST_MAIN(DeckStoreTest)
#include "DeckStoreTest.moc"
