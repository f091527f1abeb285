/*
 * Builds each of the program's windows in a named state over a real application state, for tests
 * that walk every window. A Recipe names the roles to store, whether to meet a test host and with
 * a stored code, the maker of the window and an optional step taken once it is shown. show() runs
 * these in a fixed order: start() clears the client settings, stores the roles and makes the
 * SetupApp; settle() waits for the app's own host and for the test host; the maker builds the
 * window; it is shown and made active; then the optional step runs and pending events are flushed.
 * Scene owns every piece a window is built over, so the window must go before them.
 */
#pragma once

#include "Quorvel/AppMenu.h"
#include "Quorvel/Outside/LinkApprovalAlert.h"
#include "Quorvel/Outside/LinkApprovals.h"
#include "Quorvel/Outside/Updater.h"
#include "Quorvel/Setup/OnboardingWindow.h"
#include "Quorvel/Setup/SettingsWindow.h"
#include "Quorvel/UnsavedEditsQuestion.h"
#include "QuorvelHostKit/Service/HostActivity.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "ClientTestSupport.h"
#include "SettleLayouts.h"
#include "SetupFixture.h"
#include "TestHost.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

// The program's own windows in their main states, for tests that walk every window.
namespace WindowScenes {

using namespace Quorvel;
using namespace Quorvel::ClientTest;
using namespace Quorvel::SetupTest;
using Step = OnboardingFlow::Step;

// A feed on loopback that nothing serves: nothing here checks it.
inline const QUrl unservedFeed(QStringLiteral("https://127.0.0.1:9/appcast.xml"));

// One of the program's windows in one of its states over a real application state, with a real
// host in this process where the state needs one. The window goes first.
struct Scene {
    // The name the host that the remote meets goes by (one of its own by default), and its deck.
    QString hostName;
    // The deck handed to the TestHost that settle() starts, so a paired model gets these controls.
    Deck deck = sampleDeck();
    // Made only by settle() when the recipe meets a host; otherwise it stays null.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<SetupApp> app;
    // The settings window's services point at this and at the updater, so both must live as long
    // as the window.
    LinkApprovals approvals;
    Updater updater{unservedFeed, QStringLiteral("1.0")};
    std::unique_ptr<QWidget> window;
    // A window over it that the scene is about (a popover), when there is one.
    QPointer<QWidget> popup;

    // The destructor body runs before any member is destroyed, so the window goes while the app
    // state, approvals and updater it was built over still exist.
    ~Scene() { window.reset(); }

    // Every scene starts from no stored client settings, so nothing from an earlier row carries
    // over; the roles are stored before the SetupApp is made.
    void start(bool remote, bool hosting)
    {
        openClientSettings()->clear();
        storeRoles(remote, hosting);
        app = std::make_unique<SetupApp>();
    }

    // Hosting: listening. A remote that meets the small test host: needing its code, or with
    // its code stored, showing its actions.
    bool settle(bool meetHost, bool paired)
    {
        // An app that hosts must have a port before anything meets it; waiting longer than
        // answerLimitMs fails the scene.
        if (HostCoordinator *running = app->state->host()) {
            if (!QTest::qWaitFor([running] { return running->port().has_value(); }, answerLimitMs))
                return false;
        }
        // Recipes that don't meet a host stop here, whatever paired says.
        if (!meetHost)
            return true;
        // An empty hostName falls back to uniqueHostName().
        host = std::make_unique<TestHost>(firstCode(), deck,
                                          hostName.isEmpty() ? uniqueHostName() : hostName);
        // For a paired scene the code is saved under the host's ID before the model connects, so
        // it is already stored when the model meets the host.
        if (!host->start() || (paired && !Keyring().save(firstCode(), host->hostID())))
            return false;
        app->model.connectTo(host->listing());
        ClientModel &model = app->model;
        // Paired scenes are ready once the model holds a deck; unpaired ones once its status asks
        // for pairing; either wait gives up after answerLimitMs.
        return QTest::qWaitFor(
            [&model, paired] {
                return paired ? model.deck().has_value()
                              : model.status().kind() == ClientConnectionStatus::Kind::needsPairing;
            },
            answerLimitMs);
    }

    OnboardingWindow *setUp(Step step)
    {
        auto *made = new OnboardingWindow(*app->state, {});
        // The scene takes ownership at once, before the flow is touched.
        window.reset(made);
        // Hosting is wanted on the host step, or on any step when the app state already runs a
        // host; remote is wanted on every step except host. For example, "set-up, done" with
        // hosting stored wants both.
        made->flow().setWantsHosting(step == Step::host || app->state->host());
        made->flow().setWantsRemote(step != Step::host);
        // The flow is moved one step at a time, so every step before the asked one is passed
        // through as a user would.
        while (made->flow().step() != step)
            made->flow().move(1);
        return made;
    }

    SettingsWindow *settings(const QString &tag)
    {
        // One sender is recorded before the window is made, so the general tab opens with an
        // entry; the "approval later" recipe adds a second one with false after the window is
        // shown.
        approvals.record(QStringLiteral("org.example.Launcher.desktop"), QStringLiteral("Launcher"),
                         true);
        // The services point into this scene, which outlives the window.
        SettingsWindow::Services services;
        services.general.approvals = &approvals;
        services.updater = &updater;
        services.version = QStringLiteral("1.0");
        auto *made = new SettingsWindow(*app->state, services);
        window.reset(made);
        made->selectTab(tag);
        return made;
    }
};

// A row of the recipe table: remote and hosting go to start(), meetHost and paired to settle(),
// make builds the window.
struct Recipe {
    bool remote = false;
    bool hosting = false;
    bool meetHost = false;
    bool paired = false;
    std::function<void(Scene &)> make;
    // What changes once the window is shown: parts made then.
    std::function<bool(Scene &)> then = nullptr;
};

// The table is built on the first call and kept; std::map keeps it sorted by screen name, so the
// tests' rows come in that order.
inline const std::map<QString, Recipe> &recipes()
{
    // Each helper turns a step or tag into a maker that captures it by value, so the maker still
    // holds it when called later.
    const auto setUp = [](Step step) { return [step](Scene &scene) { scene.setUp(step); }; };
    const auto settings = [](const QString &tag) {
        return [tag](Scene &scene) { scene.settings(tag); };
    };
    const auto menu = [](Scene &scene) {
        scene.window = std::make_unique<AppMenu>(*scene.app->state);
    };
    static const std::map<QString, Recipe> all{
        {"set-up, welcome", {false, false, false, false, setUp(Step::welcome)}},
        {"set-up, host", {false, false, false, false, setUp(Step::host)}},
        {"set-up, hosting", {false, true, false, false, setUp(Step::host)}},
        {"set-up, remote", {false, false, false, false, setUp(Step::remote)}},
        {"set-up, looking", {true, false, false, false, setUp(Step::remote)}},
        {"set-up, pairing", {true, false, true, false, setUp(Step::remote)}},
        {"set-up, connected", {true, false, true, true, setUp(Step::remote)}},
        {"set-up, done", {true, true, false, false, setUp(Step::done)}},
        {"settings, general", {true, true, false, false, settings("general")}},
        {"settings, this computer", {false, true, false, false, settings("host")}},
        {"settings, this computer, not hosting", {false, false, false, false, settings("host")}},
        {"settings, activity",
         {false, true, false, false,
          [](Scene &scene) {
              // The host needs hosting to be stored; two entries, one ok and one failed with its
              // output, are added before the window is made, so it opens with them.
              HostCoordinator *host = scene.app->state->host();
              host->addActivity(HostActivity::make(
                  QStringLiteral("iPad"), QStringLiteral("Ran Lamp"), HostActivity::Outcome::ok));
              host->addActivity(HostActivity::make(
                  QStringLiteral("Mac mini"), QStringLiteral("Ran Build"),
                  HostActivity::Outcome::failed, QStringLiteral("make: *** Error 1")));
              scene.settings("activity");
          }}},
        {"settings, updates", {false, false, false, false, settings("updates")}},
        {"menu, off", {false, false, false, false, menu}},
        {"menu, hosting", {false, true, false, false, menu}},
        {"menu, pairing", {true, false, true, false, menu}},
        {"menu, connected", {true, true, true, true, menu}},
        {"approval question",
         {false, false, false, false,
          [](Scene &scene) {
              // The alert is built here and owned by the scene like any other window.
              scene.window.reset(LinkApprovalAlert::build(
                  {LinkSender{QStringLiteral("org.example.Editor.desktop"),
                              QStringLiteral("Text Editor")},
                   QStringLiteral("Desk Lamp"), QStringLiteral("Studio")}));
          }}},
        {"menu, actions come later",
         {true, true, false, false, menu, [](Scene &scene) { return scene.settle(true, true); }}},
        {"set-up, connected later",
         {true, false, false, false, setUp(Step::remote),
          [](Scene &scene) { return scene.settle(true, true); }}},
        {"settings, general, approval later",
         {true, true, false, false, settings("general"),
          [](Scene &scene) {
              scene.approvals.record(QStringLiteral("org.example.Mail.desktop"),
                                     QStringLiteral("Mail"), false);
              return true;
          }}},
        {"settings, activity comes later",
         {false, true, false, false, settings("activity"),
          [](Scene &scene) {
              scene.app->state->host()->addActivity(HostActivity::make(
                  QStringLiteral("iPad"), QStringLiteral("Ran Lamp"), HostActivity::Outcome::ok));
              return true;
          }}},
        {"quit question",
         {false, false, false, false,
          [](Scene &scene) {
              // One entry with the count 2 and no parent.
              scene.window.reset(
                  UnsavedEditsQuestion::make({{QStringLiteral("Studio"), 2}}, nullptr));
          }}},
    };
    return all;
}

// The screen made, shown and active, with what comes once it is shown.
inline bool show(Scene &scene, const QString &screen)
{
    // An unknown screen name makes at() throw std::out_of_range.
    const Recipe &recipe = recipes().at(screen);
    scene.start(recipe.remote, recipe.hosting);
    // The host state is settled before the window is made, so the window is built over it.
    if (!scene.settle(recipe.meetHost, recipe.paired))
        return false;
    recipe.make(scene);
    QWidget *window = scene.window.get();
    window->show();
    QApplication::setActiveWindow(window);
    // A window that never becomes active fails the scene before the later step can run.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    if (!recipe.then)
        return true;
    // The step's own result is returned only after posted events are sent and the queue is run, so
    // what the step changed has been handled before the test looks.
    const bool changed = recipe.then(scene);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return changed;
}

} // namespace WindowScenes
