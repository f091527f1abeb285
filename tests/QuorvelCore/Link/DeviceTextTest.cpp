/*
 * Table-driven tests for DeviceText. deviceName should turn control characters, line and paragraph
 * separators, a direction override and a lone surrogate into U+FFFD each, and clip long names to
 * 63 characters plus "…", where a letter with its combining marks or an emoji counts as one
 * character. overlongId should report the longest id in a message that is over maxIdLength, or
 * nothing. Each _data function fills rows that its slot fetches and compares.
 */
#include "QuorvelCore/Link/DeviceText.h"
#include "QuorvelCore/Model/Message.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

namespace {

// U+FFFD, the character each unsafe character becomes in a kept name.
const QString replacement = QString(QChar::ReplacementCharacter);

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

class DeviceTextTest : public QObject {
    Q_OBJECT

private slots:
    void deviceName_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");

        QTest::newRow("ordinary") << u"Anna's phone"_qs << u"Anna's phone"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("line break forging a log line")
            << u"Phone\nClient 'Admin Laptop' authenticated"_qs
            << (u"Phone"_qs + replacement + u"Client 'Admin Laptop' authenticated"_qs);
        // The explicit length of 13 keeps the embedded NUL and the "e" after it, which a
        // NUL-terminated read would drop.
        QTest::newRow("carriage return, tab, escape and NUL")
            << QString::fromUtf16(u"a\rb\tc\x1b[31md\0e", 13)
            << (u"a"_qs + replacement + u"b"_qs + replacement + u"c"_qs + replacement +
                u"[31md"_qs + replacement + u"e"_qs);
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf16(u"a\u2028b\u2029c")
            << (u"a"_qs + replacement + u"b"_qs + replacement + u"c"_qs);
        QTest::newRow("direction override") << QString::fromUtf16(u"evil\u202Egnp.exe")
                                            << (u"evil"_qs + replacement + u"gnp.exe"_qs);
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) << replacement;
        // Clipped names end in "…" in the place of their last character.
        QTest::newRow("clipped to 64 characters")
            << repeated(u"x"_qs, 100) << repeated(u"x"_qs, 63) + u"…"_qs;
        // Each "e" plus U+0301 is two UTF-16 units counted as one character, so 70 become 63 pairs
        // (126 units) and the ellipsis.
        QTest::newRow("accented letters count as one character each")
            << repeated(u"e\u0301"_qs, 70) << repeated(u"e\u0301"_qs, 63) + u"…"_qs;
        // Each emoji is a surrogate pair, so clipping keeps 63 whole pairs rather than splitting
        // one.
        QTest::newRow("emoji are not cut in half")
            << repeated(QString::fromUtf16(u"\U0001F600"), 65)
            << repeated(QString::fromUtf16(u"\U0001F600"), 63) + u"…"_qs;
        // The mark run would all belong to the single "a", so the kept text is bounded in UTF-16
        // units instead: "a", 510 marks and "…", 512 units in all.
        QTest::newRow("endless combining marks stop at the unit limit")
            << (u"a"_qs + repeated(QString(QChar(0x0301)), 1000) + u"b"_qs)
            << (u"a"_qs + repeated(QString(QChar(0x0301)), 510) + u"…"_qs);
        // Only the first 63 characters survive, so 13 pieces (65 characters) are enough to build
        // the expected prefix.
        QTest::newRow("a megabyte name")
            << repeated(u"Name "_qs, 200000) << repeated(u"Name "_qs, 13).left(63) + u"…"_qs;
    }

    void deviceName()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        QCOMPARE(DeviceText::deviceName(sent), kept);
    }

    void overlongIds_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<std::optional<QString>>("overlong");

        // fits is exactly maxIdLength and is not reported; tooLong is one unit over.
        const QString fits = repeated(u"r"_qs, DeviceText::maxIdLength);
        const QString tooLong = repeated(u"r"_qs, DeviceText::maxIdLength + 1);
        const QString longest = repeated(u"c"_qs, 200);
        QTest::newRow("trigger, ids that fit")
            << Message(Message::TriggerAction{fits, fits, std::nullopt})
            << std::optional<QString>();
        QTest::newRow("trigger, long request id")
            << Message(Message::TriggerAction{tooLong, u"c"_qs, std::nullopt})
            << std::optional(tooLong);
        // The expected result is the 200-character id, so with two overlong ids the longer one is
        // reported.
        QTest::newRow("trigger, both long: the longer is told")
            << Message(Message::TriggerAction{tooLong, longest, true}) << std::optional(longest);
        QTest::newRow("deck update, long request id")
            << Message(Message::UpdateDeck{tooLong, Deck{}}) << std::optional(tooLong);
        QTest::newRow("test, long request id")
            << Message(Message::Test{tooLong, std::nullopt, std::nullopt})
            << std::optional(tooLong);
        QTest::newRow("messages without ids")
            << Message(Message::RequestState{}) << std::optional<QString>();
    }

    void overlongIds()
    {
        QFETCH(Message, message);
        QFETCH(std::optional<QString>, overlong);
        QCOMPARE(DeviceText::overlongId(message), overlong);
    }
};

QUORVEL_GUILESS_TEST_MAIN(DeviceTextTest)
#include "DeviceTextTest.moc"
