/*
 * Checks repairedUtf8 against a table of byte strings and the text each must decode to.
 * Well-formed UTF-8 passes through unchanged, and a leading byte order mark is kept as U+FEFF.
 * Each maximal subpart of an ill-formed sequence becomes one U+FFFD.
 */
#include "QuorvelHostKit/Execution/Utf8Repair.h"
#include "TestEntry.h"

#include <QTest>

using Quorvel::repairedUtf8;

class Utf8RepairTest : public QObject {
    Q_OBJECT

private slots:
    void replacesEachMaximalSubpart_data();
    void replacesEachMaximalSubpart();
};

void Utf8RepairTest::replacesEachMaximalSubpart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("valid with a line feed")
        << QByteArray("h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82\n")
        << QStringLiteral("hé € \U0001F642\n");
    // The mark stays in the text rather than being stripped as a signature, even when a repair
    // follows it.
    QTest::newRow("leading byte order mark kept")
        << QByteArray("\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi");
    QTest::newRow("leading byte order mark kept beside a repair")
        << QByteArray("\xEF\xBB\xBFhi\xFF") << QStringLiteral("\uFEFFhi\uFFFD");
    QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\uFFFDz");
    QTest::newRow("lone 0xFF") << QByteArray("\xFF") << QStringLiteral("\uFFFD");
    QTest::newRow("truncated three-byte character at the end")
        << QByteArray("ok\xE2\x82") << QStringLiteral("ok\uFFFD");
    // F0 9F 99 is a valid start cut short by z, so the three bytes form one maximal subpart and
    // get one replacement.
    QTest::newRow("truncated four-byte character before text")
        << QByteArray("\xF0\x9F\x99z") << QStringLiteral("\uFFFDz");
    // C0, and E0 followed by 80, can begin no well-formed sequence, so each byte is a subpart of
    // its own and gets its own replacement.
    QTest::newRow("overlong two-byte form")
        << QByteArray("\xC0\xAF") << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("overlong three-byte form")
        << QByteArray("\xE0\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    // ED and F4 allow only a narrowed range for their second byte. A0 after ED and 90 after F4
    // therefore end the subpart at the lead byte, leaving one replacement per byte.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80")
                               << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // The example of the Unicode standard's recommended practice for substitution.
    QTest::newRow("standard's example")
        << QByteArray("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64")
        << QStringLiteral("a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd");
}

void Utf8RepairTest::replacesEachMaximalSubpart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(repairedUtf8(bytes), text);
}

QUORVEL_APPLESS_TEST_MAIN(Utf8RepairTest)
#include "Utf8RepairTest.moc"
