#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelEditorViews/CardPlaces.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

namespace {

// A row's index and the height measured for it.
using Measure = QPair<int, int>;

constexpr int spacing = 10;
constexpr int least = 50;

// Rows of the kinds spelled by the letters: b a button, s a switch, r a readout.
QList<EditableControl> rowsOf(const QString &kinds)
{
    QList<EditableControl> rows;
    for (const QChar kind : kinds) {
        Control control;
        control.id = QStringLiteral("a%1").arg(rows.size());
        control.type = kind == u'b'   ? ControlType::button
                       : kind == u's' ? ControlType::toggle
                                      : ControlType::metric;
        rows.append(EditableControl::added(control));
    }
    return rows;
}

QList<int> heights(const CardPlaces &places)
{
    QList<int> all;
    for (qsizetype index = 0; index < places.count(); ++index)
        all.append(places.height(index));
    return all;
}

} // namespace

// Where the editor's cards go, made or not: every row's height is its card's as measured, else
// the first measured card of its kind, else the least; the rows follow each other with the
// spacing between them, and the view finds the rows it shows by halving.
class CardPlacesTest : public QObject {
    Q_OBJECT

private slots:
    void heightsOfRowsNotMeasured_data()
    {
        QTest::addColumn<QString>("kinds");
        // Row index and height, measured in this order.
        QTest::addColumn<QList<Measure>>("measured");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("nothing measured: the least")
            << QStringLiteral("bsr") << QList<Measure>{} << QList<int>{50, 50, 50};
        QTest::newRow("a button measured: the other buttons take its height")
            << QStringLiteral("bsbrb") << QList<Measure>{{2, 90}}
            << QList<int>{90, 50, 90, 50, 90};
        QTest::newRow("the first of a kind sets it; a later one keeps its own")
            << QStringLiteral("bbbs") << QList<Measure>{{0, 90}, {1, 130}, {3, 120}}
            << QList<int>{90, 130, 90, 120};
        QTest::newRow("measured again: the row's new height")
            << QStringLiteral("rr") << QList<Measure>{{1, 70}, {1, 110}}
            << QList<int>{70, 110};
    }

    void heightsOfRowsNotMeasured()
    {
        QFETCH(QString, kinds);
        QFETCH(QList<Measure>, measured);
        QFETCH(QList<int>, expected);
        CardPlaces places(spacing, least);
        places.setRows(rowsOf(kinds));
        for (const auto &[index, height] : measured)
            places.setMeasured(index, height);
        QCOMPARE(heights(places), expected);
        int top = 0;
        for (qsizetype index = 0; index < places.count(); ++index) {
            QCOMPARE(places.top(index), top);
            top += expected.at(index) + spacing;
        }
        QCOMPARE(places.total(), top - spacing);
    }

    // Rows kept through a change of rows keep their measured heights, wherever they went; a new
    // row is a guess, and a new width makes every height a guess again.
    void rowsKeepTheirHeightsByID()
    {
        CardPlaces places(spacing, least);
        QList<EditableControl> rows = rowsOf(QStringLiteral("bbsr"));
        places.setRows(rows);
        places.setMeasured(0, 80);
        places.setMeasured(1, 140);
        places.setMeasured(3, 60);
        rows.move(1, 3);
        rows.removeAt(0);
        rows.insert(1, rowsOf(QStringLiteral("b")).first());
        rows[1].id = QUuid::createUuid();
        places.setRows(rows);
        QCOMPARE(places.indexOf(rows.at(2).id), 2);
        QCOMPARE(heights(places), (QList<int>{least, 80, 60, 140}));
        QVERIFY(places.isMeasured(3));
        QVERIFY(!places.isMeasured(1));
        QCOMPARE(places.indexOf(QUuid::createUuid()), -1);
        places.forgetMeasures();
        QVERIFY(!places.isMeasured(3));
        QCOMPARE(heights(places), (QList<int>{least, least, least, least}));
    }

    void rowsWithinAStretch_data()
    {
        // Three rows of 100 with 10 between them: 0-100, 110-210, 220-320.
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("the whole column") << 0 << 320 << 0 << 2;
        QTest::newRow("above every row, reaching into the first") << -50 << 1 << 0 << 0;
        QTest::newRow("inside one row") << 130 << 150 << 1 << 1;
        QTest::newRow("the gap between two rows") << 101 << 109 << -1 << -1;
        QTest::newRow("from a row's last pixel") << 99 << 115 << 0 << 1;
        QTest::newRow("ending where a row starts") << 0 << 110 << 0 << 0;
        QTest::newRow("below every row") << 330 << 500 << -1 << -1;
        QTest::newRow("upside down") << 200 << 100 << -1 << -1;
    }

    void rowsWithinAStretch()
    {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, first);
        QFETCH(int, last);
        CardPlaces places(spacing, least);
        places.setRows(rowsOf(QStringLiteral("bsr")));
        for (int index = 0; index < 3; ++index)
            places.setMeasured(index, 100);
        const auto [foundFirst, foundLast] = places.rowsWithin(top, bottom);
        QCOMPARE(foundFirst, qsizetype(first));
        QCOMPARE(foundLast, qsizetype(last));
        CardPlaces none(spacing, least);
        QCOMPARE(none.rowsWithin(top, bottom), (std::pair<qsizetype, qsizetype>{-1, -1}));
        QCOMPARE(none.total(), 0);
    }
};

QUORVEL_GUILESS_TEST_MAIN(CardPlacesTest)
#include "CardPlacesTest.moc"
