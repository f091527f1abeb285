// The add-action sheet at each of its steps and the popovers behind an action's chips, over a
// scripted link to a host whose catalog offers apps, shortcuts and another app's controls.

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AppControlPopover.h"
#include "QuorvelEditorViews/IntervalPopover.h"
#include "QuorvelEditorViews/MetricSourcePopover.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelEditorViews/TypePopover.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The view name that every add-action sheet page is registered under.
const QString sheetView = QStringLiteral("AddActionSheet");
// Tall enough for the tallest step, the review with a result and the switch option.
constexpr int sheetHeight = 640;
// The width of a popover's content, inside its padding.
constexpr int popoverWidth = 480;

using Item = HostCatalog::AppControls::Item;

// Builds the catalog the step pages pick from. It holds two shortcuts and two apps, each app given
// as three strings, with Rhythmbox listed as running. It also holds two apps with controls: the
// player has four controls and the lamp has none.
HostCatalog catalog()
{
    HostCatalog made;
    made.shortcuts = {QStringLiteral("Morning"), QStringLiteral("Quit Rhythmbox")};
    made.apps = {{QStringLiteral("Firefox ESR"),
                  QStringLiteral("/usr/share/applications/firefox-esr.desktop"),
                  QStringLiteral("firefox-esr.desktop")},
                 {QStringLiteral("Rhythmbox"),
                  QStringLiteral("/usr/share/applications/org.gnome.Rhythmbox3.desktop"),
                  QStringLiteral("org.gnome.Rhythmbox3.desktop")}};
    made.runningApps = {QStringLiteral("Rhythmbox")};
    HostCatalog::AppControls player;
    player.app = QStringLiteral("a.b.Player");
    player.name = QStringLiteral("Player Pro");
    player.isRunning = true;
    // The player's items are filled by position. Mute sets the last optional field to true, volume
    // sets the one before it to "42%", and skip and peak leave both empty.
    player.controls = {
        Item{QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("toggle"),
             QStringLiteral("Sound"), false, std::nullopt, true},
        Item{QStringLiteral("volume"), QStringLiteral("Volume"), QStringLiteral("level"),
             QStringLiteral("Sound"), false, QStringLiteral("42%"), std::nullopt},
        Item{QStringLiteral("skip"), QStringLiteral("Skip"), QStringLiteral("button"), std::nullopt,
             false, std::nullopt, std::nullopt},
        Item{QStringLiteral("peak"), QStringLiteral("Peak"), QStringLiteral("meter"), std::nullopt,
             false, std::nullopt, std::nullopt}};
    // The lamp gets an id and a name but no controls.
    HostCatalog::AppControls lamp;
    lamp.app = QStringLiteral("c.d.Lamp");
    lamp.name = QStringLiteral("Desk Lamp");
    made.appControls = {player, lamp};
    return made;
}

// Makes a scripted client that the session keeps, so it outlives any widget built over it. Before
// a view sees it, the client is connected to "Studio" with an empty deck named "Desk". Passing
// withCatalog as false leaves the catalog unset, for the before-catalog and no-catalog pages.
ScriptedEditorClient *client(GallerySession &session, bool withCatalog = true)
{
    auto *made = session.keep(std::make_unique<ScriptedEditorClient>());
    made->connectTo(QStringLiteral("Studio"), Deck{QStringLiteral("Desk"), {}});
    if (withCatalog)
        made->setCatalog(catalog());
    // Sets the outcome a try on this client gives: a successful action with output "hi". The
    // review-tried page is the one that tries.
    made->setTestOutcome(ClientTestOutcome::action(true, QStringLiteral("hi")));
    return made;
}

using Setup = std::function<void(AddActionFlow &)>;

// Turns a page's setup into a page builder. Each build makes a fresh client and builds the sheet
// with preset as its preset control. It then runs setup on the sheet's flow, so the steps are
// driven before the page is shown.
std::function<QWidget *(GallerySession &)>
sheet(Setup setup, std::optional<Control> preset = std::nullopt, bool withCatalog = true)
{
    // Everything is captured by value, because the returned function runs after sheet() returns,
    // once for each build.
    return [setup, preset, withCatalog](GallerySession &session) -> QWidget * {
        auto *made =
            new AddActionSheet(*client(session, withCatalog), {}, preset, std::nullopt, {});
        // Setup runs after construction, so the flow it drives is the sheet's own. The size is set
        // last, whatever step setup reached.
        setup(made->flow());
        made->resize(AddActionSheet::sheetWidth, sheetHeight);
        return made;
    };
}

// A popover's content as the card shows it: in a framed box with the popover's padding.
QWidget *framed(QWidget *content)
{
    // A styled panel that fills its background, with the popover padding on all four sides. Its
    // width is the content width plus the padding twice; for a padding of 12 that gives 480 + 24 =
    // 504.
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(Popover::padding, Popover::padding, Popover::padding,
                               Popover::padding);
    layout->addWidget(content);
    frame->setFixedWidth(popoverWidth + 2 * Popover::padding);
    return frame;
}

// A value kept for the life of the run, edited by a popover.
template<typename T> EditBinding<T> held(GallerySession &session, T value)
{
    // The value lives in the session rather than in the binding. The getter and the setter
    // therefore share one copy that lasts for the whole run. The getter returns a copy, and the
    // setter overwrites the kept value in place.
    auto *kept = session.keep(std::make_unique<T>(std::move(value)));
    return {[kept] { return *kept; }, [kept](const T &next) { *kept = next; }};
}

Action action(Action::Kind kind, const QString &target)
{
    // Sets only the kind and the target; the three trailing optional fields stay empty. Pages set
    // them afterwards where needed, as the app-control popover page does.
    return Action{kind, target, std::nullopt, std::nullopt, std::nullopt};
}

Control shortcutButton()
{
    // Makes a shortcut button for "Morning", which the catalog's shortcuts include, with an empty
    // second argument.
    return shortcutButtonControl(QStringLiteral("Morning"), {});
}

// Registers each page under a view name and a state name, and every entry here skips discovery.
// The sheet entries differ only in what their setup drives and in the preset or catalog they pass.
const GalleryRegistry::Registration pages{
    {sheetView, QStringLiteral("step1"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &) {})},
    {sheetView, QStringLiteral("step1-before-catalog"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &) {}, std::nullopt, false)},
    {sheetView, QStringLiteral("app-switch"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         // Chooses switching an app, then picks Rhythmbox, which the catalog lists both as an app
         // and as running.
         flow.chooseIntent(AddActionFlow::Intent::appSwitch);
         flow.details().setApp(QStringLiteral("Rhythmbox"));
     })},
    {sheetView, QStringLiteral("app-switch-empty"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) { flow.chooseIntent(AddActionFlow::Intent::appSwitch); })},
    {sheetView, QStringLiteral("app-control"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::appControl);
         // The app id and control id match the catalog's player entry and its mute item.
         flow.details().setControlApp(QStringLiteral("a.b.Player"));
         flow.details().setControlItem(QStringLiteral("mute"));
     })},
    {sheetView, QStringLiteral("shortcut"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::shortcut);
         flow.details().setShortcut(QStringLiteral("Morning"));
     })},
    {sheetView, QStringLiteral("command"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) { flow.chooseIntent(AddActionFlow::Intent::command); })},
    {sheetView, QStringLiteral("value"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) { flow.chooseIntent(AddActionFlow::Intent::value); })},
    {sheetView, QStringLiteral("value-command"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::value);
         // Clears the preset before setting a custom value, so the value step holds a command of
         // its own instead of a preset.
         flow.details().setValuePreset(std::nullopt);
         flow.details().setCustomValue(QStringLiteral("date +%H:%M"));
     })},
    {sheetView, QStringLiteral("review"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::command);
         flow.details().setCommand(QStringLiteral("echo hi"));
         // Moves to review only after the command is set, so review has a command to show.
         flow.continueToReview();
     })},
    {sheetView, QStringLiteral("review-long-command"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::command);
         flow.details().setCommand(
             QStringLiteral("rsync --archive --delete ~/Music/ "
                            "backup@studio.local:/srv/backups/music/ && notify-send "
                            "'Music backed up'"));
         flow.continueToReview();
     })},
    // A command of two lines whose first hides a direction override: the step's crumb shows the
    // first line and "…", the description the override's code.
    {sheetView, QStringLiteral("review-hidden-characters"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::command);
         // U+202C pops the override, so only the text between the two marks is reversed.
         flow.details().setCommand(QStringLiteral("echo \u202Elive\u202C\nnotify-send done"));
         flow.continueToReview();
     })},
    {sheetView, QStringLiteral("review-tried"), GalleryPass::withoutDiscovery,
     sheet([](AddActionFlow &flow) {
         flow.chooseIntent(AddActionFlow::Intent::command);
         flow.details().setCommand(QStringLiteral("echo hi"));
         flow.continueToReview();
         flow.review().setName(QStringLiteral("Say Hi"));
         // Names the action before trying it, then tries only the action part; the try gets the
         // outcome set on the client.
         flow.review().tryPart(ActionTry::Part::action);
     })},
    {sheetView, QStringLiteral("review-switch"), GalleryPass::withoutDiscovery,
     sheet(
         [](AddActionFlow &flow) {
             // No intent is chosen here. The sheet is built with the shortcut button as its
             // preset, and setup only turns on making a switch whose status app is Rhythmbox.
             flow.review().setMakeSwitch(true);
             flow.review().setSwitchStatusApp(QStringLiteral("Rhythmbox"));
         },
         shortcutButton())},
    {QStringLiteral("ActionPopover"), QStringLiteral("open-app"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // Each popover page frames a popover over a held value and a fresh client that has a
         // catalog. The first argument is a phrase passed to the popover as given.
         return framed(new ActionPopover(
             QStringLiteral("Turning it on…"),
             held(session, action(Action::Kind::app, QStringLiteral("Rhythmbox"))),
             *client(session)));
     }},
    {QStringLiteral("ActionPopover"), QStringLiteral("command"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         return framed(new ActionPopover(
             QStringLiteral("Pressing it…"),
             held(session, action(Action::Kind::shell, QStringLiteral("echo hi"))),
             *client(session)));
     }},
    {QStringLiteral("ActionPopover"), QStringLiteral("hidden-characters"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         return framed(new ActionPopover(
             QStringLiteral("Pressing it…"),
             held(session, action(Action::Kind::shell, QStringLiteral("echo \u202Elive\u202C"))),
             *client(session)));
     }},
    {QStringLiteral("ActionPopover"), QStringLiteral("app-control"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // An app-control action needs the app as target and also a control id and a value. The
         // helper leaves those empty, so they are set here.
         Action bound = action(Action::Kind::appControl, QStringLiteral("a.b.Player"));
         bound.control = QStringLiteral("mute");
         bound.value = QStringLiteral("off");
         return framed(new ActionPopover(QStringLiteral("Pressing it…"), held(session, bound),
                                         *client(session)));
     }},
    {QStringLiteral("StatusPopover"), QStringLiteral("running"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // A processRunning check with Rhythmbox as its target; its last two fields stay empty.
         return framed(new StatusPopover(
             held(session, StatusCheck{StatusCheck::Kind::processRunning,
                                       QStringLiteral("Rhythmbox"), std::nullopt, std::nullopt}),
             *client(session)));
     }},
    {QStringLiteral("StatusPopover"), QStringLiteral("command"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // The check's target is a command; pgrep -x exits with status zero only while a process
         // named exactly sonobus exists.
         return framed(
             new StatusPopover(held(session, StatusCheck{StatusCheck::Kind::shellExitCode,
                                                         QStringLiteral("pgrep -x sonobus"),
                                                         std::nullopt, std::nullopt}),
                               *client(session)));
     }},
    {QStringLiteral("TypePopover"), QStringLiteral("switch"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // The type popover is given a whole control, an app switch for Rhythmbox, and no client.
         return framed(new TypePopover(
             held(session, appSwitchControl(QStringLiteral("Rhythmbox"), std::nullopt, {}))));
     }},
    {QStringLiteral("MetricSourcePopover"), QStringLiteral("preset"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // Only the preset readout's status check is held, taken out of the control that was made.
         // The * relies on presetReadoutControl having set statusCheck.
         return framed(new MetricSourcePopover(
             held(session, *presetReadoutControl(ValuePreset::uptime(), {}, {}, 0).statusCheck),
             *client(session)));
     }},
    {QStringLiteral("IntervalPopover"), QStringLiteral("extra"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // Holds an optional double set to 45.
         return framed(new IntervalPopover(held(session, std::optional<double>(45))));
     }},
    {QStringLiteral("AppControlPopover"), QStringLiteral("bound"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // Starts from an app switch and rebinds it with useAppControl to the player's mute item
         // as a toggle, so the popover opens on a bound control.
         Control control = appSwitchControl(QStringLiteral("Mute"), std::nullopt, {});
         useAppControl(control, QStringLiteral("a.b.Player"), QStringLiteral("mute"),
                       ControlType::toggle);
         return framed(new AppControlPopover(held(session, control), *client(session)));
     }},
    {QStringLiteral("AppControlPopover"), QStringLiteral("no-catalog"),
     GalleryPass::withoutDiscovery,
     [](GallerySession &session) -> QWidget * {
         // The same unbound switch, over a client that was given no catalog.
         return framed(new AppControlPopover(
             held(session, appSwitchControl(QStringLiteral("Mute"), std::nullopt, {})),
             *client(session, false)));
     }},
};

} // namespace

} // namespace Quorvel
