#include "Quorvel/AppMenu.h"
#include "Quorvel/AppState.h"
#include "Quorvel/TrayPresence.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelMark/QuorvelMark.h"
#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelSetup/SetupWindows.h"

#include "AppTestSupport.h"
#include "ClientTestSupport.h"
#include "FakeServiceNetwork.h"
#include "SettleLayouts.h"
#include "TestHost.h"
#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::AppTest;
using namespace Quorvel::ClientTest;

namespace {

// A window settles within a few round trips to the compositor; on a loaded machine, with the
// sanitizers, those took over the five seconds a wait has by default.
constexpr int settleLimitMs = 20000;

QIcon waylandIcon(bool active)
{
    return QuorvelMark::icon(!active);
}

struct WaylandNetwork {
    Testing::FakeServiceNetwork network;
};

struct WaylandApp : WaylandNetwork, TestApp {
    WaylandApp(bool remote, bool onboarded)
        : TestApp({.timings = fastTimings(),
                   .discovery = &network,
                   .roles = Roles{remote, false, onboarded}})
    {}

    // The menu without a tray, as on stock GNOME: a window.
    std::unique_ptr<TrayPresence> presence()
    {
        return std::make_unique<TrayPresence>(*state, new AppMenu(*state), &waylandIcon, false);
    }
};

// A deck of `count` buttons.
Deck buttonDeck(int count)
{
    const Deck sample = sampleDeck();
    Deck deck = sample;
    deck.controls.clear();
    for (int index = 0; index < count; ++index) {
        Control control = sample.controls.front();
        control.id += QString::number(index);
        control.title += u' ' + QString::number(index);
        deck.controls.push_back(control);
    }
    return deck;
}

// What of the menu lies past its bottom edge, where on Wayland nothing brings it back into view:
// its footer, or parts the scroll view above it can't reach.
QStringList pastTheBottom(const AppMenu *menu)
{
    QStringList past;
    const QPushButton *quit = menu->quitButton();
    if (quit->mapTo(menu, QPoint(0, quit->height())).y() > menu->height())
        past << QStringLiteral("the footer");
    const auto *scroll = menu->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    const QWidget *parts = scroll->widget();
    const int needed = parts->hasHeightForWidth() ? parts->heightForWidth(parts->width())
                                                  : parts->sizeHint().height();
    if (parts->height() < needed)
        past << QStringLiteral("%1 px of %2 px of what it shows")
                    .arg(needed - parts->height())
                    .arg(needed);
    return past;
}

} // namespace

// The menu window and the set-up window under a Wayland compositor, where the program can neither
// place its windows nor keep one from being activated, and never learns where a window went.
class MenuOnWaylandTest : public QObject {
    Q_OBJECT

private slots:
    void aFirstStartLeavesTheSetUpTheOneWindow();
    void theMenuWindowGrowsNoTallerThanItOpened_data();
    void theMenuWindowGrowsNoTallerThanItOpened();
};

// The menu window showed beside the set-up window of a first start and the compositor gave it the
// keys: Tab went to "Settings…", then "Quit", and Space quit. The set-up window is the one
// window until it is done; a start of the program again brings it forward; then the menu window
// comes, with the keys.
void MenuOnWaylandTest::aFirstStartLeavesTheSetUpTheOneWindow()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    WaylandApp app(false, false);
    SetupWindows setup(*app.state, {});
    const auto presence = app.presence();
    QWidget *const menu = presence->menuWindow();
    QTRY_VERIFY(setup.onboardingWindow());
    OnboardingWindow *const setUp = setup.onboardingWindow();
    // Qt can't ask a Wayland compositor to activate a window: the compositor gives a new one the
    // keys itself.
    QVERIFY(QTest::qWaitForWindowExposed(setUp, settleLimitMs));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), setUp, settleLimitMs);
    QVERIFY(!menu->isVisible());

    app.state->handle(LaunchRequest());
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());
    QCOMPARE(QApplication::activeWindow(), setUp);

    setUp->flow().move(int(setUp->flow().steps().size()));
    setUp->primaryButton()->click();
    QTRY_VERIFY(menu->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), menu, settleLimitMs);
    QVERIFY(app.state->roles().onboarded());
}

void MenuOnWaylandTest::theMenuWindowGrowsNoTallerThanItOpened_data()
{
    QTest::addColumn<bool>("repair");
    QTest::newRow("a second host, then the host's code changes") << true;
    QTest::newRow("a short deck becomes a long one") << false;
}

// The menu window opens at the height of what it shows, and the compositor puts it whole on the
// screen; when it showed more later (two hosts and a pairing in place of a short deck), it grew
// past the bottom of the screen and stayed there. It grows no taller than it opened: the actions
// give up room, and what still does not fit scrolls, with the footer in the window.
void MenuOnWaylandTest::theMenuWindowGrowsNoTallerThanItOpened()
{
    QFETCH(bool, repair);
    TestHost host(firstCode(), buttonDeck(2), QStringLiteral("Studio"));
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    WaylandApp app(true, true);
    app.model.connectTo(host.listing());
    QTRY_VERIFY_WITH_TIMEOUT(app.model.session().deck().has_value(), answerLimitMs);
    const auto presence = app.presence();
    auto *const menu = static_cast<AppMenu *>(presence->menuWindow());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu, settleLimitMs));
    const int opened = menu->height();

    if (repair) {
        DiscoveredHost kitchen = host.listing();
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.id = QStringLiteral("Kitchen._quorvel._tcp.local.");
        kitchen.hostID = QStringLiteral("KITCHEN");
        app.model.finder().receiveHosts({host.listing(), kitchen});
        host.refuseHelloAsUnauthorized = QStringLiteral("pairing code is missing or wrong");
        host.stop();
        QVERIFY(host.start());
        QTRY_VERIFY_WITH_TIMEOUT(!app.model.session().isConnected(), answerLimitMs);
        app.model.connectTo(host.listing());
        QTRY_COMPARE_WITH_TIMEOUT(app.model.session().status().kind(),
                                  ClientConnectionStatus::Kind::needsPairing, answerLimitMs);
        QTRY_VERIFY(menu->remoteView()->pairingView()->isVisible());
    } else {
        const Deck longDeck = buttonDeck(40);
        host.setDeckQuietly(longDeck);
        host.broadcast(Message(longDeck));
        QTRY_COMPARE_WITH_TIMEOUT(menu->remoteView()->deckView()->rowCount(),
                                  qsizetype(longDeck.controls.size()), answerLimitMs);
    }
    // What it shows now has reached the window.
    QVERIFY(settleLayouts());
    QTRY_VERIFY2_WITH_TIMEOUT(
        menu->height() <= opened && pastTheBottom(menu).isEmpty(),
        qPrintable(QStringLiteral("opened %1 px tall, now %2 px; past the bottom: %3")
                       .arg(opened)
                       .arg(menu->height())
                       .arg(pastTheBottom(menu).join(QStringLiteral(", ")))),
        settleLimitMs);

    // Opened again, the compositor places it anew: it is as tall as what it shows, as far as
    // the screen goes.
    menu->hide();
    presence->showMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu, settleLimitMs));
    QTRY_VERIFY(menu->height() > opened);
    QVERIFY(pastTheBottom(menu).isEmpty());
}

static int runMenuOnWaylandTest(int argc, char *argv[])
{
    QApplication::setQuitOnLastWindowClosed(false);
    return Testing::widgetTestMain<MenuOnWaylandTest>(argc, argv);
}
QUORVEL_TEST_ENTRY(MenuOnWaylandTest, runMenuOnWaylandTest)

#include "MenuOnWaylandTest.moc"
