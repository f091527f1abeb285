// Windows whose parts come while they are open (the actions of a host the remote pairs with, an
// application's approval, a device's activity), made after the window first laid itself out and
// put its Tab chain in order; the menu as the tray shows it, a popup; and the question Quit asks
// while an editor holds unsaved changes.

#include "Quorvel/AppMenu.h"
#include "Quorvel/AppState.h"
#include "Quorvel/UnsavedEditsQuestion.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelGalleryPages/GalleryApp.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostActivity.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelOutside/LinkApprovals.h"
#include "QuorvelOutside/Updater.h"
#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelSetup/SettingsWindow.h"

#include <QMessageBox>

namespace Quorvel {

namespace {

// A feed on loopback that nothing serves; the gallery never checks it.
const QUrl unservedFeed(QStringLiteral("https://127.0.0.1:9/appcast.xml"));

// What a page made that the change once it is shown works on.
struct Parts {
    GalleryHost *host = nullptr;
    ClientModel *model = nullptr;
    AppState *state = nullptr;
    LinkApprovals *approvals = nullptr;
};

using Make = std::function<QWidget *(GallerySession &, Parts &)>;
using Change = std::function<bool(GallerySession &, Parts &)>;

GalleryPage later(const char *view, const char *state, Make make, Change change)
{
    auto parts = std::make_shared<Parts>();
    return {QString::fromLatin1(view),
            QString::fromLatin1(state),
            GalleryPass::withoutDiscovery,
            [parts, make](GallerySession &session) {
                *parts = {};
                return make(session, *parts);
            },
            0,
            [parts, change](GallerySession &session, QWidget *shown) {
                return change(session, *parts) ? shown : nullptr;
            }};
}

// A remote that has met no host yet, and the host it will meet, whose code it holds (another
// remote of this machine paired with it).
AppState *remoteBeforeTheHost(GallerySession &session, Parts &parts, bool hosting)
{
    parts.host = session.startHost(GalleryDecks::studio(session.text()));
    if (!session.pair(session.makeModel(QStringLiteral("Earlier")), parts.host))
        return nullptr;
    parts.model = session.makeModel(QStringLiteral("Remote"));
    parts.state = galleryApp(session, true, hosting, parts.model);
    if (parts.state && hosting &&
        !session.waitFor([&parts] { return parts.state->host()->port().has_value(); }))
        return nullptr;
    return parts.state;
}

// The remote meets the host and shows its actions.
bool meetTheHost(GallerySession &session, Parts &parts)
{
    ClientModel *model = parts.model;
    model->connectTo(parts.host->listing());
    return session.waitFor(
        [model] { return model->session().isConnected() && model->session().deck().has_value(); });
}

QWidget *menuBeforeTheHost(GallerySession &session, Parts &parts)
{
    AppState *state = remoteBeforeTheHost(session, parts, true);
    return state ? new AppMenu(*state) : nullptr;
}

QWidget *setUpBeforeTheHost(GallerySession &session, Parts &parts)
{
    AppState *state = remoteBeforeTheHost(session, parts, false);
    if (!state)
        return nullptr;
    auto *window = new OnboardingWindow(*state, {});
    window->flow().setWantsRemote(true);
    while (window->flow().step() != OnboardingFlow::Step::remote)
        window->flow().move(1);
    return window;
}

QWidget *settings(GallerySession &session, Parts &parts, const QString &tag, bool hosting)
{
    parts.state = galleryApp(session, true, hosting);
    if (hosting && !session.waitFor([&parts] { return parts.state->host()->port().has_value(); }))
        return nullptr;
    parts.approvals = session.keep(std::make_unique<LinkApprovals>());
    parts.approvals->record(QStringLiteral("org.example.Launcher.desktop"),
                            QStringLiteral("Launcher"), true);
    auto *updater = session.keep(std::make_unique<Updater>(unservedFeed, QStringLiteral("1.4")));
    SettingsWindow::Services services;
    services.general.approvals = parts.approvals;
    services.updater = updater;
    services.version = QStringLiteral("1.4");
    auto *window = new SettingsWindow(*parts.state, services);
    window->setMinimumSize(SettingsWindow::defaultSize);
    window->selectTab(tag);
    return window;
}

// The menu of a remote that found the host and needs its code, as a window or as the tray's
// popup.
QWidget *menuNeedingTheCode(GallerySession &session, bool popup)
{
    GalleryHost *host = session.startHost(GalleryDecks::studio(session.text()));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    if (!host)
        return nullptr;
    model->finder().receiveHosts({host->listing()});
    if (!session.waitFor([model] {
            return model->session().status().kind() == ClientConnectionStatus::Kind::needsPairing;
        }))
        return nullptr;
    auto *menu = new AppMenu(*galleryApp(session, true, false, model));
    if (popup)
        menu->setWindowFlags(Qt::Popup);
    return menu;
}

// The menu of both roles, connected, as the tray's popup.
QWidget *menuPopup(GallerySession &session)
{
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    if (!session.pair(model, session.startHost(GalleryDecks::studio(session.text()))))
        return nullptr;
    auto *menu = new AppMenu(*galleryApp(session, true, true, model));
    menu->setWindowFlags(Qt::Popup);
    return menu;
}

QWidget *quitQuestion(GallerySession &session)
{
    QMessageBox *question =
        UnsavedEditsQuestion::make({{session.text().shownHostName(), 2}}, nullptr);
    question->adjustSize();
    return question;
}

const GalleryRegistry::Registration pages{
    later("AppMenu", "actions-later", menuBeforeTheHost, meetTheHost),
    later("Onboarding", "remote-connected-later", setUpBeforeTheHost, meetTheHost),
    later(
        "Settings", "general-approval-later",
        [](GallerySession &session, Parts &parts) {
            return settings(session, parts, QStringLiteral("general"), true);
        },
        [](GallerySession &, Parts &parts) {
            parts.approvals->record(QStringLiteral("org.example.Mail.desktop"),
                                    QStringLiteral("Mail"), false);
            return true;
        }),
    later(
        "Settings", "activity-later",
        [](GallerySession &session, Parts &parts) {
            return settings(session, parts, QStringLiteral("activity"), true);
        },
        [](GallerySession &, Parts &parts) {
            parts.state->host()->activityLog().add(HostActivity::make(
                QStringLiteral("iPad"), QStringLiteral("Ran Lamp"), HostActivity::Outcome::ok));
            return true;
        }),
    // Drawn before any page pairs, while no code for the gallery's host is stored.
    {QStringLiteral("AppMenu"), QStringLiteral("needs-code"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return menuNeedingTheCode(session, false); }, -1},
    {QStringLiteral("AppMenu"), QStringLiteral("popup-needs-code"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return menuNeedingTheCode(session, true); }, -1},
    {QStringLiteral("AppMenu"), QStringLiteral("popup-both"), GalleryPass::withoutDiscovery,
     menuPopup},
    {QStringLiteral("UnsavedEditsQuestion"), QStringLiteral("two-changes"),
     GalleryPass::withoutDiscovery, quitQuestion},
};

} // namespace

} // namespace Quorvel
