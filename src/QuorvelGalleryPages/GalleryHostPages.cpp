// The host's own panel in its main states, drawn from a real host in this process.

#include "Platform/Files/KeptAside.h"
#include "Platform/Files/PrivateFile.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelHostViews/HostMenuView.h"
#include "QuorvelHostViews/PairingCodeView.h"

#include <QDir>
#include <QFile>

namespace Quorvel {

namespace {

using Status = LocalNetworkMonitor::Status;

// A host whose states have all arrived, so every row shows its real reading.
GalleryHost *settledHost(GallerySession &session, const Deck &deck,
                         const std::optional<QString> &environmentCode = std::nullopt)
{
    // A null host is returned as is, before any waiting happens.
    GalleryHost *host = session.startHost(deck, environmentCode);
    if (!host)
        return nullptr;
    HostCoordinator &coordinator = host->coordinator();
    // The host is settled once every control with a status check has a latest state in the deck in
    // force and the network monitor has left checking. For example, a deck of three controls where
    // two have status checks needs only those two ids present. A timeout gives null.
    const bool settled = session.waitFor([&coordinator, &deck] {
        for (const Control &control : deck.controls) {
            if (control.statusCheck &&
                !coordinator.deckInForce().latestStates().contains(control.id))
                return false;
        }
        return coordinator.localNetwork().status() != Status::checking;
    });
    return settled ? host : nullptr;
}

QWidget *panel(GalleryHost *host)
{
    // A null host passes through as null, so callers can hand settledHost's result straight to
    // panel. The second argument is true here and false in embedded.
    return host ? new HostMenuView(host->coordinator().parts(), true) : nullptr;
}

QWidget *withDevices(GallerySession &session, int count)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    if (!host)
        return nullptr;
    // Remotes are named "Remote 1" up to "Remote count". When count is 0 no pairing happens, and
    // the wait below checks for zero connected clients.
    for (int i = 1; i <= count; ++i) {
        if (!session.pair(session.makeModel(QStringLiteral("Remote %1").arg(i)), host))
            return nullptr;
    }
    HostCoordinator &coordinator = host->coordinator();
    // The wait requires exactly count connected clients, so a leftover connection from an earlier
    // page would make it time out.
    if (!session.waitFor([&] { return coordinator.door().connectedClients().size() == count; }))
        return nullptr;
    return panel(host);
}

QWidget *discoverable(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    // Settling only needs the status to leave checking, so discoverable gets a wait of its own;
    // this page runs in the pass with discovery.
    if (!host || !session.waitFor([host] {
            return host->coordinator().localNetwork().status() == Status::discoverable;
        }))
        return nullptr;
    return panel(host);
}

QWidget *blocked(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    // No wait here: in a pass without discovery, the status read right after settling must already
    // be blocked, or the page fails.
    if (!host || host->coordinator().localNetwork().status() != Status::blocked)
        return nullptr;
    return panel(host);
}

QWidget *deckProblem(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    if (!host)
        return nullptr;
    // A deck without a title and with a switch that has no status check breaks the deck rules.
    host->writeDeck(R"({"deck_name": "", "controls": [{"id": "a", "title": "Fan", "type": "toggle",
        "on_action": {"type": "shell", "target": "true"},
        "off_action": {"type": "shell", "target": "true"}}]})");
    if (!session.waitFor(
            [host] { return host->coordinator().deckInForce().problem().has_value(); }))
        return nullptr;
    return panel(host);
}

QWidget *tokenFromEnvironment(GallerySession &session)
{
    // The code is passed to the host as its environment code; a failed start or settle gives null
    // through panel.
    return panel(settledHost(session, GalleryDecks::studio(session.text()),
                             QStringLiteral("HX7K-M2QP-9RTW-4VBN-C8JD-F3YE")));
}

QWidget *codeRevealed(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    // Casting a null pointer gives null, so the check below covers a failed host.
    auto *view = static_cast<HostMenuView *>(panel(host));
    if (view)
        view->pairingCodeView()->toggleRevealed();
    return view;
}

QWidget *confirmNewCode(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    auto *view = static_cast<HostMenuView *>(panel(host));
    if (view)
        view->pairingCodeView()->askToRotate();
    return view;
}

// The data folder cannot take the new code: a file stands where the folder would be made.
QWidget *newCodeUnsaved(GallerySession &session)
{
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    auto *view = static_cast<HostMenuView *>(panel(host));
    if (!view)
        return nullptr;
    // The old value is saved so it can be restored after the rotation; blocker is written as an
    // ordinary file.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString blocker = QDir::temp().filePath(QStringLiteral("quorvel-gallery-not-a-folder"));
    PrivateFile::replace(blocker, {});
    // Pointing the data home below that file means any folder the rotation tries to create under
    // it cannot be made, because a file stands at blocker's path.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    view->pairingCodeView()->askToRotate();
    view->pairingCodeView()->rotate();
    // The old value and the file are put back right after rotate, so only this rotation runs
    // against the blocked path.
    qputenv("XDG_DATA_HOME", dataHome);
    QFile::remove(blocker);
    return view;
}

// The code and id files kept aside at this run's start (a note after the code, an id file put
// back as a folder): the block says where they went; the notes go with the view.
QWidget *codeFilesKeptAside(GallerySession &session)
{
    // The suffix appended to each original path to form the path the note records.
    const QString kept = QStringLiteral(".unusable-20261213T091502Z");
    // Both notes are made before the host starts, so the panel built below can show them.
    KeptAside::instance().note(HostTokenStore::tokenFilePath(),
                               HostTokenStore::tokenFilePath() + kept,
                               QStringLiteral("not exactly one pairing code"));
    KeptAside::instance().note(HostTokenStore::hostIDFilePath(),
                               HostTokenStore::hostIDFilePath() + kept,
                               QStringLiteral("a folder, not a file"));
    GalleryHost *host = settledHost(session, GalleryDecks::studio(session.text()));
    auto *view = static_cast<HostMenuView *>(panel(host));
    // The notes are cleared when the view is destroyed, or at once if no view was made, so later
    // pages do not show them.
    if (view)
        QObject::connect(view, &QObject::destroyed, [] { KeptAside::instance().clear(); });
    else
        KeptAside::instance().clear();
    return view;
}

QWidget *embedded(GallerySession &session)
{
    // With an empty deck no control has a status check, so settling waits only on the network
    // status.
    GalleryHost *host = settledHost(session, Deck{QStringLiteral("Empty Deck"), {}});
    return host ? new HostMenuView(host->coordinator().parts(), false) : nullptr;
}

// Only the discoverable page and the device-count pages run in the pass with discovery; every
// other page here runs without it.
const GalleryRegistry::Registration pages{
    {QStringLiteral("HostMenuView"), QStringLiteral("discoverable"), GalleryPass::withDiscovery,
     discoverable},
    {QStringLiteral("HostMenuView"), QStringLiteral("blocked"), GalleryPass::withoutDiscovery,
     blocked},
    {QStringLiteral("HostMenuView"), QStringLiteral("devices-0"), GalleryPass::withDiscovery,
     [](GallerySession &session) { return withDevices(session, 0); }},
    {QStringLiteral("HostMenuView"), QStringLiteral("devices-1"), GalleryPass::withDiscovery,
     [](GallerySession &session) { return withDevices(session, 1); }},
    {QStringLiteral("HostMenuView"), QStringLiteral("devices-3"), GalleryPass::withDiscovery,
     [](GallerySession &session) { return withDevices(session, 3); }},
    {QStringLiteral("HostMenuView"), QStringLiteral("deck-problem"), GalleryPass::withoutDiscovery,
     deckProblem},
    {QStringLiteral("HostMenuView"), QStringLiteral("token-from-environment"),
     GalleryPass::withoutDiscovery, tokenFromEnvironment},
    {QStringLiteral("HostMenuView"), QStringLiteral("code-revealed"), GalleryPass::withoutDiscovery,
     codeRevealed},
    {QStringLiteral("HostMenuView"), QStringLiteral("confirm-new-code"),
     GalleryPass::withoutDiscovery, confirmNewCode},
    {QStringLiteral("HostMenuView"), QStringLiteral("new-code-unsaved"),
     GalleryPass::withoutDiscovery, newCodeUnsaved},
    {QStringLiteral("HostMenuView"), QStringLiteral("code-files-kept-aside"),
     GalleryPass::withoutDiscovery, codeFilesKeptAside},
    {QStringLiteral("HostMenuView"), QStringLiteral("embedded-empty-deck"),
     GalleryPass::withoutDiscovery, embedded},
};

} // namespace

} // namespace Quorvel
