#include "Quorvel/AppMenu.h"
#include "Quorvel/AppState.h"
#include "Quorvel/Setup/OnboardingWindow.h"
#include "Quorvel/Setup/SetupWindows.h"
#include "Quorvel/TrayPresence.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelCore/Mark/QuorvelMark.h"

#include "AppTestSupport.h"
#include "ClientTestSupport.h"
#include "FakeServiceNetwork.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::AppTest;
using namespace Quorvel::ClientTest;

namespace {

// A window settles within a few round trips to the compositor; on a loaded machine, with the
// sanitizers, those took over the five seconds a wait has by default.
constexpr int settleLimitMs = 20000;

QIcon testIcon(bool active)
{
    return QuorvelMark::icon(!active);
}

struct OwnNetwork {
    Testing::FakeServiceNetwork network;
};

struct App : OwnNetwork, TestApp {
    App(bool remote, bool onboarded)
        : TestApp({.timings = fastTimings(),
                   .discovery = &network,
                   .roles = Roles{remote, false, onboarded}})
    {}

    // The menu without a tray, as on stock GNOME: a window.
    std::unique_ptr<TrayPresence> presence()
    {
        return std::make_unique<TrayPresence>(*state, new AppMenu(*state), &testIcon, false);
    }
};

} // namespace

// The menu window and the set-up window under a Wayland compositor, where the program can neither
// place its windows nor keep one from being activated, and never learns where a window went.
class MenuOnWaylandTest : public QObject {
    Q_OBJECT

private slots:
    void aFirstStartLeavesTheSetUpTheOneWindow();
};

// The menu window showed beside the set-up window of a first start and the compositor gave it the
// keys: Tab went to "Settings…", then "Quit", and Space quit. The set-up window is the one
// window until it is done; a start of the program again brings it forward; then the menu window
// comes, with the keys.
void MenuOnWaylandTest::aFirstStartLeavesTheSetUpTheOneWindow()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    App app(false, false);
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

int main(int argc, char *argv[])
{
    QApplication::setQuitOnLastWindowClosed(false);
    return Testing::widgetTestMain<MenuOnWaylandTest>(argc, argv);
}

#include "MenuOnWaylandTest.moc"
