/*
 * Tests WireCodec's writers and reader and the wire date helpers. Dates are read and written only
 * as whole UTC seconds in one strict text form. The compact and pretty encoders must match
 * QJsonDocument's text with "/" escaped (built by qtText), sort keys, and refuse non-finite
 * numbers with a path to the bad value. A deck written control by control must equal the text of
 * its whole tree, and every kind of character must survive a round trip.
 */
#include "QuorvelCore/Model/WireCodec.h"
#include "EveryCharacter.h"
#include "ModelBuilders.h"
#include "QuorvelCore/Model/WireDate.h"
#include "TestEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// Builds a one-button deck whose script action target holds the given text, so a test can put any
// string where the encoder writes a deck value.
Deck deckWithTarget(const QString &target)
{
    return Deck{QStringLiteral("D"),
                {Control{QStringLiteral("say"), QStringLiteral("Say"), ControlType::button,
                         std::nullopt, actionOf(Action::Kind::script, target), std::nullopt,
                         std::nullopt, std::nullopt}}};
}

// What the codec wrote when it left the text to QJsonDocument: Qt's own text with every "/"
// escaped.
QByteArray qtText(const QJsonValue &json, QJsonDocument::JsonFormat format)
{
    // QJsonDocument holds only an object or an array, so the constructor is chosen by the value's
    // kind; callers pass nothing else.
    QByteArray bytes = json.isObject() ? QJsonDocument(json.toObject()).toJson(format)
                                       : QJsonDocument(json.toArray()).toJson(format);
    bytes.replace("/", "\\/");
    return bytes;
}

// Wraps inner in [1, …] at even levels and {"k": …} at odd ones. Depth 2 gives {"k":[1,inner]},
// and depth 6 puts the value at path .k[1].k[1].k[1].
QJsonValue nested(const QJsonValue &inner, int depth)
{
    QJsonValue json = inner;
    for (int level = 0; level < depth; ++level) {
        json = level % 2 == 0 ? QJsonValue(QJsonArray{1, json})
                              : QJsonValue(QJsonObject{{QStringLiteral("k"), json}});
    }
    return json;
}

} // namespace

class WireCodecTest : public QObject {
    Q_OBJECT

private slots:
    void sharesTheServiceType() { QCOMPARE(Quorvel::serviceType, QStringLiteral("_quorvel._tcp")); }

    // Only "YYYY-MM-DDTHH:MM:SSZ" with ASCII digits, upper-case T and Z, two-digit fields and a
    // real calendar day is read. A fraction, an offset, a missing zone, surrounding blanks, hour
    // 24, month 13 and February 29 of a common year are all refused.
    void readsOnlyTheWireDateForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("wire form") << "2026-12-09T08:02:50Z" << true;
        QTest::newRow("leap day") << "2028-02-29T23:59:59Z" << true;
        QTest::newRow("not a leap day") << "2026-02-29T00:00:00Z" << false;
        QTest::newRow("fraction") << "2026-12-09T08:02:50.000Z" << false;
        QTest::newRow("offset") << "2026-12-09T08:02:50+00:00" << false;
        QTest::newRow("no zone") << "2026-12-09T08:02:50" << false;
        QTest::newRow("lower-case z") << "2026-12-09T08:02:50z" << false;
        QTest::newRow("lower-case t") << "2026-12-09t08:02:50Z" << false;
        QTest::newRow("space for T") << "2026-12-09 08:02:50Z" << false;
        QTest::newRow("short month") << "2026-1-09T08:02:50Z" << false;
        QTest::newRow("hour 24") << "2026-12-09T24:00:00Z" << false;
        QTest::newRow("month 13") << "2026-13-09T08:02:50Z" << false;
        QTest::newRow("trailing line feed") << "2026-12-09T08:02:50Z\n" << false;
        QTest::newRow("leading space") << " 2026-12-09T08:02:50Z" << false;
        QTest::newRow("Arabic-Indic digits")
            << QStringLiteral("\u0662\u0660\u0662\u0666-12-09T08:02:50Z") << false;
        QTest::newRow("empty") << "" << false;
    }

    void readsOnlyTheWireDateForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // A valid date comes back in UTC and formats to the very same text, so reading and writing
        // are exact inverses on this form.
        const std::optional<QDateTime> date = parseWireDate(text);
        QCOMPARE(date.has_value(), valid);
        if (date) {
            QCOMPARE(date->timeSpec(), Qt::UTC);
            QCOMPARE(formatWireDate(*date), std::optional(text));
        }
    }

    void writesWholeSecondsInUtc_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // Writing converts to UTC and cuts to the earlier whole second: 10:02:50.999 at +02:00
        // becomes 08:02:50Z. Before the epoch, -500 ms goes down to 23:59:59, not up to midnight.
        QTest::newRow("offset with a fraction")
            << QDateTime(QDate(2026, 12, 9), QTime(10, 2, 50, 999), Qt::OffsetFromUTC, 2 * 3600)
            << "2026-12-09T08:02:50Z";
        // Half a second before 1970 lies in the last second of 1969.
        QTest::newRow("fraction before 1970")
            << QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC) << "1969-12-31T23:59:59Z";
        QTest::newRow("whole second before 1970")
            << QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC) << "1969-12-31T23:59:59Z";
    }

    void writesWholeSecondsInUtc()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(formatWireDate(date), std::optional(text));
        // wholeSeconds() must give the same instant that parsing the written text gives.
        QCOMPARE(wholeSeconds(date), *parseWireDate(text));
    }

    void writesNoTextForAnInvalidDate() { QVERIFY(!formatWireDate(QDateTime())); }

    // The pretty writer puts a space after each colon. Every "/" in a value must come out as "\/",
    // so no string starts with a raw slash, and the decoder still reads the original text back.
    void escapesSlashes()
    {
        const Deck deck = deckWithTarget(QStringLiteral("/usr/bin/say"));
        const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(deck);
        QVERIFY(bytes);
        QVERIFY(bytes->contains(R"("target": "\/usr\/bin\/say")"));
        QVERIFY(!bytes->contains("\"/"));
        QCOMPARE(WireCodec::decoder().decode<Deck>(*bytes), std::optional(deck));
        const QByteArray message = *WireCodec::encode(Message(deck));
        QVERIFY(message.contains(R"(\/usr\/bin\/say)"));
    }

    // Pretty output is the same on every call for the same deck, spans many lines and sorts keys
    // by code unit ("controls" before "deck_name", "icon" before "id" before "on_action"). Compact
    // output has no line break.
    void writesSortedIndentedFiles()
    {
        const Deck deck = Deck::sample();
        const QByteArray first = *WireCodec::prettyEncoder(true).encode(deck);
        QCOMPARE(*WireCodec::prettyEncoder(true).encode(Deck::sample()), first);
        QVERIFY(first.count('\n') > 10);
        QVERIFY(first.indexOf("\"controls\"") < first.indexOf("\"deck_name\""));
        QVERIFY(first.indexOf("\"icon\"") < first.indexOf("\"id\""));
        QVERIFY(first.indexOf("\"id\"") < first.indexOf("\"on_action\""));
        const QByteArray compact = *WireCodec::prettyEncoder(false).encode(deck);
        QVERIFY(!compact.contains('\n'));
        QVERIFY(WireCodec::prettyEncoder(true).isPretty());
    }

    void refusesNonFiniteNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }

    // A non-finite interval makes encoding fail with an error that names the member's path. The
    // same deck is refused inside update_deck, and a non-finite timeout on control 0's off action
    // is refused inside a deck message; the sample must have those optionals set.
    void refusesNonFiniteNumbers()
    {
        QFETCH(double, number);
        Deck deck = Deck::sample();
        deck.controls[2].statusCheck->interval = number;
        QString error;
        QVERIFY(!WireCodec::prettyEncoder(true).encode(deck, &error));
        QVERIFY2(error.contains(QStringLiteral("controls[2].status_check.interval")),
                 qPrintable(error));
        QVERIFY(!WireCodec::encode(Message(Message::UpdateDeck{QStringLiteral("R"), deck})));
        deck = Deck::sample();
        deck.controls[0].offAction->timeout = number;
        QVERIFY(!WireCodec::encode(Message(deck)));
    }

    // A default ControlState carries no valid checked_at, which has no wire text, so the whole
    // message is refused.
    void refusesStatesWithoutADate()
    {
        const Message message(Message::StateUpdate{{ControlState{}}});
        QVERIFY(!WireCodec::encode(message));
    }

    // The compact writer escapes and encodes strings itself, eight units at a time where they
    // are plain ASCII: special characters anywhere in or across such a block must come out as
    // QJsonDocument writes them.
    void writesStringsAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("only a slash") << QStringLiteral("/");
        // 36 characters: four 8-unit blocks and a tail of 4. Offsets 7, 8, 9 and 15, 16, 17
        // straddle the first two block boundaries, 0 and 1 start the text, and 35 and the appended
        // "last" rows end it.
        const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (const QChar special :
             {QChar(u'/'),   QChar(u'"'),   QChar(u'\\'),  QChar(u'\n'),  QChar(u'\b'),
              QChar(u'\f'),  QChar(u'\r'),  QChar(u'\t'),  QChar(0x01),   QChar(0x1f),
              QChar(0x7f),   QChar(0xe9),   QChar(0x7ff),  QChar(0x800),  QChar(0xfffd),
              QChar(0xffff), QChar(0xd800), QChar(0xdbff), QChar(0xdc00), QChar(0xdfff)}) {
            for (const qsizetype at : {0, 1, 7, 8, 9, 15, 16, 17, 35}) {
                QString text = plain;
                text[at] = special;
                // Row names give the code point in hex and the offset, for example "U+002F at 7".
                QTest::addRow("U+%04X at %lld", special.unicode(), static_cast<long long>(at))
                    << text;
            }
            QTest::addRow("U+%04X last", special.unicode()) << plain + special;
        }
        // Surrogate cases: a valid pair inside plain text, a pair starting at index 7 so it spans
        // a block boundary, a lone high surrogate before a pair, and a low surrogate before a high
        // one.
        QTest::newRow("a pair") << QString(plain + QChar(0xd83d) + QChar(0xde00) + plain);
        QTest::newRow("a pair across a block")
            << QString(plain.left(7) + QChar(0xd83d) + QChar(0xde00) + plain);
        QTest::newRow("a high surrogate before a high one")
            << QString(QString(QChar(0xd83d)) + QChar(0xd83d) + QChar(0xde00));
        QTest::newRow("a low surrogate first") << QString(QString(QChar(0xde00)) + QChar(0xd83d));
        QTest::newRow("every slash") << QString(40, u'/');
        QTest::newRow("non-ASCII text") << QStringLiteral("gr\u00fc\u00dfe \u65e5\u672c/\u8a9e");
    }

    void writesStringsAsQtDoes()
    {
        QFETCH(QString, text);
        // The text is used both as a key and as values, so keys and strings both go through the
        // string writer.
        const QJsonObject object{{text, text}, {QStringLiteral("list"), QJsonArray{text, text}}};
        const std::optional<QByteArray> compact =
            WireCodec::prettyEncoder(false).encodeJson(object);
        // Compact output must equal Qt's compact text with slashes escaped and decode back to the
        // same object; pretty output must likewise equal Qt's indented text.
        QCOMPARE(compact, std::optional(qtText(object, QJsonDocument::Compact)));
        QVERIFY(!compact->contains("\"/"));
        QCOMPARE(WireCodec::decoder().decodeJson(*compact), std::optional(QJsonValue(object)));
        QCOMPARE(WireCodec::prettyEncoder(true).encodeJson(object),
                 std::optional(qtText(object, QJsonDocument::Indented)));
    }

    void writesEscapesExactly()
    {
        const QJsonArray array{QStringLiteral("a/b"), QString(QChar(0xd800)),
                               QStringLiteral("\u0001\"")};
        QCOMPARE(*WireCodec::prettyEncoder(false).encodeJson(array),
                 QByteArray("[\"a\\/b\",\"\\ud800\",\"\\u0001\\\"\"]"));
    }

    void writesNumbersAsQtDoes()
    {
        // Covers integer extremes, 2^60 both as an integer and as a double, negative zero, the
        // smallest subnormal, the largest double, exponent forms, booleans, null and empty
        // containers. The compact writer must print each exactly as Qt does.
        const QJsonArray array{0,
                               -1,
                               qint64(1) << 60,
                               std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min(),
                               0.1,
                               -0.0,
                               1.5,
                               3.0,
                               double(qint64(1) << 60),
                               1e21,
                               1e-7,
                               5e-324,
                               std::numeric_limits<double>::max(),
                               true,
                               false,
                               QJsonValue(),
                               QJsonArray{},
                               QJsonObject{}};
        QCOMPARE(WireCodec::prettyEncoder(false).encodeJson(array),
                 std::optional(qtText(array, QJsonDocument::Compact)));
        QCOMPARE(WireCodec::prettyEncoder(false).encodeJson(QJsonObject{}),
                 std::optional(QByteArray("{}")));
    }

    // The compact writer finds a non-finite number while it writes; it must still find one at
    // any depth and say where it is.
    void refusesNonFiniteNumbersDeepInside()
    {
        // Both writers must report the full path. For depth 6 it is z, then .k[1] three times from
        // the wrapping, then [1].n inside the innermost array, giving "z.k[1].k[1].k[1][1].n". The
        // "a" member with "/" is written before "z", so the failure comes after output has
        // started.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const bool pretty : {false, true}) {
            const QJsonObject object{
                {QStringLiteral("a"), QStringLiteral("/")},
                {QStringLiteral("z"),
                 nested(QJsonArray{1, QJsonObject{{QStringLiteral("n"), nan}}}, 6)}};
            QString error;
            QVERIFY(!WireCodec::prettyEncoder(pretty).encodeJson(object, &error));
            QCOMPARE(error, QStringLiteral("z.k[1].k[1].k[1][1].n: a number that is not finite "
                                           "cannot be encoded"));
            QVERIFY(!WireCodec::prettyEncoder(pretty).encodeJson(
                QJsonArray{1, std::numeric_limits<double>::infinity()}, &error));
            // A top-level array reports its bad element by index alone, with no leading member
            // name.
            QCOMPARE(error, QStringLiteral("[1]: a number that is not finite cannot be encoded"));
        }
        Deck deck = Deck::sample();
        deck.controls[2].statusCheck->interval = nan;
        QString error;
        QVERIFY(
            !WireCodec::encode(Message(Message::UpdateDeck{QStringLiteral("R"), deck}), &error));
        // Inside update_deck the deck's path is prefixed with "deck.".
        QVERIFY2(error.startsWith(QStringLiteral("deck.controls[2].status_check.interval: ")),
                 qPrintable(error));
    }

    // Members given one by one make the object those inserts would make.
    void writesMembersAsTheirObject()
    {
        // CompactObject must behave like QJsonObject on insert. A repeated key keeps the last
        // value (alpha ends as 2), an Undefined value removes the key (gone), null is kept, and
        // text() equals Qt's sorted compact text.
        WireCodec::CompactObject members;
        QJsonObject object;
        const auto both = [&](const QString &key, const auto &value) {
            members.insert(key, value);
            object.insert(key, value);
        };
        both(QStringLiteral("zeta"), QStringLiteral("a/b"));
        both(QStringLiteral("alpha"), true);
        both(QStringLiteral("mid"), qint64(7));
        both(QStringLiteral("list"), QJsonValue(QJsonArray{1.5, QStringLiteral("/")}));
        both(QStringLiteral("alpha"), qint64(2));
        both(QStringLiteral("gone"), QJsonValue(QJsonObject{}));
        both(QStringLiteral("gone"), QJsonValue(QJsonValue::Undefined));
        both(QStringLiteral("\u00e9"), QJsonValue());
        QCOMPARE(members.text(), std::optional(qtText(object, QJsonDocument::Compact)));
        members.insert(QStringLiteral("bad"), QJsonValue(std::numeric_limits<double>::infinity()));
        // Once a non-finite number is inserted, text() gives nothing at all, not partial text.
        QVERIFY(!members.text());
    }

    void writesADeckOneControlAtATime_data()
    {
        QTest::addColumn<Deck>("deck");
        QTest::newRow("no controls") << Deck{QStringLiteral("Empty"), {}};
        QTest::newRow("the sample, every kind of control") << Deck::sample();
        QTest::newRow("slashes, quotes and every character")
            << deckWithTarget(QStringLiteral("/usr/bin/say \"\\\n\u00e9\u200f") +
                              EveryCharacter::texts().join(QString()));
        Deck many = Deck::sample();
        // Appends whole copies of the sample until there are at least 500 controls, so the count
        // can pass 500. Each copy's ids get the copy number appended so no two ids repeat.
        for (int copy = 0; many.controls.size() < 500; ++copy) {
            for (Control control : Deck::sample().controls) {
                control.id += QString::number(copy);
                many.controls.push_back(control);
            }
        }
        QTest::newRow("hundreds of controls") << many;
    }

    // A deck written without a tree of the whole (the file kept of a host's deck, and decks on
    // the link) is the same text as its tree's, alone and inside either message that holds one.
    void writesADeckOneControlAtATime()
    {
        QFETCH(Deck, deck);
        // A deck alone, inside a deck message and inside update_deck must match the tree's text.
        // "R/1" puts a slash in the request id to check escaping outside the deck.
        QCOMPARE(WireCodec::encode(deck),
                 std::optional(qtText(QJsonValue(deck.toJson()), QJsonDocument::Compact)));
        for (const Message &message :
             {Message(deck), Message(Message::UpdateDeck{QStringLiteral("R/1"), deck})}) {
            QCOMPARE(WireCodec::encode(message),
                     std::optional(qtText(QJsonValue(message.toJson()), QJsonDocument::Compact)));
        }
        // Appending a control with an infinite interval must fail and name the last index, so the
        // path stays right however many controls come before it.
        deck.controls.push_back(Deck::sample().controls.at(2));
        deck.controls.back().statusCheck->interval = std::numeric_limits<double>::infinity();
        QString error;
        QVERIFY(!WireCodec::encode(deck, &error));
        QVERIFY2(error.startsWith(QStringLiteral("controls[%1].status_check.interval: ")
                                      .arg(deck.controls.size() - 1)),
                 qPrintable(error));
    }

    // A deck whose name, title and command start with a raw U+FEFF, as Qt and other editors
    // write it, keeps all three through the file's reader and writer: a save of an action nobody
    // edited changes nothing, and what runs is what was written.
    void keepsAMarkAtTheStartOfADecksTexts()
    {
        // The UTF-8 bytes of U+FEFF, placed at the start of three string values in the file.
        const QByteArray mark = "\xEF\xBB\xBF";
        const QByteArray file = "{\"deck_name\":\"" + mark +
                                "D\",\"controls\":[{\"id\":\"a\","
                                "\"title\":\"" +
                                mark +
                                "App \xC3\xA9\",\"type\":\"button\","
                                "\"action\":{\"type\":\"shell\",\"target\":\"" +
                                mark + "ls\"}}]}";
        // The decoder keeps each leading U+FEFF as part of the string rather than stripping it,
        // and both writers and the message path write it back unchanged.
        const std::optional<Deck> deck = WireCodec::decoder().decode<Deck>(file);
        QVERIFY(deck);
        const QString markText(QChar(0xFEFF));
        QCOMPARE(deck->deckName, markText + u'D');
        QCOMPARE(deck->controls.at(0).title, markText + QStringLiteral("App \u00e9"));
        QCOMPARE(deck->controls.at(0).action->target, markText + QStringLiteral("ls"));
        for (const bool pretty : {true, false}) {
            const std::optional<QByteArray> written =
                WireCodec::prettyEncoder(pretty).encode(*deck);
            QVERIFY(written);
            QCOMPARE(WireCodec::decoder().decode<Deck>(*written), deck);
        }
        QCOMPARE(WireCodec::decode(*WireCodec::encode(Message(*deck))),
                 std::optional(Message(*deck)));
    }

    // Texts of every class of code point through the compact and the pretty writer and back.
    void keepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        const QList<QString> texts = EveryCharacter::texts();
        // One row per text from EveryCharacter.
        for (qsizetype i = 0; i < texts.size(); ++i)
            QTest::addRow("text %lld", static_cast<long long>(i)) << texts.at(i);
    }

    void keepsEveryCharacter()
    {
        QFETCH(QString, text);
        const QJsonObject object{{text, text}, {QStringLiteral("list"), QJsonArray{text, text}}};
        for (const bool pretty : {true, false}) {
            const std::optional<QByteArray> written =
                WireCodec::prettyEncoder(pretty).encodeJson(object);
            QVERIFY(written);
            QCOMPARE(WireCodec::decoder().decodeJson(*written), std::optional(QJsonValue(object)));
        }
        // The same text as a script target must also survive a full message encode and decode.
        const Deck deck = deckWithTarget(text);
        QCOMPARE(WireCodec::decode(*WireCodec::encode(Message(deck))),
                 std::optional(Message(deck)));
    }

    void decodesArraysAndObjects()
    {
        // decodeJson accepts an array or an object and refuses trailing text with an error, as
        // well as empty input.
        QVERIFY(WireCodec::decoder().decodeJson("[1,2]")->isArray());
        QVERIFY(WireCodec::decoder().decodeJson(R"({"a":"\/"})")->isObject());
        QString error;
        QVERIFY(!WireCodec::decoder().decodeJson("{} trailing", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!WireCodec::decoder().decodeJson(""));
        // encodeJson refuses a bare scalar, since only an object or array can be written.
        QVERIFY(!WireCodec::prettyEncoder(true).encodeJson(QJsonValue(5)));
        QCOMPARE(*WireCodec::prettyEncoder(false).encodeJson(QJsonArray{QStringLiteral("a/b")}),
                 QByteArray(R"(["a\/b"])"));
    }
};

QUORVEL_GUILESS_TEST_MAIN(WireCodecTest)
#include "WireCodecTest.moc"
