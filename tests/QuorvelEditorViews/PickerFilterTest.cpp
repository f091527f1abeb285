/*
 * Table-driven checks of how CatalogFilter lists, offers and counts catalog entries, and of how
 * IconCatalog filters its symbol names. Each catalog row gives items, a selection and a search,
 * together with the expected list order, the offer and the count text. catalog() runs all three
 * functions on one row, and the list it gets back supplies the count that goes into countText. The
 * icon rows compare filtered() with fixed lists. The last test pins the full catalog's size, first
 * entry and last entry.
 */
#include "QuorvelEditorViews/CatalogFilter.h"
#include "QuorvelEditorViews/IconCatalog.h"
#include "TestEntry.h"

#include <QTest>

using namespace Quorvel;

// What the catalog and icon pickers list for a search and a selection.
class PickerFilterTest : public QObject {
    Q_OBJECT

private slots:
    void catalog_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<std::optional<QString>>("offer");
        QTest::addColumn<QString>("count");

        const QStringList browsers{"Firefox", "Files"};
        // The search is trimmed and matched without regard to case. The offer keeps the trimmed
        // text in the case it was typed ("FIRE"), because no item equals it exactly.
        QTest::newRow("padded upper-case search")
            << browsers << QString() << QStringLiteral("  FIRE ") << QStringList{"Firefox"}
            << std::optional<QString>(QStringLiteral("FIRE")) << QStringLiteral("1 of 2");
        // No offer is made because the search equals an item when case is ignored.
        QTest::newRow("equal ignoring case: no offer")
            << browsers << QString() << QStringLiteral("firefox") << QStringList{"Firefox"}
            << std::optional<QString>() << QStringLiteral("1 of 2");
        // A search of spaces only lists every item with the selection first, as an empty search
        // would, yet unlike the empty search in the next rows it still gives a count text, here "2
        // of 2".
        QTest::newRow("spaces only: as empty, still counted")
            << browsers << QStringLiteral("Files") << QStringLiteral("   ")
            << QStringList{"Files", "Firefox"} << std::optional<QString>()
            << QStringLiteral("2 of 2");
        // The leading tab is trimmed but the trailing line break is kept, so "fi\n" matches no
        // item and is offered as typed.
        QTest::newRow("tab trimmed, line break kept")
            << browsers << QString() << QStringLiteral("\tfi\n") << QStringList{}
            << std::optional<QString>(QStringLiteral("fi\n")) << QStringLiteral("0 of 2");
        // Notes moves to the front and the rest keep their order. An empty search gives an empty
        // count text.
        QTest::newRow("selection first")
            << QStringList{"Mail", "Notes", "Music"} << QStringLiteral("Notes") << QString()
            << QStringList{"Notes", "Mail", "Music"} << std::optional<QString>() << QString();
        QTest::newRow("selection not an item keeps the order")
            << QStringList{"Mail", "Notes"} << QStringLiteral("Radio") << QString()
            << QStringList{"Mail", "Notes"} << std::optional<QString>() << QString();
        // With no items, a non-empty search still gets an offer and counts as "0 of 0".
        QTest::newRow("no items, a typed name is offered")
            << QStringList{} << QString() << QStringLiteral("Radio") << QStringList{}
            << std::optional<QString>(QStringLiteral("Radio")) << QStringLiteral("0 of 0");
    }
    void catalog()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, selection);
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        QFETCH(std::optional<QString>, offer);
        QFETCH(QString, count);
        const QStringList shown = CatalogFilter::listed(items, selection, search);
        QCOMPARE(shown, listed);
        QCOMPARE(CatalogFilter::offer(items, search), offer);
        QCOMPARE(CatalogFilter::countText(int(shown.size()), int(items.size()), search), count);
    }

    void offerLabel()
    {
        // The label puts the name between curly double quotes.
        QCOMPARE(CatalogFilter::offerLabel(QStringLiteral("Radio")),
                 QStringLiteral("Use \u201CRadio\u201D"));
    }

    void icons_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("symbols");
        // Matching ignores case and finds a part of a name. Results follow the catalog's order.
        QTest::newRow("upper case finds lower-case names")
            << QStringLiteral("CIRCLE")
            << QStringList{"power.circle", "record.circle", "play.circle", "stop.circle",
                           "bolt.circle"};
        // The leading space is kept, so " clock" matches nothing.
        QTest::newRow("not trimmed") << QStringLiteral(" clock") << QStringList{};
        // The match can fall inside a word, as in "screwdriver".
        QTest::newRow("part of a name")
            << QStringLiteral("drive")
            << QStringList{"externaldrive", "internaldrive", "wrench.and.screwdriver"};
    }
    void icons()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, symbols);
        QCOMPARE(IconCatalog::filtered(search), symbols);
    }

    void allIconsWithoutSearch()
    {
        // An empty search gives back the whole catalog of 59 symbols, from power.circle to
        // poweroff.
        QCOMPARE(IconCatalog::filtered(QString()), IconCatalog::symbols());
        QCOMPARE(IconCatalog::symbols().size(), 59);
        QCOMPARE(IconCatalog::symbols().first(), QStringLiteral("power.circle"));
        QCOMPARE(IconCatalog::symbols().last(), QStringLiteral("poweroff"));
    }
};

QUORVEL_GUILESS_TEST_MAIN(PickerFilterTest)
#include "PickerFilterTest.moc"
