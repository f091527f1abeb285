#include "Platform/Text/OutsideText.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

namespace {

// The character forShowing puts where forLog would write an escape.
const QString replacement = QString(QChar::ReplacementCharacter);
// Five characters repeated 200000 times make 1000000, the count the "a megabyte" row expects to be
// told.
const QString megabyte = u"Deck "_qs.repeated(200000);

} // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void forLog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");

        QTest::newRow("ordinary") << u"Anna's phone"_qs << u"Anna's phone"_qs;
        QTest::newRow("line break") << u"a\nb"_qs << u"a\\nb"_qs;
        QTest::newRow("a forged line") << u"Desk\n[info] Client 'Admin' authenticated"_qs
                                       << u"Desk\\n[info] Client 'Admin' authenticated"_qs;
        QTest::newRow("carriage return and tab") << u"a\rb\tc"_qs << u"a\\rb\\tc"_qs;
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf16(u"a\u2028b\u2029c") << u"a\\u{2028}b\\u{2029}c"_qs;
        // A backslash is doubled, so the two input characters backslash and n log as three and
        // can't be read as an escaped line break.
        QTest::newRow("backslash, so an escape cannot be faked") << u"a\\nb"_qs << u"a\\\\nb"_qs;
        QTest::newRow("escape sequence") << u"\x1b[2J"_qs << u"\\u{001B}[2J"_qs;
        QTest::newRow("direction override") << QString::fromUtf16(u"a\u202Eb") << u"a\\u{202E}b"_qs;
        QTest::newRow("direction isolate") << QString::fromUtf16(u"a\u2067b") << u"a\\u{2067}b"_qs;
        // The log tells what the shell ran: a zero-width or a no-break space is written out as an
        // override is, not left to pass for nothing or for a plain space.
        QTest::newRow("zero-width space")
            << QString::fromUtf16(u"xterm\u200B") << u"xterm\\u{200B}"_qs;
        QTest::newRow("no-break space")
            << QString::fromUtf16(u"rm\u00A0-rf") << u"rm\\u{00A0}-rf"_qs;
        QTest::newRow("byte order mark") << (QChar(0xFEFF) + u"App"_qs) << u"\\u{FEFF}App"_qs;
        QTest::newRow("noncharacters")
            << QString::fromUtf16(u"a\uFDD0b\uFFFE") << u"a\\u{FDD0}b\\u{FFFE}"_qs;
        QTest::newRow("lone half") << (u"a"_qs + QChar(0xD800) + u"b"_qs) << u"a\\u{D800}b"_qs;
        QTest::newRow("Hangul filler") << QString::fromUtf16(u"\u3164") << u"\\u{3164}"_qs;
        QTest::newRow("markup stays as written")
            << u"<b>bold</b> &amp;"_qs << u"<b>bold</b> &amp;"_qs;
        // 1000 characters are cut to the first maxLogLength, then "…" and the length of the whole
        // input, not of what was kept.
        QTest::newRow("clipped with the length told")
            << u"y"_qs.repeated(1000)
            << (u"y"_qs.repeated(OutsideText::maxLogLength) + u"… (1000 characters)"_qs);
        QTest::newRow("a megabyte")
            << megabyte
            << (megabyte.left(OutsideText::maxLogLength) + u"… (1000000 characters)"_qs);
        // The emoji is two UTF-16 units starting at index maxLogLength - 1; keeping the first unit
        // would leave half a surrogate pair, so the clip stops one short and drops the emoji
        // whole.
        QTest::newRow("an emoji at the clip is not cut in half")
            << (u"y"_qs.repeated(OutsideText::maxLogLength - 1) +
                QString::fromUtf16(u"\U0001F600") + u"z"_qs)
            << (u"y"_qs.repeated(OutsideText::maxLogLength - 1) + u"… (162 characters)"_qs);
    }

    void forLog()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        // The comparison is exact, so any extra or missing character fails the row.
        QCOMPARE(OutsideText::forLog(text), logged);
    }

    void forShowing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("ordinary") << u"Couldn't run Lights"_qs << u"Couldn't run Lights"_qs;
        // Instead of an escape, one replacement character stands in for each unwanted code, so a
        // second line can't pass for part of the title.
        QTest::newRow("line break splitting a title")
            << u"Couldn't run Lights\nEverything is fine"_qs
            << (u"Couldn't run Lights"_qs + replacement + u"Everything is fine"_qs);
        QTest::newRow("direction override") << QString::fromUtf16(u"run \u202Etxt.exe")
                                            << (u"run "_qs + replacement + u"txt.exe"_qs);
        QTest::newRow("noncharacters, where Qt's documents break a line")
            << QString::fromUtf16(u"Lights\uFDD0on\uFFFE")
            << (u"Lights"_qs + replacement + u"on"_qs + replacement);
        QTest::newRow("lone half")
            << (u"Read"_qs + QChar(0xDC00) + u"out"_qs) << (u"Read"_qs + replacement + u"out"_qs);
        QTest::newRow("markup stays as written; the title is plain text")
            << u"<a href=\"x\">y</a>"_qs << u"<a href=\"x\">y</a>"_qs;
        // A longer text keeps maxShownCharacters - 1 characters and the ellipsis takes the last
        // place, so the result is exactly maxShownCharacters long.
        QTest::newRow("a megabyte")
            << megabyte << megabyte.left(OutsideText::maxShownCharacters - 1) + u"…"_qs;
        // A notice's title, cut where the reader can see it is.
        const QString failed =
            u"Couldn't run WWWWMMMM Failing Action With A Very Long Title For The Studio"_qs;
        // The title is 74 characters, so it is expected to be cut the same way as the megabyte.
        QTest::newRow("a long title")
            << failed << failed.left(OutsideText::maxShownCharacters - 1) + u"…"_qs;
        // A text of exactly maxShownCharacters stays whole, with no ellipsis: clipping starts only
        // past the limit.
        QTest::newRow("64 characters, whole") << failed.left(OutsideText::maxShownCharacters)
                                              << failed.left(OutsideText::maxShownCharacters);
    }

    void forShowing()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OutsideText::forShowing(text), shown);
    }
};

QUORVEL_GUILESS_TEST_MAIN(OutsideTextTest)
#include "OutsideTextTest.moc"
