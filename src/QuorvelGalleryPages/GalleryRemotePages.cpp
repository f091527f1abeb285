// The remote's surface in its main states, from real models linked to a real host in this
// process. The views are drawn without being shown, so the models do not browse unless a page
// starts them: the host lists are those a browser would give.

#include "Platform/Files/PrivateFile.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/StatusBadge.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GalleryRegistry.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QFile>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace Quorvel {

namespace {

using Kind = ClientConnectionStatus::Kind;

const QString view = QStringLiteral("ClientRootView");
const QString listView = QStringLiteral("HostListView");
// The host list's width inside the remote's surface.
constexpr int listWidth = 256;

QWidget *root(ClientModel *model)
{
    return model ? new ClientRootView(model->parts(), [] {}) : nullptr;
}

// A listed host that nobody answers for.
DiscoveredHost absentHost(const QString &name, quint16 port)
{
    DiscoveredHost host;
    host.name = name;
    host.id = name + QStringLiteral("._quorvel._tcp.local.");
    host.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), port};
    host.protocolVersion = 2;
    return host;
}

// A model linked to a host of the deck (the studio deck unless another is named), with every
// state the host reads.
ClientModel *connected(GallerySession &session, GalleryHost **hostOut = nullptr,
                       const std::optional<Deck> &deck = std::nullopt)
{
    GalleryHost *host = session.startHost(deck.value_or(GalleryDecks::studio(session.text())));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    if (!session.pair(model, host))
        return nullptr;
    const bool settled = session.waitFor([model] {
        for (const Control &control : model->session().deck()->controls) {
            if (control.statusCheck && !model->session().hostStates().state(control.id))
                return false;
        }
        return true;
    });
    if (hostOut)
        *hostOut = host;
    return settled ? model : nullptr;
}

// The host list alone: the sandboxes have loopback only, so the whole surface says this computer
// is offline before any search state.
QWidget *hostListOf(ClientModel *model)
{
    auto *list = new HostListView(model->parts());
    list->setFixedWidth(listWidth);
    return list;
}

QWidget *searching(GallerySession &session)
{
    // A search still under way for as long as the page is walked: with the gallery's quick
    // timings it said "No hosts found yet" after 300 ms, which a busy machine reached between
    // the walk's layout and its checks.
    ClientTimings timings = GallerySession::quickTimings();
    timings.searchTakingLong = std::chrono::hours(1);
    ClientModel *model = session.makeModel(QStringLiteral("Remote"), false, timings);
    model->start();
    return hostListOf(model);
}

QWidget *takingLong(GallerySession &session)
{
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->start();
    return session.waitFor([model] { return model->finder().searchIsTakingLong(); })
               ? hostListOf(model)
               : nullptr;
}

QWidget *blocked(GallerySession &session)
{
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->start();
    return session.waitFor([model] { return model->finder().localNetworkBlocked(); })
               ? hostListOf(model)
               : nullptr;
}

QWidget *offline(GallerySession &session)
{
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->start();
    return session.waitFor([model] { return model->finder().isOffline(); }) ? root(model) : nullptr;
}

// The host listed under its own name, or under the name given.
QWidget *needsPairing(GallerySession &session, bool withReason,
                      const std::optional<QString> &name = std::nullopt)
{
    GalleryHost *host = session.startHost(GalleryDecks::studio(session.text()));
    if (!host)
        return nullptr;
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    DiscoveredHost listing = host->listing();
    listing.name = name.value_or(listing.name);
    model->finder().receiveHosts({listing});
    if (!session.waitFor(
            [model] { return model->session().status().kind() == Kind::needsPairing; }))
        return nullptr;
    if (withReason) {
        model->submitPairingCode(QStringLiteral("1234"), listing);
        if (!session.waitFor([model] { return model->session().status().reason().has_value(); }))
            return nullptr;
    }
    return root(model);
}

// A code still in the file beside the keyring, and an earlier file that could not be read kept
// aside: the pairing step says where both are. The files go again once the page is drawn, so no
// other page shows them.
QWidget *needsPairingWithCodeFile(GallerySession &session)
{
    const PairingCodeFile file;
    const QString keptAside = file.path() + QStringLiteral(".unusable-20260301T101500Z");
    if (file.write(KeychainTokenStore::defaultService, QStringLiteral("attic"),
                   PairingToken::generate(), QStringLiteral("Quorvel: Attic")) != 0 ||
        PrivateFile::replace(keptAside, "{\"attic\": {},}") != 0)
        return nullptr;
    QWidget *page = needsPairing(session, false);
    QFile::remove(file.path());
    QFile::remove(keptAside);
    return page;
}

QWidget *busyRows(GallerySession &session)
{
    ClientModel *model = connected(session);
    if (!model)
        return nullptr;
    model->session().requests().runControl(QLatin1String(GalleryDecks::slowButtonID), std::nullopt);
    model->session().requests().runControl(QLatin1String(GalleryDecks::offSwitchID), true);
    return root(model);
}

// The notice of a press that failed, with the host's reason.
QWidget *withNotice(GallerySession &session)
{
    const GalleryText text = session.text();
    Deck deck = GalleryDecks::studio(text);
    Control &record = deck.controls.front();
    record.action->target = QStringLiteral("printf '%s' ") +
                            GalleryDecks::shellQuoted(text.failureReason) +
                            QStringLiteral(" >&2; exit 1");
    ClientModel *model = connected(session, nullptr, deck);
    if (!model)
        return nullptr;
    model->session().requests().runControl(record, std::nullopt);
    if (!session.waitFor([model] { return model->marks().lastRunNotice().has_value(); }))
        return nullptr;
    return root(model);
}

QWidget *hostList(GallerySession &session, bool connect)
{
    GalleryHost *host = session.startHost(GalleryDecks::studio(session.text()));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    if (connect && !session.pair(model, host))
        return nullptr;
    // Listed hosts whose ports nobody listens on; connecting to them would fail.
    // The model connects by itself to the first listed host when it has none.
    const DiscoveredHost kitchen = absentHost(QStringLiteral("Kitchen"), 1);
    const DiscoveredHost workshop = absentHost(QStringLiteral("Workshop <i>2</i>"), 2);
    model->finder().receiveHosts(connect
                                     ? QList<DiscoveredHost>{host->listing(), kitchen, workshop}
                                     : QList<DiscoveredHost>{kitchen, workshop, host->listing()});
    if (!connect) {
        // No code was ever stored for that host, so the model asks for one.
        if (!session.waitFor(
                [model] { return model->session().status().kind() == Kind::needsPairing; }))
            return nullptr;
    }
    return root(model);
}

QWidget *failed(GallerySession &session)
{
    GalleryHost *host = nullptr;
    ClientModel *model = connected(session, &host);
    if (!model)
        return nullptr;
    model->finder().receiveHosts({host->listing(), absentHost(QStringLiteral("Kitchen"), 1)});
    host->coordinator().stop();
    if (!session.waitFor([model] { return model->session().status().kind() == Kind::failed; }))
        return nullptr;
    return root(model);
}

// A later launch: the remembered host is not listed, and its last actions show greyed.
QWidget *notConnectedPreview(GallerySession &session)
{
    GalleryHost *host = session.startHost(GalleryDecks::studio(session.text()));
    {
        ClientModel *first = session.makeModel(QStringLiteral("Remote"), true);
        if (!session.pair(first, host))
            return nullptr;
        first->disconnectFromHost();
    }
    ClientModel *later = session.makeModel(QStringLiteral("Remote"), true);
    return later->isWaitingForRememberedHost() ? root(later) : nullptr;
}

// Every state of the badge under a switch's title, one above the other.
QWidget *badges(GallerySession &)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<std::pair<std::optional<ControlState>, bool>> cases{
        {std::nullopt, true},
        {std::nullopt, false},
        {ControlState{QStringLiteral("a"), std::nullopt, QStringLiteral("standby"), false, now},
         false},
        {ControlState{QStringLiteral("a"), true, std::nullopt, false, now}, false},
        {ControlState{QStringLiteral("a"), true, QStringLiteral("live, 3 viewers"), false, now},
         false},
        {ControlState{QStringLiteral("a"), false, std::nullopt, false, now}, false},
    };
    for (const auto &[state, busy] : cases) {
        auto *badge = new StatusBadge(box);
        badge->setState(state, busy);
        layout->addWidget(badge);
    }
    return box;
}

const GalleryRegistry::Registration pages{
    {listView, QStringLiteral("searching"), GalleryPass::withDiscovery, searching, -1},
    {listView, QStringLiteral("search-taking-long"), GalleryPass::withDiscovery, takingLong, -1},
    {listView, QStringLiteral("blocked"), GalleryPass::withoutDiscovery, blocked},
    {view, QStringLiteral("offline"), GalleryPass::withoutDiscovery, offline},
    {view, QStringLiteral("needs-pairing"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return needsPairing(session, false); }},
    {view, QStringLiteral("needs-pairing-reason"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return needsPairing(session, true); }},
    {view, QStringLiteral("needs-pairing-code-file"), GalleryPass::withoutDiscovery,
     needsPairingWithCodeFile},
    // As wide as a host's name can be, with no space to wrap at.
    {view, QStringLiteral("needs-pairing-long-name"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) {
         return needsPairing(session, true,
                             QStringLiteral("WWWWMMMM") + QStringLiteral("WM").repeated(27) + u'0');
     }},
    {view, QStringLiteral("connected"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return root(connected(session)); }},
    {view, QStringLiteral("busy-rows"), GalleryPass::withoutDiscovery, busyRows},
    {view, QStringLiteral("notice"), GalleryPass::withoutDiscovery, withNotice},
    {view, QStringLiteral("host-list-connected"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return hostList(session, true); }},
    {view, QStringLiteral("host-list-pairing"), GalleryPass::withoutDiscovery,
     [](GallerySession &session) { return hostList(session, false); }},
    {view, QStringLiteral("failed"), GalleryPass::withoutDiscovery, failed},
    {view, QStringLiteral("not-connected-preview"), GalleryPass::withoutDiscovery,
     notConnectedPreview},
    {QStringLiteral("StatusBadge"), QStringLiteral("every-state"), GalleryPass::withoutDiscovery,
     badges},
};

} // namespace

} // namespace Quorvel
