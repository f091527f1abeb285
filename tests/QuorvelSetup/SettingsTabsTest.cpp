/*
 * Drives the setup app's settings tabs (general, host, activity, link approvals and updates) with
 * Qt Test and checks what the widgets show against the application state and the stored settings.
 * The data-driven slots check the wording helpers and activity marks as pure functions. The other
 * slots build a SetupApp or AppState, click switches and buttons, and read back both the widgets
 * and the stored keys. init clears the client settings and stores one set of roles before every
 * slot, so slots that need other roles call storeRoles before building SetupApp. Any wait on a
 * host listener, systemctl or the session bus goes through a QTRY macro bounded by
 * settingsWorkLimitMs.
 */
#include "Platform/Desktop/FileManagerOnBus.h"
#include "Platform/Files/SettingsSwitch.h"
#include "Platform/Session/LoginAgentUnit.h"
#include "QuorvelClientUI/ActionSharing.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelOutside/LinkApprovals.h"
#include "QuorvelOutside/Updater.h"
#include "QuorvelSetup/ActivityRow.h"
#include "QuorvelSetup/ActivitySettings.h"
#include "QuorvelSetup/FileRevealer.h"
#include "QuorvelSetup/GeneralSettings.h"
#include "QuorvelSetup/HostSettings.h"
#include "QuorvelSetup/HostSettingsWording.h"
#include "QuorvelSetup/KeepAwakeSwitch.h"
#include "QuorvelSetup/LinkSettings.h"
#include "QuorvelSetup/LocalEditorButton.h"
#include "QuorvelSetup/NotHosting.h"
#include "QuorvelSetup/UpdateSettings.h"
#include "QuorvelWidgets/PlainLabel.h"

#include "DBusMock.h"
#include "SetupFixture.h"
#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>

#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using namespace Quorvel;
using namespace Quorvel::SetupTest;

namespace {

// "Copied" lasts this long here instead of two seconds.
constexpr std::chrono::milliseconds testCopiedFor{100};
// What a real systemctl, the stand-in one, a loopback link or another program on the bus does,
// waited for with room for a loaded machine under the sanitizers.
constexpr int settingsWorkLimitMs = 60000;

// A deck file for the host under the private home, set for the test's length.
struct DeckInHome {
    // The deck path lies under the test's home directory, so a host tab built later shows it
    // shortened with "~", as ~/Quorvel Decks/deck.json.
    DeckInHome() : path(QDir::homePath() + QStringLiteral("/Quorvel Decks/deck.json"))
    {
        // Set in the constructor, so it must be in place before the SetupApp that reads it is
        // built; thisComputerShowsTheDeckInFiles declares the DeckInHome first for that reason.
        qputenv("QUORVEL_DECK", path.toUtf8());
    }
    // Unset when the slot's scope ends, so later slots in the same process do not inherit the deck
    // path.
    ~DeckInHome() { qunsetenv("QUORVEL_DECK"); }
    // Kept so the slot can compare it with the file URL the file manager receives.
    QString path;
};

// Builds an activity entry with a fixed device and action, varying only the outcome, the optional
// detail and the time of day.
HostActivity entryAt(const QTime &time, HostActivity::Outcome outcome,
                     std::optional<QString> detail = std::nullopt)
{
    HostActivity entry =
        HostActivity::make(QStringLiteral("iPad"), QStringLiteral("Ran Lamp"), outcome, detail);
    // Replaces the date that make gave the entry with a fixed day, so both the order of entries
    // and the time shown depend only on the time argument.
    entry.date = QDateTime(QDate(2024, 3, 1), time);
    return entry;
}

// The text a tooltip shows: the label under it reads markup wherever Qt guesses rich text.
QString shownToolTip(const QString &toolTip)
{
    // Plain text is returned as it is, so for a tooltip like "Launcher" the comparison is a direct
    // one.
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    // QTextDocument reads the HTML the way the tooltip's label would. A tooltip holding escaped
    // tags, such as "&lt;b&gt;", comes back from toPlainText as a literal "<b>".
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace

// The settings' tabs over a real application state: the roles in private settings, a real host,
// start at login through the real systemctl in the private XDG_CONFIG_HOME, "Show in Files"
// through a python3-dbusmock file manager on the private session bus.
class SettingsTabsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before every test function, and before each data row of a data-driven one.
    void init();

    // Each _data slot adds the rows that Qt Test feeds to the slot of the same name without the
    // suffix.
    void connectedText_data();
    void connectedText();
    void savedInText_data();
    void savedInText();
    void editUnavailableReason_data();
    void editUnavailableReason();
    void keepAwakeWarning_data();
    void keepAwakeWarning();

    void generalLeavesOutRemotePartsWhileTheRemoteIsOff();
    void generalRolesApplyAtOnce();
    void generalSaysWhereCodesAreKept();
    void startAtLoginFollowsSystemd();
    void startAtLoginSwitchShowsTheAnswerWhenItComes_data();
    void startAtLoginSwitchShowsTheAnswerWhenItComes();
    void copiedShowsForAWhile();
    void linksListAndForget();
    void generalFitsALongAppName();

    void thisComputerTurnsHostingOn();
    void thisComputerWarnsWhenNothingKeepsItAwake();
    void thisComputerShowsTheDeckInFiles();

    void activityMarks_data();
    void activityMarks();
    void activityTimeHasSeconds_data();
    void activityTimeHasSeconds();
    void activityFollowsTheLog();
    void activityKeepsTheReadersPlace();
    void longValuesShowWholeLines();
    void activityDetailCopiesWhole();

    void updatesOfferNoSelfInstall();
};

void SettingsTabsTest::init()
{
    // Clearing first drops anything earlier slots stored, such as the update channel or changed
    // roles. storeRoles then writes the roles every slot starts from.
    openClientSettings()->clear();
    storeRoles(false, false, true);
}

void SettingsTabsTest::connectedText_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    // An empty list gets its own wording rather than an empty string.
    QTest::newRow("none") << QStringList() << "No devices";
    QTest::newRow("one") << QStringList{"iPad"} << "iPad";
    // The names are joined with ", " in the order given; they are not sorted.
    QTest::newRow("several, as given")
        << QStringList{"Mac mini", "iPad", "iPhone"} << "Mac mini, iPad, iPhone";
}

void SettingsTabsTest::connectedText()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QCOMPARE(HostSettingsWording::connectedText(names), text);
}

void SettingsTabsTest::savedInText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("shown");
    // The leading home directory is replaced with "~" and the rest of the path is kept.
    QTest::newRow("in home") << "/home/jo/.local/share/Quorvel/deck.json"
                             << "/home/jo"
                             << "~/.local/share/Quorvel/deck.json";
    // A home path given with a trailing slash must still yield exactly one slash after "~", not
    // "~deck.json" or "~//deck.json".
    QTest::newRow("home with a trailing slash") << "/home/jo/deck.json"
                                                << "/home/jo/"
                                                << "~/deck.json";
    // The home path here is a text prefix of a sibling directory. A bare text-prefix test would
    // give "~e/deck.json", so the row requires the match to end at a path separator.
    QTest::newRow("a longer name beside home") << "/home/joe/deck.json"
                                               << "/home/jo"
                                               << "/home/joe/deck.json";
    // Only a home path at the start of the path is replaced, not one that appears further in.
    QTest::newRow("home's path again further in") << "/srv/home/jo/deck.json"
                                                  << "/home/jo"
                                                  << "/srv/home/jo/deck.json";
    QTest::newRow("outside home") << "/etc/quorvel/deck.json"
                                  << "/home/jo"
                                  << "/etc/quorvel/deck.json";
}

void SettingsTabsTest::savedInText()
{
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QCOMPARE(HostSettingsWording::savedInText(path, home), shown);
}

void SettingsTabsTest::editUnavailableReason_data()
{
    QTest::addColumn<QString>("listenerStatus");
    QTest::addColumn<bool>("hasPort");
    QTest::addColumn<QString>("reason");
    // With a port the reason is empty, which is what lets the edit button work.
    QTest::newRow("listening") << "listening on :4242" << true << "";
    QTest::newRow("starting") << "starting" << false << "The host is starting…";
    // The text after "failed: " is placed in parentheses inside the fixed sentence.
    QTest::newRow("failed") << "failed: Address in use" << false
                            << "Can't edit: the host isn't listening (Address in use).";
}

void SettingsTabsTest::editUnavailableReason()
{
    QFETCH(QString, listenerStatus);
    QFETCH(bool, hasPort);
    QFETCH(QString, reason);
    QCOMPARE(HostSettingsWording::editUnavailableReason(listenerStatus, hasPort), reason);
    // For each row, listenerFailure must return a value exactly when the status starts with
    // "failed: ", which here is only the "failed" row.
    QCOMPARE(HostSettingsWording::listenerFailure(listenerStatus).has_value(),
             listenerStatus.startsWith(QLatin1String("failed: ")));
}

// An application that names itself at length does not push "Forget" or the other buttons of the
// tab out of sight at the window's width: its name is cut, ending in "…".
void SettingsTabsTest::generalFitsALongAppName()
{
    SetupApp app;
    app.state->roles().setRemote(true);
    app.state->applyRoles();
    LinkApprovals approvals;
    // The wide letters make the name long in pixels at this width, and the tags and entity are
    // part of the name itself.
    approvals.record(QStringLiteral("org.example.Long.desktop"),
                     QStringLiteral("WWWWMMMM Launcher With A Name As Long As Any Application's "
                                    "Name <b>B</b>&amp;<i>i</i>"),
                     true);
    // The options are, in order, the approvals, an empty copy function and the shortened "Copied"
    // time, matching the order used in copiedShowsForAWhile.
    GeneralSettings general(*app.state, {&approvals, {}, testCopiedFor});
    // A width of 560 is narrow enough that the long name has to be cut for the buttons beside it
    // to fit.
    general.resize(560, 700);
    general.show();
    QVERIFY(QTest::qWaitForWindowExposed(&general));
    QVERIFY(!general.links()->isHidden());
    // Lets pending layout requests run before the geometry is read.
    QCoreApplication::processEvents();
    const QRect seen = general.rect();
    for (QPushButton *button : general.findChildren<QPushButton *>()) {
        // Hidden buttons are skipped because their geometry says nothing about what the user sees.
        if (!button->isVisible())
            continue;
        // mapTo puts the button's top-left corner into the tab's coordinates, so containment is
        // checked against the tab's own rectangle.
        const QRect at(button->mapTo(&general, QPoint()), button->size());
        // Besides lying inside the tab, each button must be at least as wide as its size hint, so
        // a button squeezed narrower than its text also fails.
        QVERIFY2(seen.contains(at) && button->width() >= button->sizeHint().width(),
                 qPrintable(button->text()));
    }
    // Any faults TextWalk::faults reports for the tab's widgets fail the slot, listed one per line
    // in the message.
    const QStringList faults = TextWalk::faults(&general);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void SettingsTabsTest::keepAwakeWarning_data()
{
    QTest::addColumn<bool>("wished");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("warning");
    // In these rows a warning appears only when the wish is on, the host runs, no lock is held and
    // a problem has been reported.
    QTest::newRow("held") << true << true << true << ""
                          << "";
    QTest::newRow("not wished") << false << true << false << ""
                                << "";
    QTest::newRow("host stopped") << true << false << false << ""
                                  << "";
    // The services' error texts stay out of the view, whatever they say.
    const QString plainWarning =
        "Nothing keeps this computer awake now: the system didn't let Quorvel hold off sleep. "
        "The details are in Quorvel's log.";
    // Every non-empty problem gives the same plain warning, so no service error text reaches the
    // view.
    QTest::newRow("no lock, with reason")
        << true << true << false << "logind is not available" << plainWarning;
    QTest::newRow("no lock, bus errors")
        << true << true << false
        << "logind: Launch helper exited with unknown return code 1; GNOME session: Name "
           "\"org.gnome.SessionManager\" does not exist"
        << plainWarning;
    QTest::newRow("no way to stay awake")
        << true << true << false << "this system offers no way to stay awake" << plainWarning;
    // No problem reported yet means the request is still pending, so no warning is shown.
    QTest::newRow("still asking") << true << true << false << ""
                                  << "";
}

void SettingsTabsTest::keepAwakeWarning()
{
    QFETCH(bool, wished);
    QFETCH(bool, running);
    QFETCH(bool, held);
    QFETCH(QString, problem);
    QFETCH(QString, warning);
    QCOMPARE(HostSettingsWording::keepAwakeWarning(wished, running, held, problem), warning);
}

void SettingsTabsTest::generalLeavesOutRemotePartsWhileTheRemoteIsOff()
{
    SetupApp app;
    LinkApprovals approvals;
    GeneralSettings general(*app.state, {&approvals, {}, testCopiedFor});
    // With the roles stored by init the remote starts off, and the rows that depend on it start
    // hidden.
    QVERIFY(!general.remoteSwitch()->isChecked());
    // It is the row holding the sharing switch that is hidden, so the check is made on the
    // switch's parent widget.
    QVERIFY(general.sharingSwitch()->parentWidget()->isHidden());
    QVERIFY(general.links()->isHidden());

    general.remoteSwitch()->click();
    QVERIFY(!general.sharingSwitch()->parentWidget()->isHidden());
    QVERIFY(!general.links()->isHidden());
    // The switch and its line show the sharing as it stands, and turn it on.
    QCOMPARE(general.sharingSwitch()->isChecked(), app.state->sharing().isEnabled());
    // Sharing may already be on in the application state; clicking only when it is off means the
    // slot turns it on either way.
    if (!general.sharingSwitch()->isChecked())
        general.sharingSwitch()->click();
    QVERIFY(app.state->sharing().isEnabled());
    QVERIFY(general.sharingSwitch()->isChecked());
    QCOMPARE(general.sharingStatus(), app.state->sharing().statusText());

    // Turning the remote off again hides both parts and also turns sharing off in the state.
    general.remoteSwitch()->click();
    QVERIFY(general.sharingSwitch()->parentWidget()->isHidden());
    QVERIFY(general.links()->isHidden());
    QVERIFY(!app.state->sharing().isEnabled());
}

void SettingsTabsTest::generalRolesApplyAtOnce()
{
    SetupApp app;
    GeneralSettings general(*app.state, {});
    // No save step: each click changes the state and writes its key at once, as the next two
    // checks show.
    general.remoteSwitch()->click();
    // Turning the remote on starts the model's finder browsing.
    QVERIFY(app.model.finder().isBrowsing());
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::remoteKey)) == true);
    general.hostingSwitch()->click();
    QVERIFY(app.state->host());
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::hostingKey)) == true);
    // Roles switched elsewhere show here.
    app.state->roles().setHosting(false);
    app.state->applyRoles();
    QVERIFY(!general.hostingSwitch()->isChecked());
    // The onboarded key reads true after roles have been changed both from the tab and from the
    // state.
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::onboardedKey)) == true);
}

// A keyring is there now, and a host's code is still in the file from before: the remote's part
// says so until pairing again moves the code to the keyring.
void SettingsTabsTest::generalSaysWhereCodesAreKept()
{
    // Stored before SetupApp is built, so the app starts with the remote on.
    storeRoles(true, false, true);
    ClientTest::TestHost host(ClientTest::firstCode(), ClientTest::sampleDeck(),
                              ClientTest::uniqueHostName());
    QVERIFY(host.start());
    const PairingCodeFile file;
    // Removes any file left from before, so the file holds only the code written below.
    QFile::remove(file.path());
    // Writes a code for this host under the keychain service name. A return of 0 is what the slot
    // takes as a successful write.
    QCOMPARE(file.write(KeychainTokenStore::defaultService, host.hostID(), ClientTest::secondCode(),
                        QStringLiteral("Quorvel: the old code")),
             0);
    SetupApp app;
    GeneralSettings general(*app.state, {});
    // Said once the bus has said there is a keyring.
    QTRY_COMPARE(general.codeFileText(),
                 QStringLiteral("Quorvel keeps pairing codes in the keyring. Codes it couldn't put "
                                "there are in a file only you can read: "
                                "~/.local/share/Quorvel/pairing-codes"));

    // Pairs with the first code, the one the host was started with. Once connected, the code is
    // kept in the keyring and the file note goes away.
    QVERIFY(app.model.submitPairingCode(ClientTest::firstCode().displayText(), host.listing()));
    QTRY_VERIFY_WITH_TIMEOUT(app.model.session().isConnected(), settingsWorkLimitMs);
    QCOMPARE(general.codeFileText(), QString());

    // A code this model did not save (this computer's editor's, an earlier file kept aside)
    // shows once the tab is shown again.
    general.show();
    // Moves the file aside under the kept-aside name, which the tab reports only when it is shown
    // again.
    QVERIFY(QFile::rename(file.path(), file.path() + QStringLiteral(".unusable-20260301T101500Z")));
    general.hide();
    general.show();
    QVERIFY2(general.codeFileText().contains(QStringLiteral("kept it as ~/.local/share/Quorvel/"
                                                            "pairing-codes.unusable-")),
             qPrintable(general.codeFileText()));
    // Disconnects before the host at the top of the slot is destroyed at the end of the scope.
    app.model.disconnectFromHost();
}

void SettingsTabsTest::startAtLoginFollowsSystemd()
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty())
        QSKIP("systemctl is not installed");
    // The real systemctl works on unit files in the private XDG_CONFIG_HOME, so enabling the unit
    // does not touch the user's own.
    SetupApp app(SetupApp::Systemctl::real);
    GeneralSettings general(*app.state, {});
    const LoginAgentUnit unit;
    QVERIFY(!general.startAtLoginSwitch()->isChecked());

    general.startAtLoginSwitch()->click();
    // The click returns before systemctl finishes, so the state is polled until it turns true.
    QTRY_VERIFY_WITH_TIMEOUT(app.state->startsAtLogin(), settingsWorkLimitMs);
    // statusOf asks about the unit itself, which confirms the enable reached systemd and did not
    // only change the app's state.
    QCOMPARE(AppTest::statusOf(unit), LoginAgentUnit::Status::enabled);
    QVERIFY(app.state->startsAtLogin());
    QVERIFY(general.startAtLoginSwitch()->isChecked());

    general.startAtLoginSwitch()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!app.state->startsAtLogin(), settingsWorkLimitMs);
    // Turning the switch off leaves systemd with no unit by that name.
    QCOMPARE(AppTest::statusOf(unit), LoginAgentUnit::Status::notFound);
    QVERIFY(!app.state->startsAtLogin());
    QVERIFY(!general.startAtLoginSwitch()->isChecked());
}

void SettingsTabsTest::startAtLoginSwitchShowsTheAnswerWhenItComes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("turned on") << "enabled" << true;
    QTest::newRow("refused") << "disabled" << false;
    // An empty answer stands for a systemctl that never answers the held call.
    QTest::newRow("never") << "" << false;
}

// Moving the switch waits for nothing: it shows the user's choice while systemd works, then
// what systemd says. One that never answers ends in the time-out's error and the switch off.
void SettingsTabsTest::startAtLoginSwitchShowsTheAnswerWhenItComes()
{
    QFETCH(QString, answer);
    QFETCH(bool, shown);
    AppTest::StandInSystemctl systemctl;
    ClientModel model(QStringLiteral("Remote"), KeychainTokenStore(), true,
                      ClientTest::fastTimings());
    AppState::Options options = AppTest::standInOptions(model, systemctl);
    // With no answer, the half-second timeout ends the wait quickly. The other rows get 60
    // seconds, so only the state they report decides the outcome.
    options.loginAgent.commandTimeout = answer.isEmpty() ? 500ms : 60s;
    AppState state(std::move(options));
    GeneralSettings general(state, {});
    QCheckBox *box = general.startAtLoginSwitch();
    // Waits until the state has made its first systemctl calls, so the hold below applies to the
    // call the click causes.
    QTRY_VERIFY_WITH_TIMEOUT(!systemctl.calls().isEmpty(), settingsWorkLimitMs);

    // From here the calls systemctl receives wait until release is called.
    systemctl.hold();
    if (answer.isEmpty()) {
        // ignoreMessage has to be set before the message is logged, so it is set before the click
        // that leads to it.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Couldn't turn on start at login: systemctl "
                                                "--user enable .* did not finish in time$"));
    }
    box->click();
    // The switch shows the user's choice at once, before any answer comes.
    QVERIFY(box->isChecked());
    if (!answer.isEmpty()) {
        // Waits until the enable call has reached systemctl, then checks the switch still shows
        // the choice while the call is held.
        QTRY_VERIFY_WITH_TIMEOUT(
            systemctl.calls().contains("enable " + QString::fromLatin1(LoginAgentUnit::unitName)),
            settingsWorkLimitMs);
        QVERIFY(box->isChecked());
        // The state is set before the release, so the answer to the held call carries it.
        systemctl.setState(answer);
        systemctl.release();
    }
    // "enabled" leaves the switch on, "disabled" turns it off, and in the no-answer row the 500 ms
    // timeout turns it off.
    QTRY_COMPARE_WITH_TIMEOUT(box->isChecked(), shown, settingsWorkLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(state.startsAtLogin(), shown, settingsWorkLimitMs);
    // Released again for every row, so the call still held in the no-answer row is let go before
    // systemctl is destroyed.
    systemctl.release();
}

// "Copied" shows once the report is on the clipboard, not while it is still being gathered (the
// keyring answering for each host found), and then for a while. A report that arrives after the
// tab has gone changes nothing.
void SettingsTabsTest::copiedShowsForAWhile()
{
    SetupApp app;
    int copies = 0;
    std::function<void()> copied;
    // The copy function counts its calls and keeps the done callback, so the slot decides when the
    // report reaches the clipboard.
    const auto copy = [&copies, &copied](std::function<void()> done) {
        ++copies;
        copied = std::move(done);
    };
    auto general = std::make_unique<GeneralSettings>(
        *app.state, GeneralSettings::Options{nullptr, copy, testCopiedFor});
    QCOMPARE(general->reportButton()->text(), GeneralSettings::copyTitle);
    general->reportButton()->click();
    QCOMPARE(copies, 1);
    // Still "Copy" after the click, because done has not run yet.
    QCOMPARE(general->reportButton()->text(), GeneralSettings::copyTitle);
    copied();
    QCOMPARE(general->reportButton()->text(), GeneralSettings::copiedTitle);
    // Reverts after testCopiedFor, 100 ms, well within QTRY's default wait.
    QTRY_COMPARE(general->reportButton()->text(), GeneralSettings::copyTitle);

    general->reportButton()->click();
    QCOMPARE(copies, 2);
    // The tab is destroyed while the second report is still pending. The callback kept from that
    // click then runs, and the slot passes only if that call leaves the destroyed tab alone.
    general.reset();
    copied();
}

void SettingsTabsTest::linksListAndForget()
{
    LinkApprovals approvals;
    approvals.record(QStringLiteral("org.example.Launcher.desktop"), QStringLiteral("Launcher"),
                     true);
    approvals.record(QStringLiteral("org.other.Launcher.desktop"), QStringLiteral("Launcher"),
                     false);
    approvals.record(QStringLiteral("org.example.Deck.desktop"), QStringLiteral("<b>Deck</b>"),
                     true);
    // Of the three approvals, two share the name "Launcher" but have different app IDs and
    // answers.
    LinkSettings links(approvals);
    const QList<LinkSettings::Row> rows = links.rows();
    QCOMPARE(rows.size(), 3);
    // Rows come sorted by name: "<b>Deck</b>" sorts first because '<' (0x3C) comes before 'L'
    // (0x4C).
    QCOMPARE(rows.at(0).name, QStringLiteral("<b>Deck</b>"));
    QCOMPARE(rows.at(1).name, QStringLiteral("Launcher"));
    QCOMPARE(rows.at(2).name, QStringLiteral("Launcher"));
    // The two same-named rows have no set order between them, so their answers are sorted before
    // the comparison.
    QStringList answers{rows.at(1).answer, rows.at(2).answer};
    answers.sort();
    QCOMPARE(answers, (QStringList{"Allowed", "Not allowed"}));
    QCOMPARE(rows.at(0).forgetToolTip,
             QStringLiteral("Ask again the next time <b>Deck</b> opens a link"));
    // The tooltip shows the name's tags as they are.
    QCOMPARE(shownToolTip(links.forgetButtons().at(0)->toolTip()), rows.at(0).forgetToolTip);

    // Forgetting one of two same-named apps leaves the other.
    const QString forgotten = rows.at(1).appID;
    links.forgetButtons().at(1)->click();
    QCOMPARE(links.rows().size(), 2);
    QVERIFY(!approvals.decision(forgotten).has_value());
    // A fresh LinkApprovals reads what is stored, so this checks that the forgetting was saved and
    // not only made in memory.
    QVERIFY(!LinkApprovals().decision(forgotten).has_value());
    // After the first forget, "<b>Deck</b>" is at 0 and the other "Launcher" is at 1, so clicking
    // 1 and then 0 empties the list.
    links.forgetButtons().at(1)->click();
    links.forgetButtons().at(0)->click();
    QVERIFY(links.showsEmptyText());
    QVERIFY(approvals.entries().isEmpty());
}

void SettingsTabsTest::thisComputerTurnsHostingOn()
{
    SetupApp app;
    HostSettings hostTab(*app.state, {});
    ActivitySettings activityTab(*app.state);
    // Both tabs show their not-hosting part while the hosting role is off.
    QVERIFY(hostTab.notHosting());
    QVERIFY(activityTab.notHosting());

    // One click on the host tab turns hosting on for the shared state, so both tabs drop their
    // not-hosting part.
    hostTab.notHosting()->turnOn()->click();
    QVERIFY(app.state->host());
    QVERIFY(SettingsSwitch::parse(stored(AppRoles::hostingKey)) == true);
    QVERIFY(!hostTab.notHosting());
    QVERIFY(!activityTab.notHosting());
    QVERIFY(activityTab.showsNothingYet());
    QCOMPARE(hostTab.connectedText(), QStringLiteral("No devices"));
    // The edit button waits for the listener, then works.
    QTRY_VERIFY_WITH_TIMEOUT(hostTab.localEditor()->button()->isEnabled(), settingsWorkLimitMs);
    QCOMPARE(hostTab.localEditor()->reasonText(), QString());
}

void SettingsTabsTest::thisComputerWarnsWhenNothingKeepsItAwake()
{
    // The private session has no logind and no GNOME session manager: no lock can be held.
    storeRoles(false, true, true);
    SetupApp app;
    HostSettings hostTab(*app.state, {});
    KeepAwakeSwitch *keepAwake = hostTab.keepAwake();
    QVERIFY(keepAwake);
    QVERIFY(!keepAwake->box()->isChecked());
    QCOMPARE(keepAwake->warningText(), QString());

    keepAwake->box()->click();
    // The wish is recorded and stored at once, before any lock is asked for.
    QVERIFY(app.state->host()->keepAwake().wanted());
    QVERIFY(SettingsSwitch::parse(stored(HostKeepAwake::settingKey)) == true);
    // The switch shows the wish; the warning says it is not met.
    QVERIFY(keepAwake->box()->isChecked());
    // The warning comes only after the request for a lock has failed, so it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(!keepAwake->warningText().isEmpty(), settingsWorkLimitMs);
    QVERIFY(!app.state->host()->keepAwake().held());

    keepAwake->box()->click();
    QVERIFY(SettingsSwitch::parse(stored(HostKeepAwake::settingKey)) == false);
    // With the wish off, the warning clears at once, as in the "not wished" wording row.
    QCOMPARE(keepAwake->warningText(), QString());
}

void SettingsTabsTest::thisComputerShowsTheDeckInFiles()
{
    const DeckInHome deck;
    // The mock takes the file manager's service name and path on the session bus.
    HostTest::DBusMock fileManager(QDBusConnection::sessionBus(), FileManagerOnBus::service,
                                   FileManagerOnBus::path);
    QVERIFY(fileManager.start({QStringLiteral("--session"), FileManagerOnBus::service,
                               FileManagerOnBus::path, FileManagerOnBus::service}));
    // "ass" is the D-Bus signature of an array of strings followed by a string; the method returns
    // nothing.
    QVERIFY(fileManager.addMethod(FileManagerOnBus::service, QStringLiteral("ShowItems"),
                                  QStringLiteral("ass"), QString(), QString()));
    storeRoles(false, true, true);
    SetupApp app;
    FileRevealer revealer(sessionFileManager());
    QSignalSpy revealed(&revealer, &FileRevealer::revealed);
    // The host tab's reveal callback passes the deck path to the revealer, whose revealed signal
    // reports the outcome.
    HostSettings hostTab(*app.state, [&revealer](const QString &path) { revealer.reveal(path); });
    QCOMPARE(hostTab.savedInText(), QStringLiteral("~/Quorvel Decks/deck.json"));

    hostTab.showInFilesButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(revealed.size(), 1, settingsWorkLimitMs);
    // The signal's first argument is true when the file manager accepted the call.
    QCOMPARE(revealed.first().first().toBool(), true);
    const QVariantList arguments = fileManager.lastCallArguments(QStringLiteral("ShowItems"));
    // The deck is passed as a fully encoded file URL, so the space in "Quorvel Decks" arrives as
    // %20.
    QCOMPARE(arguments.value(0).toStringList(),
             QStringList{QUrl::fromLocalFile(deck.path).toString(QUrl::FullyEncoded)});
}

void SettingsTabsTest::activityMarks_data()
{
    QTest::addColumn<HostActivity::Outcome>("outcome");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("ok") << HostActivity::Outcome::ok << "checkmark.circle.fill";
    QTest::newRow("failed") << HostActivity::Outcome::failed << "exclamationmark.triangle.fill";
    QTest::newRow("info") << HostActivity::Outcome::info << "info.circle";
}

void SettingsTabsTest::activityMarks()
{
    QFETCH(HostActivity::Outcome, outcome);
    QFETCH(QString, symbol);
    QCOMPARE(ActivityRow::markSymbol(outcome), symbol);
}

void SettingsTabsTest::activityTimeHasSeconds_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    // en_US uses a 12-hour clock with a day period; de_DE uses a 24-hour clock, and both rows keep
    // the seconds.
    QTest::newRow("12-hour") << "en_US"
                             << "iPad · 2:05:09\u202fPM";
    QTest::newRow("24-hour") << "de_DE"
                             << "iPad · 14:05:09";
}

void SettingsTabsTest::activityTimeHasSeconds()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);
    const HostActivity entry = entryAt(QTime(14, 5, 9), HostActivity::Outcome::ok);
    QString shown = ActivityRow::deviceLine(entry, QLocale(locale));
    // Locale data differ in the blank before the day period.
    shown.replace(u' ', u'\u202f')
        .replace(QStringLiteral("iPad\u202f·\u202f"), QStringLiteral("iPad · "));
    QCOMPARE(shown, line);
}

void SettingsTabsTest::activityFollowsTheLog()
{
    storeRoles(false, true, true);
    SetupApp app;
    ActivitySettings tab(*app.state);
    QVERIFY(tab.showsNothingYet());
    HostCoordinator *host = app.state->host();
    host->activityLog().add(entryAt(QTime(9, 0, 0), HostActivity::Outcome::ok));
    // An empty detail and no detail at all both give a two-line row, as the checks below show.
    host->activityLog().add(entryAt(QTime(9, 1, 0), HostActivity::Outcome::failed, QString()));
    host->activityLog().add(
        entryAt(QTime(9, 2, 0), HostActivity::Outcome::failed, QStringLiteral("exit 1")));
    QCOMPARE(tab.rows().size(), 3);
    // Newest first; an empty detail shows no line.
    QCOMPARE(tab.rows().at(0)->lines().size(), 3);
    QCOMPARE(tab.rows().at(0)->lines().last(), QStringLiteral("exit 1"));
    QVERIFY(tab.rows().at(0)->detailLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(tab.rows().at(1)->lines().size(), 2);
    QCOMPARE(tab.rows().at(2)->lines().size(), 2);

    // Turning hosting off takes the host away, and the tab switches to its not-hosting part.
    app.state->roles().setHosting(false);
    app.state->applyRoles();
    QVERIFY(tab.notHosting());
}

void SettingsTabsTest::activityKeepsTheReadersPlace()
{
    storeRoles(false, true, true);
    SetupApp app;
    HostCoordinator *host = app.state->host();
    // Thirty entries are more than fit in a 300-pixel-high tab, so the scroll area gets a range.
    for (int minute = 0; minute < 30; ++minute)
        host->activityLog().add(entryAt(QTime(9, minute, 0), HostActivity::Outcome::ok));
    ActivitySettings tab(*app.state);
    tab.resize(400, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QScrollBar *bar = tab.scrollArea()->verticalScrollBar();
    // The range appears only after layout, so it is polled.
    QTRY_VERIFY(bar->maximum() > 0);

    // Reading at the top, the newest entry comes into sight.
    host->activityLog().add(entryAt(QTime(10, 0, 0), HostActivity::Outcome::failed));
    QCOMPARE(tab.rows().size(), 31);
    // A reader at the top stays at the top, where the new row is.
    QCOMPARE(bar->value(), 0);

    // Reading further down, the row read stays where it was, the same row.
    const QPointer<ActivityRow> reading = tab.rows().at(15);
    // Scrolls so the row's top sits 7 pixels below the top of the view, which makes shownAt 7.
    bar->setValue(reading->y() - 7);
    const int shownAt = reading->y() - bar->value();
    host->activityLog().add(entryAt(QTime(10, 1, 0), HostActivity::Outcome::ok));
    host->activityLog().add(entryAt(QTime(10, 2, 0), HostActivity::Outcome::ok));
    QCOMPARE(tab.rows().size(), 33);
    QVERIFY(reading);
    // The two new rows go above it, so the same row object moves from index 15 to 17.
    QCOMPARE(tab.rows().at(17), reading.data());
    // The tab moves the scroll bar by the new rows' height after layout, so the row is again 7
    // pixels from the top; this is polled.
    QTRY_COMPARE(reading->y() - bar->value(), shownAt);
}

void SettingsTabsTest::longValuesShowWholeLines()
{
    storeRoles(false, true, true);
    SetupApp app;
    HostCoordinator *host = app.state->host();
    // The host keeps a detail on one line; this one wraps over many at the tab's width.
    QStringList words;
    for (int line = 1; line <= 10; ++line)
        words << QStringLiteral("error line %1 of the build output").arg(line);
    // The ten phrases are joined by spaces into a single line, with no line breaks of its own.
    const QString detail = words.join(u' ');
    host->activityLog().add(entryAt(QTime(9, 0, 0), HostActivity::Outcome::failed, detail));
    ActivitySettings tab(*app.state);
    tab.resize(500, 400);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    PlainLabel *label = tab.rows().at(0)->detailLabel();
    QCOMPARE(label->text(), detail);
    // The label shows three lines, two breaks, and ends with "…".
    QTRY_COMPARE(label->shownText().count(u'\n'), 2);
    QVERIFY(label->shownText().endsWith(QStringLiteral("…")));
    // Turning the breaks back into spaces and dropping the "…" must give a prefix of the detail.
    // This holds because the wraps fall on spaces, so the label cuts the text and does not reword
    // it.
    QString kept = label->shownText().replace(u'\n', u' ');
    kept.chop(1);
    QVERIFY2(detail.startsWith(kept), qPrintable(kept));
}

// Selected and copied, a detail gives what the host said: no breaks where the label wrapped, no
// "…" where it was cut.
void SettingsTabsTest::activityDetailCopiesWhole()
{
    storeRoles(false, true, true);
    SetupApp app;
    const QString detail = QStringLiteral("backup disk not found on WWWWMMMM ") +
                           QStringLiteral("Might be unplugged or asleep. ").repeated(10).trimmed();
    app.state->host()->activityLog().add(
        entryAt(QTime(9, 0, 0), HostActivity::Outcome::failed, detail));
    ActivitySettings tab(*app.state);
    tab.resize(500, 400);
    tab.show();
    tab.activateWindow();
    // The window must be active for the focus and the copy shortcut to reach the label.
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    PlainLabel *label = tab.rows().at(0)->detailLabel();
    QTRY_VERIFY(label->shownText().endsWith(QStringLiteral("…")));
    label->setFocus(Qt::MouseFocusReason);
    // Selects the whole shown text, breaks and "…" included; the clipboard must still receive the
    // full detail.
    label->setSelection(0, int(label->shownText().size()));
    QTest::keySequence(label, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), detail);
}

void SettingsTabsTest::updatesOfferNoSelfInstall()
{
    // The updater is given a loopback address.
    Updater updater(QUrl(QStringLiteral("https://127.0.0.1:9/appcast.xml")), QStringLiteral("1.4"));
    UpdateSettings tab(updater, QStringLiteral("1.4"));
    QStringList switches;
    // Collects every checkbox's text in the order findChildren returns them, so any extra switch,
    // such as one for installing, would fail the comparison.
    for (const QCheckBox *box : tab.findChildren<QCheckBox *>())
        switches << box->text();
    QCOMPARE(switches, (QStringList{"Check for updates automatically", "Get test builds"}));
    QCOMPARE(tab.versionText(), QStringLiteral("Version 1.4"));
    // Nothing has been found yet, so there is no text about an available update.
    QCOMPARE(tab.availableText(), QString());

    tab.testBuilds()->click();
    // Choosing test builds stores the testing channel.
    QCOMPARE(stored(Updater::channelKey).toString(), Updater::testingChannel);
    tab.automaticChecks()->click();
    // Automatic checks start on, so one click turns them off.
    QVERIFY(!updater.automaticallyChecks());
    tab.testBuilds()->click();
    // Turning test builds off removes the channel key altogether instead of storing another value.
    QVERIFY(!openClientSettings()->contains(Updater::channelKey));
}

QUORVEL_WIDGET_TEST_MAIN(SettingsTabsTest)
#include "SettingsTabsTest.moc"
