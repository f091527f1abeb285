/*
 * Checks makeControlID, which turns a title and the set of ids already taken into a new id. The
 * rows cover several rules: lowering case, joining runs of other characters into one underscore,
 * dropping emoji, keeping letters of any script and combining marks, and falling back to "control"
 * when nothing usable is left. When the result is taken, it is numbered from _2 upward at the
 * first free number.
 */
#include "QuorvelClientUI/Editor/ControlID.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

// Ids for new actions: readable, never empty, never one the deck already has.
class ControlIDTest : public QObject {
    Q_OBJECT

private slots:
    void makesIDs_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSet<QString>>("taken");
        QTest::addColumn<QString>("id");
        const QSet<QString> none;
        QTest::newRow("words") << "Hello World!" << none << "hello_world";
        QTest::newRow("run of symbols") << "A -- B" << none << "a_b";
        QTest::newRow("empty") << "" << none << "control";
        QTest::newRow("underscores") << "___" << none << "control";
        QTest::newRow("punctuation") << "!!!" << none << "control";
        QTest::newRow("accented letter") << "\u00c7a va" << none << "\u00e7a_va";
        QTest::newRow("decomposed accent stays") << "Cafe\u0301 Noir" << none << "cafe\u0301_noir";
        QTest::newRow("other scripts") << "Музыка 2" << none << "музыка_2";
        QTest::newRow("emoji") << "\U0001F3B5 Play \U0001F44D\U0001F3FD" << none << "play";
        QTest::newRow("digits") << "OBS 30" << none << "obs_30";
        // Taken ids get a suffix: with "zoom" taken the result is "zoom_2", and with "zoom_2" also
        // taken, "zoom_3".
        QTest::newRow("taken") << "Zoom" << QSet<QString>{"zoom"} << "zoom_2";
        QTest::newRow("two taken") << "Zoom" << QSet<QString>{"zoom", "zoom_2"} << "zoom_3";
        QTest::newRow("only a number taken") << "Zoom" << QSet<QString>{"zoom_2"} << "zoom";
        // Numbering takes the first free number from 2, not one past the highest: with zoom and
        // zoom_3 taken, zoom_2 is free.
        QTest::newRow("numbering starts at two")
            << "Zoom" << QSet<QString>{"zoom", "zoom_3"} << "zoom_2";
        // Taken ids are compared exactly, so "Zoom" in the set does not block the lowered "zoom".
        QTest::newRow("case differs") << "Zoom" << QSet<QString>{"Zoom"} << "zoom";
        // The fallback is numbered like any other id.
        QTest::newRow("empty title taken") << "?" << QSet<QString>{"control"} << "control_2";
        // The deck rules take these for one id, so the new action would clash.
        QTest::newRow("taken in another normalisation")
            << "Caf\u00e9" << QSet<QString>{"cafe\u0301"} << "caf\u00e9_2";
    }
    void makesIDs()
    {
        QFETCH(QString, title);
        QFETCH(QSet<QString>, taken);
        QFETCH(QString, id);
        QCOMPARE(makeControlID(title, taken), id);
    }
};

QUORVEL_GUILESS_TEST_MAIN(ControlIDTest)
#include "ControlIDTest.moc"
