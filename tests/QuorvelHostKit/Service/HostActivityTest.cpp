/*
 * Unit tests for HostActivity's text clipping and entry construction. clip trims the text, turns
 * each line break, tab or format character into one space, and cuts it at a limit counted in
 * user-perceived characters, adding an ellipsis. make applies the device and detail limits to an
 * entry and gives it a fresh id and the current UTC time.
 */
#include "QuorvelHostKit/Service/HostActivity.h"
#include "TestEntry.h"

#include <QTest>

using Quorvel::HostActivity;

class HostActivityTest : public QObject {
    Q_OBJECT

private slots:
    void clip_data();
    void clip();
    void entriesWithSameTextsDiffer();
    void makeClipsDeviceAndDetail();
};

void HostActivityTest::clip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    const QString eighty(80, QLatin1Char('a'));
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("exactly the limit") << eighty << 80 << eighty;
    // One character over keeps the first 80 and appends the ellipsis, so the result is limit plus
    // one long.
    QTest::newRow("one over the limit") << eighty + "b" << 80 << eighty + ellipsis;
    QTest::newRow("trimmed before counting") << "  " + eighty + "  " << 80 << eighty;
    // The trailing "\r\n" and the leading "\n" are trimmed away; only the inner break becomes a
    // space.
    QTest::newRow("lines become one line") << "\nfirst\nsecond\r\n" << 500 << "first second";
    // Each break character maps to its own space, so the two newlines give two spaces.
    QTest::newRow("runs are not collapsed") << "a\n\nb" << 500 << "a  b";
    QTest::newRow("tab inside becomes space") << "a\tb" << 500 << "a b";
    QTest::newRow("only blanks") << " \n \t\r\n " << 80 << "";
    QTest::newRow("inner spaces stay") << "a   b" << 80 << "a   b";
    QTest::newRow("format character becomes space")
        << QString("a") + QChar(0x200B) + "b" << 80 << "a b";
    QTest::newRow("no-break space is trimmed") << QString(QChar(0x00A0)) + "x" << 80 << "x";
    QTest::newRow("line separator is not trimmed")
        << QString(QChar(0x2028)) + "x" << 80 << QString(QChar(0x2028)) + "x";
    // A flag is two scalars but one user-perceived character.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    // Three flags with a limit of 2 keep two whole flags and then the ellipsis, never half a flag.
    QTest::newRow("graphemes counted whole") << flag + flag + flag << 2 << flag + flag + ellipsis;
    QTest::newRow("combining mark stays with its letter") << QString::fromUtf8("e\xCC\x81"
                                                                               "e\xCC\x81"
                                                                               "e")
                                                          << 2
                                                          << QString::fromUtf8("e\xCC\x81"
                                                                               "e\xCC\x81") +
                                                                 ellipsis;
}

void HostActivityTest::clip()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(HostActivity::clip(text, limit), expected);
}

void HostActivityTest::entriesWithSameTextsDiffer()
{
    const auto first = HostActivity::make("Phone", "Connected", HostActivity::Outcome::info);
    auto second = first;
    QCOMPARE(second, first);
    // Equality includes the id, so two entries with the same texts still differ.
    second.id = QUuid::createUuid();
    QVERIFY(second != first);
    auto withDetail = first;
    // An empty detail string is not equal to having no detail at all; first has no detail, as make
    // without one shows below.
    withDetail.detail = QString();
    QVERIFY(withDetail != first);
}

void HostActivityTest::makeClipsDeviceAndDetail()
{
    const auto entry = HostActivity::make(QString(100, 'd'), "Ran Lights",
                                          HostActivity::Outcome::failed, QString(600, 'x'));
    // A 100-character device name is cut to deviceLimit plus the ellipsis, and the 600-character
    // detail to detailLimit plus the ellipsis.
    QCOMPARE(entry.device.size(), HostActivity::deviceLimit + 1);
    QCOMPARE(entry.detail->size(), HostActivity::detailLimit + 1);
    QCOMPARE(entry.summary, QStringLiteral("Ran Lights"));
    QVERIFY(!entry.id.isNull());
    // The time stamp is taken in UTC when make runs, allowing five seconds of slack.
    QVERIFY(qAbs(entry.date.secsTo(QDateTime::currentDateTimeUtc())) < 5);
    QVERIFY(!HostActivity::make("a", "b", HostActivity::Outcome::ok).detail.has_value());
}

QUORVEL_GUILESS_TEST_MAIN(HostActivityTest)
#include "HostActivityTest.moc"
