/*
 * Checks the line codec of Message. Decode turns one received JSON line into either a Message or a
 * DecodeError with a fixed description. EncodeLine writes a Message as one JSON line with sorted
 * keys and a trailing line feed. Data-driven slots pair each input with its expected result. The
 * other slots check clipping of long texts, the three states of an update's text, and that every
 * message kind and every text from EveryCharacter survives an encode followed by a decode.
 */
#include "Knobwire/Message.h"
#include "EveryCharacter.h"
#include "Knobwire/Clip.h"
#include "Knobwire/Limits.h"
#include "TestEntry.h"

#include <QTest>

#include <limits>

using namespace Knobwire;
using namespace Qt::StringLiterals;

namespace {

// Decodes a line that a case expects to be valid. On a DecodeError it logs the description and
// returns an unknown message of type "decode error". No expected message here has that type, so
// QCOMPARE reports a mismatch, and std::get never meets the wrong alternative.
Message decoded(const QByteArray &line)
{
    Message::Decoded result = Message::decode(line);
    if (const auto *error = std::get_if<Message::DecodeError>(&result)) {
        qWarning() << "unexpected decode error" << error->description;
        return Message::unknown(u"decode error"_s);
    }
    return std::get<Message>(result);
}

} // namespace

class MessageTest : public QObject {
    Q_OBJECT

private slots:
    void rejectsLine_data();
    void rejectsLine();
    void decodesLine_data();
    void decodesLine();
    void decodesHelloFully();
    void decodesUpdateTextStates();
    void clipsReceivedTexts();
    void encodesLine_data();
    void encodesLine();
    void roundTripsEveryCase();
    void keepsEveryCharacterClipKeeps_data();
    void keepsEveryCharacterClipKeeps();
};

// Each row is a line that decode must reject, with the exact description it must give. Every line
// that is not a JSON object with a text type shares one description. Once the type is known, the
// description names the type and the member it lacks. An app made only of spaces or control
// characters counts as missing, since nothing is left once those are removed and the rest is
// trimmed.
void MessageTest::rejectsLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("description");

    const QString typeError = u"Each line must be a JSON object with a \"type\""_s;
    QTest::newRow("array") << "[1,2]"_ba << typeError;
    QTest::newRow("bare number") << "5"_ba << typeError;
    QTest::newRow("type is a number") << R"({"type":5})"_ba << typeError;
    QTest::newRow("no type") << R"({"id":"a"})"_ba << typeError;
    QTest::newRow("not JSON") << "hello"_ba << typeError;
    QTest::newRow("empty") << ""_ba << typeError;
    QTest::newRow("invalid UTF-8")
        << "{\"type\":\"error\",\"message\":\"\xff\xfe\"}"_ba << typeError;
    QTest::newRow("cut short") << R"({"type":"hello","app":"a")"_ba << typeError;
    QTest::newRow("hello app spaces only") << R"({"type":"hello","app":" \u2028\u00a0 "})"_ba
                                           << u"hello needs \"app\": your bundle identifier"_s;
    QTest::newRow("hello app not a text")
        << R"({"type":"hello","app":1})"_ba << u"hello needs \"app\": your bundle identifier"_s;
    QTest::newRow("hello app a space between control characters")
        << R"({"type":"hello","app":"\u000f \u0000"})"_ba
        << u"hello needs \"app\": your bundle identifier"_s;
    // Raw control bytes and NULs inside the app's text, as a fuzzer sent them.
    QTest::newRow("raw control characters in a text")
        << QByteArray::fromBase64(
               "eyJ0eXBlIjoiaGVsbG8iLCJhcHAiOiIPDyAAAAAiLCJ2MBAwY29sIjozLCJrZXkiOiJlZiJ9")
        << typeError;
    // A raw tab inside a JSON string is invalid JSON, so it fails like any unparsable line. A raw
    // tab between members is accepted in decodesLine_data.
    QTest::newRow("raw tab in a text") << "{\"type\":\"press\",\"id\":\"a\tb\"}"_ba << typeError;
    QTest::newRow("controls not an array")
        << R"({"type":"controls","controls":{}})"_ba << u"controls needs a \"controls\" array"_s;
    QTest::newRow("update without id")
        << R"({"type":"update","value":1})"_ba << u"update needs an \"id\""_s;
    QTest::newRow("update id only control characters")
        << R"({"type":"update","id":"\n\t"})"_ba << u"update needs an \"id\""_s;
    // A levels array must hold a number among its first two entries. Booleans or texts there are
    // rejected even when a number follows. A missing levels is reported before a missing id, as
    // the row without either shows.
    QTest::newRow("meter levels Booleans")
        << R"({"type":"meter","id":"m","levels":[true,false]})"_ba << u"meter needs \"levels\""_s;
    QTest::newRow("meter numbers only after two")
        << R"({"type":"meter","id":"m","levels":["a","b",1]})"_ba << u"meter needs \"levels\""_s;
    QTest::newRow("meter without levels nor id")
        << R"({"type":"meter"})"_ba << u"meter needs \"levels\""_s;
    QTest::newRow("meter without id")
        << R"({"type":"meter","levels":[1]})"_ba << u"meter needs an \"id\""_s;
    // A turn needs a numeric value or steps; steps given as the text "3" does not count.
    QTest::newRow("turn with only id")
        << R"({"type":"turn","id":"a"})"_ba << u"turn needs \"value\" or \"steps\""_s;
    QTest::newRow("turn steps as text")
        << R"({"type":"turn","id":"a","steps":"3"})"_ba << u"turn needs \"value\" or \"steps\""_s;
    QTest::newRow("turn without id")
        << R"({"type":"turn","steps":1})"_ba << u"turn needs an \"id\""_s;
    QTest::newRow("press without id") << R"({"type":"press"})"_ba << u"press needs an \"id\""_s;
    QTest::newRow("meterSubscribe id not a text")
        << R"({"type":"meterSubscribe","id":7})"_ba << u"meterSubscribe needs an \"id\""_s;
}

// Decode must fail, and its description must match the row's text exactly.
void MessageTest::rejectsLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, description);
    const Message::Decoded result = Message::decode(line);
    QVERIFY(std::holds_alternative<Message::DecodeError>(result));
    QCOMPARE(std::get<Message::DecodeError>(result).description, description);
}

// Each row pairs a line with the Message decode must produce. Texts lose their control characters
// and are then trimmed. Missing optional members take defaults. Numbers are rounded half away from
// zero and clamped. Wrong-typed optional members are read as absent rather than failing the line.
void MessageTest::decodesLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Message>("message");

    // When name is absent, the hello's name repeats the app: here com.example.app, once the
    // surrounding space and line feed are trimmed.
    QTest::newRow("hello without name")
        << R"({"type":"hello","app":" com.example.app\n"})"_ba
        << Message::hello(Hello{u"com.example.app"_s, u"com.example.app"_s});
    QTest::newRow("hello app trimmed once its control characters are gone")
        << R"({"type":"hello","app":"\u000f a.b \u0000"})"_ba
        << Message::hello(Hello{u"a.b"_s, u"a.b"_s});
    QTest::newRow("raw tab between members")
        << "{\"type\":\"press\",\t\"id\":\"a\"}"_ba << Message::press(u"a"_s, true);
    QTest::newRow("escaped quote and backslash in a text")
        << R"({"type":"press","id":"a\\\"b"})"_ba << Message::press(u"a\\\"b"_s, true);
    // Protocol is rounded to a whole number, so 3.4 gives 3 and 2.5 gives 3. A Boolean, or a value
    // too large to hold, gives no protocol at all.
    QTest::newRow("hello protocol 3.4") << R"({"type":"hello","app":"a","protocol":3.4})"_ba
                                        << Message::hello(Hello{u"a"_s, u"a"_s, std::nullopt, 3});
    QTest::newRow("hello protocol 2.5 rounds away from zero")
        << R"({"type":"hello","app":"a","protocol":2.5})"_ba
        << Message::hello(Hello{u"a"_s, u"a"_s, std::nullopt, 3});
    QTest::newRow("hello protocol true is none")
        << R"({"type":"hello","app":"a","protocol":true})"_ba
        << Message::hello(Hello{u"a"_s, u"a"_s});
    QTest::newRow("hello protocol too large is none")
        << R"({"type":"hello","app":"a","protocol":1e300})"_ba
        << Message::hello(Hello{u"a"_s, u"a"_s});
    // Elements that are not objects, lack a kind or have an empty id are dropped instead of
    // failing the line. In the kept element, readOnly 1 and on 0 are not Booleans and are ignored,
    // and channels 1.5 rounds to 2.
    QTest::newRow("controls skips unreadable elements")
        << R"({"type":"controls","controls":["x",{"id":"a"},{"id":"","kind":"button"},{"id":"b","kind":"dial","readOnly":1,"channels":1.5,"on":0}]})"_ba
        << Message::controls({Control(u"b"_s, std::nullopt, Control::Kind(u"dial"_s), std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, 2)});
    QTest::newRow("empty controls")
        << R"({"type":"controls","controls":[]})"_ba << Message::controls({});
    // At most the first two levels are read, each rounded to one decimal place and clamped: 1.26
    // gives 1.3, -200 gives -160, and the third entry 5 is dropped.
    QTest::newRow("meter reads two levels")
        << R"({"type":"meter","id":"m","levels":[1.26,-200,5]})"_ba
        << Message::meter(u"m"_s, {1.3, -160.0});
    QTest::newRow("meter rounds halves away from zero")
        << R"({"type":"meter","id":"m","levels":[-1.25,0.05]})"_ba
        << Message::meter(u"m"_s, {-1.3, 0.1});
    // The text "x" is skipped and 1e308 is clamped to 24, leaving one level.
    QTest::newRow("meter clamps high levels")
        << R"({"type":"meter","id":"m","levels":["x",1e308]})"_ba << Message::meter(u"m"_s, {24.0});
    // 20000 steps is clamped to 10000 and -3.5 rounds to -4, while value 2 is kept as sent.
    QTest::newRow("turn clamps steps") << R"({"type":"turn","id":"a","steps":20000})"_ba
                                       << Message::turn(u"a"_s, std::nullopt, 10000);
    QTest::newRow("turn rounds steps")
        << R"({"type":"turn","id":"a","steps":-3.5})"_ba << Message::turn(u"a"_s, std::nullopt, -4);
    QTest::newRow("turn keeps value 2")
        << R"({"type":"turn","id":"a","value":2})"_ba << Message::turn(u"a"_s, 2.0, std::nullopt);
    QTest::newRow("turn with both")
        << R"({"type":"turn","id":"a","value":0.5,"steps":1})"_ba << Message::turn(u"a"_s, 0.5, 1);
    // Down defaults to true and only a Boolean counts, so down 0 reads as missing. Further on,
    // meterSubscribe's on defaults to true the same way.
    QTest::newRow("press without down")
        << R"({"type":"press","id":"a"})"_ba << Message::press(u"a"_s, true);
    QTest::newRow("press down 0 is missing")
        << R"({"type":"press","id":"a","down":0})"_ba << Message::press(u"a"_s, true);
    QTest::newRow("press up") << R"({"type":"press","id":"a","down":false})"_ba
                              << Message::press(u"a"_s, false);
    QTest::newRow("meterSubscribe off") << R"({"type":"meterSubscribe","id":"m","on":false})"_ba
                                        << Message::meterSubscribe(u"m"_s, false);
    QTest::newRow("meterSubscribe on by default")
        << R"({"type":"meterSubscribe","id":"m"})"_ba << Message::meterSubscribe(u"m"_s, true);
    QTest::newRow("error without message") << R"({"type":"error"})"_ba << Message::error({});
    // A type decode does not recognise becomes an unknown message carrying the type as sent. This
    // includes a differently cased type and one holding a control character.
    QTest::newRow("type case matters")
        << R"({"type":"Hello","app":"a"})"_ba << Message::unknown(u"Hello"_s);
    QTest::newRow("type with a control character stays unknown")
        << R"({"type":"p\u0001ress","id":"a"})"_ba << Message::unknown(u"p\u0001ress"_s);
    // A trailing carriage return after the object is accepted.
    QTest::newRow("carriage return at the end")
        << "{\"type\":\"press\",\"id\":\"a\"}\r"_ba << Message::press(u"a"_s, true);
}

void MessageTest::decodesLine()
{
    QFETCH(QByteArray, line);
    QFETCH(Message, message);
    QCOMPARE(decoded(line), message);
}

// Every hello member is read: the tab inside name is removed, key keeps its slash, and the member
// extra is ignored.
void MessageTest::decodesHelloFully()
{
    const Message message = decoded(
        R"({"type":"hello","app":"com.example.app","name":"Ex\tample","version":"1.0","protocol":3,"key":"k/1","extra":1})"_ba);
    QCOMPARE(message,
             Message::hello(Hello{u"com.example.app"_s, u"Example"_s, u"1.0"_s, 3, u"k/1"_s}));
}

void MessageTest::decodesUpdateTextStates()
{
    // An update's text has three states. An absent text is an empty TextChange, meaning no change.
    // A null or non-text value is an empty optional inside it, meaning clear. A text sets it.
    const auto text = [](const QByteArray &line) { return decoded(line).as<Update>()->text; };
    QCOMPARE(text(R"({"type":"update","id":"a","text":null})"_ba),
             Update::TextChange(std::optional<QString>()));
    QCOMPARE(text(R"({"type":"update","id":"a","text":7})"_ba),
             Update::TextChange(std::optional<QString>()));
    QCOMPARE(text(R"({"type":"update","id":"a","text":"hi"})"_ba),
             Update::TextChange(std::optional<QString>(u"hi"_s)));
    QCOMPARE(text(R"({"type":"update","id":"a"})"_ba), Update::TextChange());

    // An empty text still sets the text, to an empty string. Value given as a text and on given as
    // a number are read as absent.
    const Message update =
        decoded(R"({"type":"update","id":"a","value":"1","on":1,"name":"N","text":""})"_ba);
    QCOMPARE(update, Message::update(Update{u"a"_s, std::nullopt, std::optional<QString>(QString()),
                                            std::nullopt, u"N"_s}));
}

// Received texts are clipped. The 300-character id, app and key keep 256 characters each. The
// error message keeps 1024, so the trailing U+202E falls beyond the clip.
void MessageTest::clipsReceivedTexts()
{
    const QByteArray longId = QByteArray(300, 'i');
    const Message press = decoded(R"({"type":"press","id":")" + longId + R"("})");
    QCOMPARE(press.as<Message::Press>()->id, QString(256, u'i'));

    const Message error =
        decoded(R"({"type":"error","message":")" + QByteArray(2000, 'e') + R"(\u202e"})");
    QCOMPARE(error.as<Message::Error>()->message, QString(1024, u'e'));

    const Message hello =
        decoded(R"({"type":"hello","app":")" + longId + R"(","key":")" + longId + R"("})");
    QCOMPARE(hello.as<Hello>()->app.size(), 256);
    QCOMPARE(hello.as<Hello>()->key->size(), 256);
}

void MessageTest::keepsEveryCharacterClipKeeps_data()
{
    QTest::addColumn<QString>("text");
    // One row per text from EveryCharacter, numbered so every row name is distinct.
    const QList<QString> texts = EveryCharacter::texts();
    for (qsizetype i = 0; i < texts.size(); ++i)
        QTest::addRow("text %lld", static_cast<long long>(i)) << texts.at(i);
}

// A text another process sends comes back whole, a U+FEFF at its start included, or as clipping
// leaves it where it is clipped.
void MessageTest::keepsEveryCharacterClipKeeps()
{
    QFETCH(QString, text);
    const Message sent = Message::update(
        Update{u"a"_s, std::nullopt, std::optional<QString>(text), std::nullopt, text});
    // The text travels as both the update's text and its name, and the received update must equal
    // the sent one exactly.
    const Message received = decoded(sent.encodeLine());
    QVERIFY(received.as<Update>());
    QVERIFY(*received.as<Update>() == *sent.as<Update>());
    // The received error message must equal clip applied with Limits::maxText, the same clipping
    // decode gives error messages.
    const Message error = decoded(Message::error(text).encodeLine());
    QCOMPARE(error.as<Message::Error>()->message, clip(text, Limits::maxText));
}

// Each row pairs a Message with the exact bytes encodeLine must produce. Keys are sorted and one
// line feed ends the line. Absent optional members are left out. A cleared text is written as
// null. Non-finite numbers, NaN and infinity alike, are written as 0.
void MessageTest::encodesLine_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("update value 0.3 and sorted keys")
        << Message::update(Update{u"a/b"_s, 0.3})
        << "{\"id\":\"a/b\",\"type\":\"update\",\"value\":0.3}\n"_ba;
    QTest::newRow("update clearing text")
        << Message::update(Update{u"a"_s, std::nullopt, std::optional<QString>()})
        << "{\"id\":\"a\",\"text\":null,\"type\":\"update\"}\n"_ba;
    // ReadOnly is written only when true, and a control without a value omits it; the second row
    // also writes channels 2.
    QTest::newRow("control not read-only")
        << Message::controls({Control(u"a"_s, u"A"_s, Control::Kind::level, 0.1)})
        << "{\"controls\":[{\"id\":\"a\",\"kind\":\"level\",\"name\":\"A\",\"value\":0.1}],\"type\":\"controls\"}\n"_ba;
    QTest::newRow("read-only control")
        << Message::controls({Control(u"a"_s, u"A"_s, Control::Kind::meter, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, 2, true)})
        << "{\"controls\":[{\"channels\":2,\"id\":\"a\",\"kind\":\"meter\",\"name\":\"A\",\"readOnly\":true}],\"type\":\"controls\"}\n"_ba;
    QTest::newRow("meter with NaN")
        << Message::meter(u"m"_s, {std::numeric_limits<double>::quiet_NaN(), -3.5})
        << "{\"id\":\"m\",\"levels\":[0,-3.5],\"type\":\"meter\"}\n"_ba;
    QTest::newRow("turn with infinity")
        << Message::turn(u"a"_s, std::numeric_limits<double>::infinity(), 2)
        << "{\"id\":\"a\",\"steps\":2,\"type\":\"turn\",\"value\":0}\n"_ba;
    QTest::newRow("hello")
        << Message::hello(Hello{u"a"_s, u"A"_s, u"1"_s, 3, std::nullopt})
        << "{\"app\":\"a\",\"name\":\"A\",\"protocol\":3,\"type\":\"hello\",\"version\":\"1\"}\n"_ba;
    QTest::newRow("error") << Message::error(u"Send hello first"_s)
                           << "{\"message\":\"Send hello first\",\"type\":\"error\"}\n"_ba;
    QTest::newRow("press") << Message::press(u"a"_s, false)
                           << "{\"down\":false,\"id\":\"a\",\"type\":\"press\"}\n"_ba;
    QTest::newRow("unknown") << Message::unknown(u"later"_s) << "{\"type\":\"later\"}\n"_ba;
}

void MessageTest::encodesLine()
{
    QFETCH(Message, message);
    QFETCH(QByteArray, line);
    QCOMPARE(message.encodeLine(), line);
}

// One message of each kind goes through encodeLine and back through decode unchanged.
void MessageTest::roundTripsEveryCase()
{
    const QList<Message> messages{
        Message::hello(Hello{u"a"_s, u"Ä"_s, u"2"_s, 3, u"0123456789abcdef"_s}),
        Message::controls(
            {Control(u"t"_s, u"T"_s, Control::Kind::toggle, std::nullopt, u"on"_s, true, u"g"_s)}),
        Message::update(Update{u"a"_s, 0.001, std::optional<QString>(u"x"_s), false, u"n"_s}),
        Message::meter(u"m"_s, {-160.0, 24.0}),
        Message::turn(u"a"_s, 0.125, -7),
        Message::press(u"a"_s, true),
        Message::meterSubscribe(u"m"_s, false),
        Message::error(u"No controls"_s),
        Message::unknown(u"future"_s),
    };
    for (const Message &message : messages) {
        // The line must hold exactly one line feed, at its end, which is chopped off before
        // decoding.
        const QByteArray line = message.encodeLine();
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        QCOMPARE(decoded(line.chopped(1)), message);
    }
}

QUORVEL_GUILESS_TEST_MAIN(MessageTest)
#include "MessageTest.moc"
