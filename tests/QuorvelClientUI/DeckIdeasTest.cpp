/*
 * Tests DeckIdeas::ideas, which takes an optional HostCatalog and the deck's existing controls and
 * returns suggested actions in order. The helpers build catalog items, per-app control offers and
 * installed apps from desktop entries. usingTarget() makes a single control that refers to a
 * target, either as its shell action or as its status check, so that target counts as in use. The
 * slots cover several cases: having no catalog, the free-disk readout fallback, switches for the
 * toggles of running apps, and which app and shortcut get chosen. They also check the order across
 * those sources and how idea ids avoid ids already in the deck.
 */
#include "EditorTestSupport.h"
#include "TestEntry.h"

#include "QuorvelClientUI/Editor/DeckIdeas.h"

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

using Item = HostCatalog::AppControls::Item;

Item catalogItem(const QString &id, const QString &name, const QString &kind)
{
    // The remaining item fields are left empty or false; only id, name and kind matter to these
    // tests.
    return Item{id, name, kind, std::nullopt, false, std::nullopt, std::nullopt};
}

HostCatalog::AppControls offer(const QString &app, bool running, std::vector<Item> items)
{
    HostCatalog::AppControls made;
    made.app = app;
    // The display name is the last dot-separated part of the app id: "org.x.Mixer" gives "Mixer".
    made.name = app.section(u'.', -1);
    made.isRunning = running;
    made.controls = std::move(items);
    return made;
}

HostCatalog::App installed(const QString &name, const QString &entry)
{
    // The path is the applications directory plus the entry, which is also kept on its own as the
    // third field.
    return {name, "/usr/share/applications/" + entry, entry};
}

QStringList idsOf(const std::vector<DeckIdeas::Idea> &ideas)
{
    QStringList ids;
    for (const DeckIdeas::Idea &idea : ideas)
        ids.append(idea.id);
    return ids;
}

QStringList labelsOf(const std::vector<DeckIdeas::Idea> &ideas)
{
    QStringList labels;
    for (const DeckIdeas::Idea &idea : ideas)
        labels.append(idea.label);
    return labels;
}

// The control's id and title are fixed; only the target and whether it is an action or a check
// vary.
std::vector<Control> usingTarget(const QString &target, bool asCheck = false)
{
    Control used = control("used", "Used", ControlType::button);
    if (asCheck)
        used.statusCheck = check(StatusCheck::Kind::shellOutput, target);
    else
        used.action = action(Action::Kind::shell, target);
    return {used};
}

} // namespace

// Ready-made actions suggested from what a host offers.
class DeckIdeasTest : public QObject {
    Q_OBJECT

private slots:
    // With no catalog there are no ideas, even when the deck already has controls.
    void noCatalogNoIdeas()
    {
        QVERIFY(DeckIdeas::ideas(std::nullopt, {}).empty());
        QVERIFY(DeckIdeas::ideas(std::nullopt, usingTarget("x")).empty());
    }

    void emptyCatalogOffersTheDiskReadout()
    {
        // An empty catalog still yields exactly one idea, the disk readout, checked every 60
        // seconds.
        const auto ideas = DeckIdeas::ideas(HostCatalog{}, {});
        QCOMPARE(idsOf(ideas), QStringList{"disk"});
        QCOMPARE(ideas.front().label, QString("Free disk space"));
        Control disk = control("free_disk_space", "Free disk space", ControlType::metric);
        disk.icon = "internaldrive";
        disk.statusCheck = check(StatusCheck::Kind::shellOutput, freeDiskCommand, 60);
        QCOMPARE(ideas.front().control, disk);
    }

    void diskReadoutOnlyWhenNoCheckShowsIt_data()
    {
        QTest::addColumn<bool>("asCheck");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("shown by a check") << true << QStringList{};
        QTest::newRow("run only as an action") << false << QStringList{"disk"};
    }
    // The readout is dropped only when the command already appears as a status check; as an
    // action, it is still offered.
    void diskReadoutOnlyWhenNoCheckShowsIt()
    {
        QFETCH(bool, asCheck);
        QFETCH(QStringList, ids);
        QCOMPARE(idsOf(DeckIdeas::ideas(HostCatalog{}, usingTarget(freeDiskCommand, asCheck))),
                 ids);
    }

    // The stopped app's toggle and the running app's button and level are all passed over; only
    // the running app's toggle becomes a switch, followed by the disk readout.
    void offersSwitchesOfRunningApps()
    {
        HostCatalog catalog;
        catalog.appControls = {
            offer("org.x.Stopped", false, {catalogItem("power", "Power", "toggle")}),
            offer("org.x.Mixer", true,
                  {catalogItem("go", "Go", "button"), catalogItem("vol", "Volume", "level"),
                   catalogItem("mute", "Mute", "toggle")})};
        const auto ideas = DeckIdeas::ideas(catalog, {});
        QCOMPARE(labelsOf(ideas), (QStringList{"Switch for Mute", "Free disk space"}));
        QCOMPARE(ideas.front().control.onAction, appControlAction("org.x.Mixer", "mute", "on"));
        QCOMPARE(ideas.front().control.icon, std::optional<QString>("switch.2"));
    }

    void skipsSwitchesAlreadyBound()
    {
        HostCatalog catalog;
        catalog.appControls = {offer("org.x.Mixer", true, {catalogItem("mute", "Mute", "toggle")}),
                               offer("org.x.Desk", true, {catalogItem("lamp", "Lamp", "toggle")})};
        Control bound = control("mute", "Mute", ControlType::toggle);
        bound.onAction = appControlAction("org.x.Mixer", "mute", "on");
        bound.offAction = appControlAction("org.x.Mixer", "mute", "off");
        bound.statusCheck =
            check(StatusCheck::Kind::appControl, "org.x.Mixer", std::nullopt, "mute");
        QCOMPARE(labelsOf(DeckIdeas::ideas(catalog, {bound})).value(0), QString("Switch for Lamp"));

        // Same on and off actions but a shell check: the mute switch is offered again, so a toggle
        // counts as bound only with the app-control check as well.
        Control partly = bound;
        partly.statusCheck = check(StatusCheck::Kind::shellExitCode, "true");
        QCOMPARE(labelsOf(DeckIdeas::ideas(catalog, {partly})).value(0),
                 QString("Switch for Mute"));
    }

    // An empty label means no "app" idea. Preferred apps win in list order unless already used.
    // Otherwise the first running app that is installed and isn't this program is chosen, so in
    // the third row the first and second running entries are both skipped.
    void choosesAnApp_data()
    {
        QTest::addColumn<std::vector<HostCatalog::App>>("apps");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QString>("usedTarget");
        QTest::addColumn<QString>("label");
        const std::vector<HostCatalog::App> players{
            installed("Rhythmbox", "org.gnome.Rhythmbox3.desktop"),
            installed("Spotify", "spotify.desktop")};
        QTest::newRow("first preferred") << players << QStringList{} << ""
                                         << "Switch for Rhythmbox";
        QTest::newRow("preferred one in use") << players << QStringList{} << "Rhythmbox"
                                              << "Switch for Spotify";
        const std::vector<HostCatalog::App> others{
            installed("Quorvel", "com.vantrel.quorvel.desktop"),
            installed("Gedit", "org.gnome.gedit.desktop")};
        QTest::newRow("running app, not this one")
            << others << QStringList{"Quorvel", "Terminal", "Gedit"} << ""
            << "Switch for Gedit";
        QTest::newRow("running but not installed") << others << QStringList{"Terminal"} << ""
                                                   << "";
        QTest::newRow("running app in use") << others << QStringList{"Gedit"} << "Gedit"
                                            << "";
    }
    void choosesAnApp()
    {
        QFETCH(std::vector<HostCatalog::App>, apps);
        QFETCH(QStringList, running);
        QFETCH(QString, usedTarget);
        QFETCH(QString, label);
        HostCatalog catalog;
        catalog.apps = apps;
        catalog.runningApps = running;
        const auto existing =
            usedTarget.isEmpty() ? std::vector<Control>{} : usingTarget(usedTarget);
        const auto ideas = DeckIdeas::ideas(catalog, existing);
        const auto app = std::find_if(ideas.cbegin(), ideas.cend(),
                                      [](const DeckIdeas::Idea &idea) { return idea.id == "app"; });
        // Falls back to an empty label when no idea has the id "app".
        QCOMPARE(app == ideas.cend() ? QString() : app->label, label);
    }

    void appSwitchQuitsWithAShortcutWhenThereIsOne_data()
    {
        QTest::addColumn<QStringList>("shortcuts");
        QTest::addColumn<Action>("offAction");
        // A catalog shortcut that closes the app is expected as the switch's off action, with a 30
        // second timeout; without one, the quit form is used.
        QTest::newRow("shortcut") << QStringList{"CLOSE spotify"}
                                  << action(Action::Kind::shortcut, "CLOSE spotify", 30);
        QTest::newRow("quit form")
            << QStringList{}
            << action(Action::Kind::applescript, "tell application \"Spotify\" to quit");
    }
    void appSwitchQuitsWithAShortcutWhenThereIsOne()
    {
        QFETCH(QStringList, shortcuts);
        QFETCH(Action, offAction);
        HostCatalog catalog;
        catalog.apps = {installed("Spotify", "spotify.desktop")};
        catalog.shortcuts = shortcuts;
        // The quit shortcut is in use, so it is not offered as a button of its own.
        std::vector<Control> existing =
            shortcuts.isEmpty() ? std::vector<Control>{} : usingTarget(shortcuts.front());
        const auto ideas = DeckIdeas::ideas(catalog, existing);
        QCOMPARE(ideas.front().id, QString("app"));
        QCOMPARE(ideas.front().control.offAction, std::optional(offAction));
        // Either way, whether the app is running is checked by its process name.
        QCOMPARE(ideas.front().control.statusCheck,
                 std::optional(check(StatusCheck::Kind::processRunning, "Spotify")));
    }

    void choosesAShortcut_data()
    {
        QTest::addColumn<QStringList>("shortcuts");
        QTest::addColumn<QString>("usedTarget");
        QTest::addColumn<QString>("label");
        // Shortcuts with the default untitled names are skipped, but the match is case-sensitive:
        // the lower-case name counts as a real one.
        QTest::newRow("untitled ones skipped")
            << QStringList{"New Shortcut", "New Shortcut 2", "Morning"} << ""
            << "Button for Morning";
        QTest::newRow("lower case is a real name") << QStringList{"new shortcut"} << ""
                                                   << "Button for new shortcut";
        QTest::newRow("in use") << QStringList{"Morning", "Evening"} << "Morning"
                                << "Button for Evening";
    }
    void choosesAShortcut()
    {
        QFETCH(QStringList, shortcuts);
        QFETCH(QString, usedTarget);
        QFETCH(QString, label);
        HostCatalog catalog;
        catalog.shortcuts = shortcuts;
        const auto existing =
            usedTarget.isEmpty() ? std::vector<Control>{} : usingTarget(usedTarget);
        const auto ideas = DeckIdeas::ideas(catalog, existing);
        QCOMPARE(ideas.front().label, label);
        // The shortcut's name is recovered from the label: "Button for Evening" gives "Evening".
        QCOMPARE(ideas.front().control.action,
                 std::optional(
                     action(Action::Kind::shortcut, label.mid(QString("Button for ").size()))));
    }

    // With one candidate from each source, the ideas come in source order and the disk readout is
    // left out. The single installed app yields the app idea even though nothing is running.
    void showsAtMostThree()
    {
        HostCatalog catalog;
        catalog.appControls = {offer("org.x.Mixer", true, {catalogItem("mute", "Mute", "toggle")})};
        catalog.apps = {installed("Firefox ESR", "firefox-esr.desktop")};
        catalog.shortcuts = {"Morning"};
        const auto ideas = DeckIdeas::ideas(catalog, {});
        QCOMPARE(idsOf(ideas), (QStringList{"appControl", "app", "shortcut"}));
    }

    void idsAvoidTheDeckOnly()
    {
        HostCatalog catalog;
        catalog.shortcuts = {"Morning"};
        Control taken = control("morning", "Other", ControlType::button);
        taken.action = action(Action::Kind::shell, "true");
        const auto ideas = DeckIdeas::ideas(catalog, {taken});
        // The id comes from the shortcut's name in lower case, and "_2" is added because the deck
        // already has "morning", even though that control's title and target differ.
        QCOMPARE(ideas.front().control.id, QString("morning_2"));
    }
};

// Runs the slots without a GUI.
QUORVEL_GUILESS_TEST_MAIN(DeckIdeasTest)
#include "DeckIdeasTest.moc"
