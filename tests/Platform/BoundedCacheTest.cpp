#include "Platform/Memory/BoundedCache.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

namespace {

constexpr qsizetype cacheBudget = 64 * 1024;

QString nameOf(int number, qsizetype length)
{
    const QString start = QStringLiteral("name-%1-").arg(number);
    return start + QString(std::max<qsizetype>(0, length - start.size()), u'x');
}

} // namespace

// The cache of what peers name: whatever they send, it keeps no more than its budget, counting
// the names themselves.
class BoundedCacheTest : public QObject {
    Q_OBJECT

private slots:
    void aFloodOfNewNamesStaysWithinTheBudget_data()
    {
        QTest::addColumn<qsizetype>("nameLength");
        QTest::addColumn<qsizetype>("valueCost");
        QTest::addColumn<qsizetype>("keptAtMost");

        // A key's characters count two bytes each.
        QTest::newRow("short names, small values") << qsizetype(16) << qsizetype(100)
                                                   << cacheBudget / (2 * 16 + 100);
        // The names alone fill the budget: QCache counts only the cost it is told.
        QTest::newRow("16 KiB names of small pictures")
            << qsizetype(8 * 1024) << qsizetype(64) << qsizetype(3);
        QTest::newRow("32 KiB names of small pictures")
            << qsizetype(16 * 1024) << qsizetype(64) << qsizetype(1);
        QTest::newRow("a name longer than the budget is never kept")
            << qsizetype(cacheBudget) << qsizetype(1) << qsizetype(0);
        QTest::newRow("a value larger than the budget is never kept")
            << qsizetype(16) << cacheBudget << qsizetype(0);
    }

    void aFloodOfNewNamesStaysWithinTheBudget()
    {
        QFETCH(qsizetype, nameLength);
        QFETCH(qsizetype, valueCost);
        QFETCH(qsizetype, keptAtMost);
        BoundedCache<QString, QByteArray> cache(cacheBudget);
        for (int number = 0; number < 2000; ++number) {
            const QString name = nameOf(number, nameLength);
            const bool kept = cache.insert(name, QByteArray(8, 'p'), valueCost);
            QCOMPARE(kept, keptAtMost > 0);
            QCOMPARE(cache.find(name) != nullptr, kept);
            QVERIFY(cache.bytesKept() <= cacheBudget);
        }
        QCOMPARE(cache.count(), keptAtMost);
    }

    // What is used stays; the entry used longest ago makes room.
    void theEntryUsedLongestAgoGoesFirst()
    {
        BoundedCache<QString, int> cache(3 * (2 * 8 + 10));
        const QStringList names{u"aaaaaaaa"_qs, u"bbbbbbbb"_qs, u"cccccccc"_qs, u"dddddddd"_qs};
        for (int index = 0; index < 3; ++index)
            QVERIFY(cache.insert(names[index], index, 10));
        QCOMPARE(*cache.find(names[0]), 0);
        QVERIFY(cache.insert(names[3], 3, 10));
        QVERIFY(cache.find(names[1]) == nullptr);
        QCOMPARE(*cache.find(names[0]), 0);
        QCOMPARE(*cache.find(names[2]), 2);
        QCOMPARE(*cache.find(names[3]), 3);
        // A new value under a kept name replaces it and counts once.
        QVERIFY(cache.insert(names[0], 7, 10));
        QCOMPARE(*cache.find(names[0]), 7);
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.bytesKept(), 3 * (2 * 8 + 10));
    }
};

QUORVEL_GUILESS_TEST_MAIN(BoundedCacheTest)
#include "BoundedCacheTest.moc"
