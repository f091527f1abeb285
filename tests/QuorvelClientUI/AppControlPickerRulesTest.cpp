/*
 * Checks the picker rules for app controls. For a single item they decide its symbol, its subtitle
 * and whether it can be used under a set of allowed control types. For a whole app they decide a
 * caption, the grouping of its items, and which app the picker shows first. The helpers build
 * items and providers from short arguments, so each data row shows only the field that decides its
 * case.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/AppControlPickerRules.h"

using namespace Quorvel;
using namespace ::EditorTest;

using Rules = AppControlPickerRules;
using Item = HostCatalog::AppControls::Item;

namespace {

// The kind string fills the item's first three fields, so items in a row differ only by kind,
// read-only, text, on and group.
Item item(const QString &kind, bool readOnly = false, std::optional<QString> text = {},
          std::optional<bool> on = {}, std::optional<QString> group = {})
{
    return Item{kind, kind, kind, group, readOnly, text, on};
}

// The app string serves as both app and name, so tests can look a provider up by either.
HostCatalog::AppControls provider(const QString &app, bool running, std::vector<Item> items = {})
{
    HostCatalog::AppControls made;
    made.app = app;
    made.name = app;
    made.isRunning = running;
    made.controls = std::move(items);
    return made;
}

// With every control type allowed, an item's usability depends only on its own kind.
const QSet<ControlType> all{ControlType::button, ControlType::toggle, ControlType::metric};

} // namespace

class AppControlPickerRulesTest : public QObject {
    Q_OBJECT

private slots:
    void items_data()
    {
        QTest::addColumn<Item>("item");
        QTest::addColumn<QSet<ControlType>>("allowed");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("usable");
        const QSet<ControlType> toggles{ControlType::toggle};
        // A toggle that reports on gets the switch symbol, and its state is added to the subtitle
        // after a middle dot.
        QTest::newRow("switch on") << item("toggle", false, {}, true) << all << "switch.2"
                                   << "Switch \u00B7 On" << true;
        // The same button counts as usable under all, but when only toggles are allowed the
        // subtitle explains why it can't be used.
        QTest::newRow("button for a switch-only action")
            << item("button") << toggles << "hand.tap"
            << "Button: this action can't use it" << false;
        // A level that has both text and an on flag shows its text, so the subtitle reads "Readout
        // · 42%", not On.
        QTest::newRow("text wins over on")
            << item("level", false, "42%", true) << all << "slider.horizontal.3"
            << "Readout \u00B7 42%" << true;
        // Read-only changes a level's symbol from the slider to the gauge, and with no text the
        // subtitle is just "Readout".
        QTest::newRow("read-only level")
            << item("level", true) << all << "gauge.with.dots.needle.50percent"
            << "Readout" << true;
        // Meter and steps stay unusable even with all types allowed, so allowing a type is not
        // enough on its own for some kinds.
        QTest::newRow("meter") << item("meter") << all << "waveform"
                               << "A live meter: not supported yet" << false;
        QTest::newRow("steps") << item("steps") << all << "questionmark.circle"
                               << "Not supported yet" << false;
    }

    void items()
    {
        QFETCH(Item, item);
        QFETCH(QSet<ControlType>, allowed);
        QFETCH(QString, symbol);
        QCOMPARE(Rules::symbol(item), symbol);
        QFETCH(QString, subtitle);
        QCOMPARE(Rules::subtitle(item, allowed), subtitle);
        QFETCH(bool, usable);
        QCOMPARE(Rules::isUsable(item, allowed), usable);
    }

    void captions()
    {
        const auto p = provider("p", true, {item("toggle"), item("button"), item("meter")});
        // Only the toggle and the button are usable under all (the meter never is), giving 2; with
        // only metric allowed none fits, giving 0. An app that isn't running says so instead of
        // giving a count.
        QCOMPARE(Rules::caption(p, all), "2 to use");
        QCOMPARE(Rules::caption(p, {ControlType::metric}), "0 to use");
        QCOMPARE(Rules::caption(provider("q", false, {item("toggle")}), all), "Not running");
    }

    void groupsAreRunsOfConsecutiveItems()
    {
        // The groups go A, A, none, A, which gives three groups: a group is a run of neighbouring
        // items, so the last A starts a new group instead of joining the first.
        const auto p =
            provider("p", true,
                     {item("toggle", false, {}, {}, "A"), item("button", false, {}, {}, "A"),
                      item("level"), item("toggle", false, {}, {}, "A")});
        const QList<Rules::Group> groups = Rules::groups(p);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, std::optional<QString>("A"));
        QCOMPARE(groups.at(0).items.size(), size_t(2));
        QCOMPARE(groups.at(1).name, std::nullopt);
        QCOMPARE(groups.at(2).items.size(), size_t(1));
    }

    void theDefaultOnlyGuidesTheEye_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("firstRuns");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notOffered");
        // "first" never runs and "second" runs unless firstRuns is set. With no bound app, the
        // first running provider is shown.
        QTest::newRow("none bound: the first running") << "" << false << "second" << false;
        // Here "second" is also stopped, so nothing runs and the picker falls back to the first
        // provider.
        QTest::newRow("none bound, none running: the first") << "" << true << "first" << false;
        QTest::newRow("bound and offered") << "first" << false << "first" << false;
        // An app that is bound but missing from the list is still shown, so the choice isn't lost,
        // and it is flagged as not offered.
        QTest::newRow("bound, no longer offered: kept and said so")
            << "gone" << false << "gone" << true;
    }

    void theDefaultOnlyGuidesTheEye()
    {
        QFETCH(QString, app);
        QFETCH(bool, firstRuns);
        std::vector<HostCatalog::AppControls> providers{provider("first", false),
                                                        provider("second", !firstRuns)};
        QFETCH(QString, shown);
        QCOMPARE(Rules::shownApp(providers, app), shown);
        QFETCH(bool, notOffered);
        QCOMPARE(Rules::isNotOffered(providers, app), notOffered);
        // With no providers and nothing bound, the shown app is empty.
        QCOMPARE(Rules::shownApp({}, ""), "");
    }
};

QUORVEL_GUILESS_TEST_MAIN(AppControlPickerRulesTest)
#include "AppControlPickerRulesTest.moc"
