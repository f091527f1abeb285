#include "Quorvel/AppState.h"
#include "Platform/Session/LoginAgentUnit.h"
#include "QuorvelClientUI/ActionSharing.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include "AppTestSupport.h"
#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "TestHost.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace Quorvel;
using namespace Quorvel::AppTest;
using namespace Quorvel::ClientTest;

namespace {

// An application state over a real client model and real host coordinators, in the private
// settings, keyring and session bus of the D-Bus sandbox.
struct StateApp : TestApp {
    // Designated initializers fill TestApp's options; fields not named keep their defaults, and
    // fast timings keep waits short.
    explicit StateApp(LaunchRequest launch = {})
        : TestApp({.launch = std::move(launch), .timings = fastTimings()})
    {}
};

// Keeps only the permission and special bits (mask 07777), or returns all bits set when lstat
// fails, so a missing path never equals an expected mode; lstat does not follow a link, so a link
// reports its own mode.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : mode_t(-1);
}

// Reads the raw stored string, so a stored false reads as "false" and an absent key as an empty
// string.
QString sharingStored()
{
    return openClientSettings()->value(ActionSharing::shareActionsKey).toString();
}

// A window that tells when it is hidden as its own kind of window (where a window keeps its
// place, or ends an edit under way).
class HideWatch : public QWidget {
public:
    // Holds a reference to the test's counter, so the counter must outlive the widget; the test
    // checks the window is deleted before it returns.
    explicit HideWatch(int &hidden) : m_hidden(hidden) {}

protected:
    // Counts each hide, then passes the event on so the base widget's handling still runs.
    void hideEvent(QHideEvent *event) override
    {
        ++m_hidden;
        QWidget::hideEvent(event);
    }

private:
    int &m_hidden;
};

} // namespace

class AppStateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void applyRoles_data();
    void applyRoles();
    void sharingStaysOffAfterTheRemoteWasOff();
    void startWithTheRemoteOffStoresSharingOff();
    void activeRule_data();
    void activeRule();
    void activeFollowsTheConnection();
    void launchOpensWindows_data();
    void launchOpensWindows();
    void windowsOpenOnceEach();
    void anOpenWindowGoesAsWhenClosed_data();
    void anOpenWindowGoesAsWhenClosed();
    void laterRequests();
    void quitStopsTheHost();
    void anEarlierHostTurnsStartAtLoginOn();
    void startAtLoginIsReadWithoutWaiting();
    void theDataFolderBecomesPrivateAtStart();
    void leftoverTemporaryFilesGoAtStart_data();
    void leftoverTemporaryFilesGoAtStart();
    void theSettingsArePrivate_data();
    void theSettingsArePrivate();
    void linksStayOnTheirLogLine_data();
    void linksStayOnTheirLogLine();
};

// Each test starts from an empty client settings store, so roles and sharing written by an earlier
// test do not carry over.
void AppStateTest::init()
{
    openClientSettings()->clear();
}

void AppStateTest::applyRoles_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("hosting");
    QTest::newRow("neither") << false << false;
    QTest::newRow("remote") << true << false;
    QTest::newRow("hosting") << false << true;
    QTest::newRow("both") << true << true;
}

// Runs all four role combinations: browsing and the sharing switch follow the remote role, a
// running coordinator exists only while hosting, and the finder excludes that coordinator's host
// ID only while hosting.
void AppStateTest::applyRoles()
{
    QFETCH(bool, remote);
    QFETCH(bool, hosting);
    storeRoles(remote, hosting);
    StateApp app;
    AppState &state = *app.state;

    QCOMPARE(app.model.finder().isBrowsing(), remote);
    QCOMPARE(state.sharing().isEnabled(), remote);
    QCOMPARE(state.host() != nullptr, hosting);
    if (hosting) {
        QVERIFY(state.host()->running());
        QCOMPARE(app.model.finder().excludedHostID(),
                 std::optional<QString>(state.host()->hostID()));
    } else {
        QCOMPARE(app.model.finder().excludedHostID(), std::nullopt);
    }
    if (!remote && !hosting)
        QVERIFY(!state.isActive());

    // Applying again keeps the one coordinator.
    HostCoordinator *const host = state.host();
    QSignalSpy hostChanges(&state, &AppState::hostChanged);
    state.applyRoles();
    QCOMPARE(state.host(), host);
    QCOMPARE(hostChanges.size(), 0);

    // Flipping both roles and applying turns everything the other way.
    state.roles().setRemote(!remote);
    state.roles().setHosting(!hosting);
    state.applyRoles();
    QCOMPARE(app.model.finder().isBrowsing(), !remote);
    QCOMPARE(state.host() != nullptr, !hosting);
    // Flipping hosting either way creates or removes the coordinator, giving exactly one
    // hostChanged.
    QCOMPARE(hostChanges.size(), 1);
    QCOMPARE(app.model.finder().excludedHostID().has_value(), !hosting);
}

// Once the remote role is turned off, sharing is stored as false, and turning the remote role back
// on does not restore it.
void AppStateTest::sharingStaysOffAfterTheRemoteWasOff()
{
    storeRoles(true, false);
    StateApp app;
    QVERIFY(app.state->sharing().isEnabled());

    app.state->roles().setRemote(false);
    app.state->applyRoles();
    QVERIFY(!app.state->sharing().isEnabled());
    QCOMPARE(sharingStored(), QStringLiteral("false"));

    app.state->roles().setRemote(true);
    app.state->applyRoles();
    QVERIFY(!app.state->sharing().isEnabled());
    QCOMPARE(sharingStored(), QStringLiteral("false"));
}

// With no sharing key stored at all, a start with the remote role off writes "false" rather than
// leaving the key absent.
void AppStateTest::startWithTheRemoteOffStoresSharingOff()
{
    storeRoles(false, false);
    QVERIFY(!openClientSettings()->contains(ActionSharing::shareActionsKey));
    StateApp app;
    QCOMPARE(sharingStored(), QStringLiteral("false"));
}

// The rows trace AppState::activeFor. It is active when remote is on and connected, whatever the
// network status, or when hosting is on, a coordinator exists and the local network is
// discoverable. Hosting with checking, blocked or notVisible is inactive, and so is a coordinator
// left over after hosting was turned off.
void AppStateTest::activeRule_data()
{
    using Status = LocalNetworkMonitor::Status;
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("hostExists");
    QTest::addColumn<Status>("localNetwork");
    QTest::addColumn<bool>("active");

    QTest::newRow("nothing on") << false << false << false << false << Status::checking << false;
    QTest::newRow("remote connected") << true << true << false << false << Status::checking << true;
    QTest::newRow("remote connected, host blocked")
        << true << true << true << true << Status::blocked << true;
    QTest::newRow("remote not connected")
        << true << false << false << false << Status::checking << false;
    QTest::newRow("connected but remote off")
        << false << true << false << false << Status::checking << false;
    QTest::newRow("hosting, discoverable")
        << false << false << true << true << Status::discoverable << true;
    QTest::newRow("hosting, checking")
        << false << false << true << true << Status::checking << false;
    QTest::newRow("hosting, blocked") << false << false << true << true << Status::blocked << false;
    QTest::newRow("hosting, not visible")
        << false << false << true << true << Status::notVisible << false;
    QTest::newRow("hosting on, no coordinator yet")
        << false << false << true << false << Status::discoverable << false;
    QTest::newRow("coordinator left over, hosting off")
        << false << false << false << true << Status::discoverable << false;
}

void AppStateTest::activeRule()
{
    QFETCH(bool, remote);
    QFETCH(bool, connected);
    QFETCH(bool, hosting);
    QFETCH(bool, hostExists);
    QFETCH(LocalNetworkMonitor::Status, localNetwork);
    // activeFor is called as a static function, so the rule is checked without building an app.
    QTEST(AppState::activeFor(remote, connected, hosting, hostExists, localNetwork), "active");
}

void AppStateTest::activeFollowsTheConnection()
{
    storeRoles(true, false);
    // A real test host is started and its code saved in the keyring under its host ID before the
    // app starts.
    TestHost host(firstCode(), sampleDeck(), uniqueHostName());
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    StateApp app;
    QSignalSpy activeChanges(app.state.get(), &AppState::activeChanged);
    QVERIFY(!app.state->isActive());

    app.model.connectTo(host.listing());
    // The connection completes asynchronously, so activity is polled for up to answerLimitMs and
    // must change exactly once.
    QTRY_VERIFY_WITH_TIMEOUT(app.state->isActive(), answerLimitMs);
    QCOMPARE(activeChanges.size(), 1);

    // The remote role off dims the mark at once, before anything is applied.
    app.state->roles().setRemote(false);
    QVERIFY(!app.state->isActive());
    // Turning the remote role off emits a second activeChanged straight away.
    QCOMPARE(activeChanges.size(), 2);
}

// Columns: whether onboarding is done, the command-line arguments, the windows expected as soon as
// the event loop runs, and the windows expected later. --settings-tab opens settings only in its
// "=" form, even with an empty tab, and the deck editor always comes after the others.
void AppStateTest::launchOpensWindows_data()
{
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("later");

    const QString onboarding = WindowTable::onboarding;
    const QString settings = WindowTable::settings;
    const QString editor = WindowTable::deckEditor;
    QTest::newRow("plain start") << true << QStringList() << QStringList() << QStringList();
    QTest::newRow("not onboarded")
        << false << QStringList() << QStringList{onboarding} << QStringList();
    QTest::newRow("onboarding asked for again")
        << true << QStringList{"--show-onboarding"} << QStringList{onboarding} << QStringList();
    QTest::newRow("settings with a tab")
        << true << QStringList{"--settings-tab=updates"} << QStringList{settings} << QStringList();
    QTest::newRow("settings without the equals sign")
        << true << QStringList{"--settings-tab"} << QStringList() << QStringList();
    QTest::newRow("deck editor waits")
        << true << QStringList{"--open-deck-editor"} << QStringList() << QStringList{editor};
    QTest::newRow("all of them") << false
                                 << QStringList{"--open-deck-editor",
                                                "--settings-tab=", "--show-onboarding"}
                                 << QStringList{onboarding, settings} << QStringList{editor};
}

void AppStateTest::launchOpensWindows()
{
    QFETCH(bool, onboarded);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, later);
    // The remote's editor is the one asked for while the remote role is on.
    storeRoles(true, false, onboarded);

    // The timer starts before construction, so editorAfterMs measures from the app's start.
    QElapsedTimer sinceStart;
    sinceStart.start();
    StateApp app(LaunchRequest::fromArguments(arguments));
    QStringList opened;
    qint64 editorAfterMs = -1;
    // Records each opened window's ID in order, and the deck editor's opening time.
    connect(&app.state->windows(), &WindowTable::opened, this, [&](const QString &id) {
        opened.append(id);
        if (id == WindowTable::deckEditor)
            editorAfterMs = sinceStart.elapsed();
    });
    // Nothing opens while the state is being made.
    QVERIFY(opened.isEmpty());

    // A zero wait runs queued events once, which must open exactly the immediate windows, in
    // order.
    QTest::qWait(0);
    QCOMPARE(opened, atOnce);
    // Later windows are appended after the immediate ones within answerLimitMs.
    QTRY_COMPARE_WITH_TIMEOUT(opened, atOnce + later, answerLimitMs);
    // The editor must open no earlier than defaultDeckEditorDelay after start.
    if (!later.isEmpty())
        QVERIFY(editorAfterMs >= AppState::defaultDeckEditorDelay.count());
}

void AppStateTest::windowsOpenOnceEach()
{
    storeRoles(true, false);
    StateApp app;
    WindowTable &windows = app.state->windows();
    int made = 0;
    // The factory counts how many editors are made; the title check shows AppState sets the title
    // on whatever widget the factory returns.
    windows.setFactory(WindowTable::deckEditor, [&made] {
        ++made;
        return new QWidget;
    });

    app.state->openDeckEditor();
    QWidget *const first = windows.window(WindowTable::deckEditor);
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), AppState::deckEditorTitle);
    // A second open returns the same window without calling the factory again.
    app.state->openDeckEditor();
    QCOMPARE(windows.window(WindowTable::deckEditor), first);
    QCOMPARE(made, 1);

    // A window without a maker yet opens nothing.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("No window can be opened for"));
    // No factory is set for settings in this app, so opening it returns null and logs the message
    // ignored above.
    QCOMPARE(windows.open(WindowTable::settings), nullptr);
}

void AppStateTest::anOpenWindowGoesAsWhenClosed_data()
{
    QTest::addColumn<bool>("atQuit");
    QTest::newRow("forgotten") << false;
    QTest::newRow("at the program's end") << true;
}

// A window still open when the program ends, or when the table lets it go, is hidden as itself
// before it is deleted, as when the user closes it.
void AppStateTest::anOpenWindowGoesAsWhenClosed()
{
    // Runs once with the whole app destroyed and once with the window table forgetting the editor.
    QFETCH(bool, atQuit);
    storeRoles(true, false);
    // The app is held in a unique_ptr so it can be destroyed in the middle of the test.
    auto app = std::make_unique<StateApp>();
    WindowTable &windows = app->state->windows();
    int hidden = 0;
    windows.setFactory(WindowTable::deckEditor, [&hidden] { return new HideWatch(hidden); });
    app->state->openDeckEditor();
    // QPointer turns null when the widget is deleted, which the later check relies on.
    const QPointer<QWidget> window = windows.window(WindowTable::deckEditor);
    QVERIFY(window && window->isVisible());
    if (atQuit)
        app.reset();
    else
        windows.forget(WindowTable::deckEditor);
    QVERIFY(window.isNull());
    QCOMPARE(hidden, 1);
}

// A request without links only asks for activation. A request with links passes each link, with
// the sender process, to the link handler and raises no new activation.
void AppStateTest::laterRequests()
{
    storeRoles(false, false);
    StateApp app;
    QList<std::pair<QUrl, std::optional<qint64>>> links;
    app.state->setLinkHandler([&links](const QUrl &link, std::optional<qint64> sender) {
        links.append({link, sender});
    });
    QSignalSpy activations(app.state.get(), &AppState::activationRequested);

    app.state->handle(LaunchRequest());
    QCOMPARE(activations.size(), 1);

    LaunchRequest request;
    request.links = {QUrl(QStringLiteral("quorvel://run/a")),
                     QUrl(QStringLiteral("quorvel://run/b"))};
    request.senderProcess = 77;
    app.state->handle(request);
    QCOMPARE(activations.size(), 1);
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).first, QUrl(QStringLiteral("quorvel://run/a")));
    QCOMPARE(links.at(1).second, std::optional<qint64>(77));
}

void AppStateTest::quitStopsTheHost()
{
    storeRoles(false, true);
    StateApp app;
    HostCoordinator *const host = app.state->host();
    QVERIFY(host);
    QSignalSpy quitting(app.state.get(), &AppState::quitting);

    // Quitting stops the coordinator, emits quitting once, and leaves "listener" as "stopped" in
    // the status file in the token store folder.
    app.state->quit();
    QVERIFY(!host->running());
    QCOMPARE(quitting.size(), 1);
    QFile status(HostTokenStore::folderPath() + u'/' + QLatin1String(HostStatusFile::fileName));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(status.readAll()).object().value("listener").toString(),
             QStringLiteral("stopped"));

    // Quit is one path: asking again does nothing more.
    app.state->quit();
    QCOMPARE(quitting.size(), 1);
}

void AppStateTest::anEarlierHostTurnsStartAtLoginOn()
{
    // An empty old agent file in the temporary home makes the roles start as an earlier host.
    QTemporaryDir home;
    const QString oldAgent = home.filePath(AppRoles::oldAgentFile);
    QVERIFY(QDir().mkpath(QFileInfo(oldAgent).path()));
    QFile(oldAgent).open(QIODevice::WriteOnly);

    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
    AppState::Options options = standInOptions(model, systemctl);
    options.rolePaths.home = home.path();
    const AppState state(std::move(options));

    // Start-at-login turns on asynchronously, through an enable call and a written unit file.
    QTRY_VERIFY_WITH_TIMEOUT(state.startsAtLogin(), answerLimitMs);
    QVERIFY(systemctl.calls().contains("enable " + QString::fromLatin1(LoginAgentUnit::unitName)));
    QVERIFY(QFile::exists(state.loginAgent().unitPath()));
    // It hosts as the earlier program did, and the set-up is not shown.
    QVERIFY(state.host());
}

// The program comes up while systemd's user manager has not answered; its answer is taken when
// it comes.
void AppStateTest::startAtLoginIsReadWithoutWaiting()
{
    StandInSystemctl systemctl;
    systemctl.setState(QStringLiteral("enabled"));
    // hold keeps systemctl's answer back until release, so construction must return without it.
    systemctl.hold();
    ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
    const AppState state(standInOptions(model, systemctl));
    QSignalSpy changes(&state, &AppState::startsAtLoginChanged);
    QVERIFY(!state.startsAtLogin());
    // While held, only the is-enabled query has been made and start-at-login still reads false.
    QTRY_COMPARE_WITH_TIMEOUT(
        systemctl.calls(), QStringList{"is-enabled " + QString::fromLatin1(LoginAgentUnit::unitName)},
        answerLimitMs);
    QVERIFY(!state.startsAtLogin());
    systemctl.release();
    QTRY_VERIFY_WITH_TIMEOUT(state.startsAtLogin(), answerLimitMs);
    // The late answer turns start-at-login on with exactly one change signal.
    QCOMPARE(changes.size(), 1);
}

void AppStateTest::theDataFolderBecomesPrivateAtStart()
{
    // As an earlier version left it under the usual umask.
    const QString folder = HostTokenStore::folderPath();
    // Group and others get read and execute, the 0755 an earlier version could leave.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
    storeRoles(true, false);
    StateApp app;
    // Qt reports the owner bits again as User flags when the current user owns the folder, so this
    // is 0700: group and others keep nothing.
    QCOMPARE(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadUser |
                                                  QFile::WriteUser | QFile::ExeUser);
}

void AppStateTest::leftoverTemporaryFilesGoAtStart_data()
{
    // The clock given to AppState is moved forward by secondsLater, so files just created look
    // that old: at 60 they go, at 0 they stay.
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a minute after the kill") << 60 << true;
    // A copy in another session may be writing them right now.
    QTest::newRow("right after") << 0 << false;
}

// The temporary files of the files the program writes, in each folder it writes them: the data
// folder, the history, the folder of a deck moved elsewhere and the login unit's. A temporary name
// of a file the program never writes in that folder is someone else's and stays.
void AppStateTest::leftoverTemporaryFilesGoAtStart()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, removed);
    const QString hex = "00112233445566778899aabbccddeeff";
    const QString data = HostTokenStore::folderPath();
    const QString history = DeckStore::historyFolderPath();
    QTemporaryDir movedDeck;
    QVERIFY(QDir().mkpath(history));
    StandInSystemctl systemctl;
    const QString units = systemctl.unitFolder();
    QVERIFY(QDir().mkpath(units));
    // Each leftover is a dot, the name of a file the program writes in that folder, ".new-" and
    // the hex suffix.
    const QStringList leftovers = {
        data + "/.status.json.new-" + hex,
        data + "/.pairing-token.new-" + hex,
        // A killed write of the codes of a desktop with no keyring: a code the user took out
        // of the file must not live on here.
        data + "/.pairing-codes.new-" + hex,
        data + "/.host-id.new-" + hex,
        data + "/.remote-actions.json.new-" + hex,
        data + "/.deck.json.new-" + hex,
        history + "/.deck-2026-12-09T091530-before-Phone.json.new-" + hex,
        movedDeck.path() + "/.deck.json.new-" + hex,
        units + "/." + LoginAgentUnit::unitName + ".new-" + hex,
    };
    // Each look-alike breaks one part: an extra ending, no dot or suffix, a name never written
    // anywhere, or a written name in a folder where it is not written.
    const QStringList lookAlikes = {
        data + "/.status.json.new-" + hex + ".bak",
        data + "/status.json",
        data + "/.notes.txt.new-" + hex,
        history + "/notes.txt",
        history + "/.deck.json.new-" + hex,
        history + "/.deck-old.json.new-" + hex,
        movedDeck.path() + "/.status.json.new-" + hex,
        movedDeck.path() + "/.notes.txt.new-" + hex,
        units + "/.other.service.new-" + hex,
    };
    for (const QString &path : leftovers + lookAlikes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A link named as a leftover of a file the program writes there is not its own either.
    const QString link = data + "/.pairing-token.new-" + QString(32, u'f');
    QVERIFY(QFile::link(data + "/status.json", link));
    // QUORVEL_DECK moves the deck into the temporary folder, which makes that folder one of the
    // places searched.
    qputenv("QUORVEL_DECK", QFile::encodeName(movedDeck.filePath("deck.json")));
    // Unsets the variable and removes every created file and the link on any exit, including a
    // failed check.
    const auto removeAll = qScopeGuard([&] {
        qunsetenv("QUORVEL_DECK");
        for (const QString &path : leftovers + lookAlikes + QStringList{link})
            QFile::remove(path);
    });

    ClientModel model("Remote", KeychainTokenStore(), true, fastTimings());
    AppState::Options options = standInOptions(model, systemctl);
    options.clock.utc = [secondsLater] {
        return QDateTime::currentDateTimeUtc().addSecs(secondsLater);
    };
    const AppState state(std::move(options));

    // Leftovers exist exactly when the row expects them kept, while look-alikes and the link
    // always survive.
    for (const QString &path : leftovers)
        QVERIFY2(QFile::exists(path) != removed, qPrintable(path));
    for (const QString &path : lookAlikes)
        QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY(QFileInfo(link).isSymLink());
}

void AppStateTest::theSettingsArePrivate_data()
{
    QTest::addColumn<mode_t>("mask");
    QTest::addColumn<bool>("earlier");
    // Each umask, 0 and 022, is tried on a first start and over files an earlier version left.
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        // Formats the mask as three octal digits for the row name: 022 gives "022", 0 gives "000".
        const QString umask = QString::number(mask, 8).rightJustified(3, u'0');
        QTest::addRow("umask %s, first start", qPrintable(umask)) << mask << false;
        QTest::addRow("umask %s, an earlier version's files", qPrintable(umask)) << mask << true;
    }
}

// The settings hold the link approvals, the cached deck and whether devices may edit this
// computer's actions: their folder and file are the user's alone from the start and after every
// write, whatever the umask, also where an earlier version left them readable by everyone.
void AppStateTest::theSettingsArePrivate()
{
    QFETCH(mode_t, mask);
    QFETCH(bool, earlier);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quorvel";
    const QString file = folder + "/Quorvel.ini";
    // Removes the settings folder so each row starts without it.
    QVERIFY(QDir(folder).removeRecursively());
    // umask returns the previous mask, which the guard restores on any exit.
    const mode_t previousMask = ::umask(mask);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    if (earlier) {
        QSettings written(file, QSettings::IniFormat);
        written.setValue(AppRoles::remoteKey, true);
        written.setValue(AppRoles::hostingKey, false);
        written.setValue(AppRoles::onboardedKey, true);
        written.sync();
        // The earlier files start loose: with umask 022 the folder is 0755 and the file 0644, with
        // umask 0 they are 0777 and 0666.
        QCOMPARE(modeOf(folder), mode_t(0777 & ~mask));
        QCOMPARE(modeOf(file), mode_t(0666 & ~mask));
    }

    StateApp app;
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(file), mode_t(0600));
    // The remote role is on only when the earlier file stored it; a first start reads false.
    QCOMPARE(app.state->roles().remote(), earlier);

    // Loosened again from outside, the file is the user's alone after the next write.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666 & ~mask) == 0);
    app.state->roles().setHosting(true);
    // Confirms the write reached the store before the modes are checked again.
    QCOMPARE(openClientSettings()->value(AppRoles::hostingKey).toBool(), true);
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(file), mode_t(0600));
}

void AppStateTest::linksStayOnTheirLogLine_data()
{
    QTest::addColumn<QUrl>("link");
    // Rows: a link of 102400 letters, one with a right-to-left override, and one with a line
    // separator.
    QTest::newRow("100 KB") << QUrl("quorvel://run/" + QString(100 * 1024, u'a'));
    QTest::newRow("direction override")
        << QUrl("quorvel://run/" + QString::fromUtf16(u"lamp\u202Etxt.exe"));
    QTest::newRow("line separator")
        << QUrl("quorvel://run/" + QString::fromUtf16(u"lamp\u2028Quitting"));
}

void AppStateTest::linksStayOnTheirLogLine()
{
    QFETCH(QUrl, link);
    storeRoles(false, false);
    StateApp app;
    LogCapture log;
    LaunchRequest request;
    request.links = {link};
    app.state->handle(request);
    // The link is logged on exactly one line.
    const QStringList said = log.lines().filter(QStringLiteral("Link received"));
    QCOMPARE(said.size(), 1);
    // The line stays under 400 characters, so the long link must be shortened; a failure shows the
    // first 200 characters.
    QVERIFY2(said.first().size() < 400, qPrintable(said.first().left(200)));
    // None of the newline, line separator or direction override characters may reach the logged
    // line.
    for (const char16_t unsafe : {u'\n', u'\u2028', u'\u202E'})
        QVERIFY2(!said.first().contains(QChar(unsafe)), qPrintable(said.first().left(200)));
}

QUORVEL_WIDGET_TEST_MAIN(AppStateTest)
#include "AppStateTest.moc"
