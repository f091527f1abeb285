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
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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

// What the menu leaves out of its window: its footer past the bottom edge, parts the scroll view
// above it can't reach, or actions that scroll while the window could still grow.
QStringList notShown(const AppMenu *menu)
{
    QStringList cut;
    const QPushButton *quit = menu->quitButton();
    if (quit->mapTo(menu, QPoint(0, quit->height())).y() > menu->height())
        cut << QStringLiteral("the footer");
    const auto *scroll = menu->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    const QWidget *parts = scroll->widget();
    const int needed = parts->hasHeightForWidth() ? parts->heightForWidth(parts->width())
                                                  : parts->sizeHint().height();
    if (parts->height() < needed || scroll->verticalScrollBar()->isVisible())
        cut << QStringLiteral("%1 px of %2 px of what it shows")
                   .arg(needed - parts->height())
                   .arg(needed);
    const bool screenTall =
        menu->frameGeometry().height() >= menu->screen()->availableGeometry().height();
    const DeckView *deck = menu->remoteView()->shownDeckView();
    if (!screenTall && deck && deck->isVisible() && deck->height() < deck->contentHeight())
        cut << QStringLiteral("%1 px of %2 px of the actions")
                   .arg(deck->contentHeight() - deck->height())
                   .arg(deck->contentHeight());
    return cut;
}

// What the compositor shows, taken by weston's screenshooter (the sandbox's weston allows it);
// a null picture when none could be taken.
QImage compositorPicture()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(settleLimitMs) || shooter.exitCode() != 0)
        return {};
    const QStringList taken = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return taken.isEmpty() ? QImage() : QImage(folder.filePath(taken.constFirst()));
}

// A picture of the screen once the compositor has stopped changing it: two pictures alike. Weston
// dims the whole screen for a moment as windows of the test before go away, and a picture taken
// then has no pixel of the desktop's own colour. The wait is counted in pictures.
QImage stillPicture()
{
    QImage last = compositorPicture();
    for (QDeadlineTimer limit(settleLimitMs); !last.isNull() && !limit.hasExpired();) {
        QTest::qWait(100);
        QImage next = compositorPicture();
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

// The colour of most of the picture's pixels.
QRgb mostPixels(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); y += 8) {
        for (int x = 0; x < picture.width(); x += 8)
            ++counts[picture.pixel(x, y)];
    }
    return counts.isEmpty() ? 0 : std::max_element(counts.cbegin(), counts.cend()).key();
}

// Empty when the compositor shows the whole window, frame and all; else what it shows of it.
// The window's rows are those with a run of pixels unlike the desktop's at least as wide as the
// window: the pointer's picture is narrower. The desktop's colour is the one of most pixels of
// the picture, or of `bare`, a picture taken before the window showed, where one is given: a
// window over most of the screen has the colour of most pixels. With QUORVEL_WAYLAND_SHOTS naming
// a folder, the picture is kept there as shot.png.
QString wholeOnScreen(const QWidget *window, const QString &shot, const QImage &bare = {})
{
    const QImage picture = compositorPicture().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return QStringLiteral("no picture of the screen");
    if (const QString folder = qEnvironmentVariable("QUORVEL_WAYLAND_SHOTS"); !folder.isEmpty())
        picture.save(QDir(folder).filePath(shot + QStringLiteral(".png")));
    const QRgb desktop =
        mostPixels(bare.isNull() ? picture : bare.convertToFormat(QImage::Format_RGB32));
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        int run = 0;
        int longest = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = row[x] == desktop ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        if (longest >= window->width()) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    const int frame = window->frameGeometry().height();
    if (first >= 0 && last - first + 1 == frame)
        return {};
    return QStringLiteral("rows %1 to %2 of %3 shown, the window and its frame %4 px tall")
        .arg(first)
        .arg(last)
        .arg(picture.height())
        .arg(frame);
}

} // namespace

// The menu window and the set-up window under a Wayland compositor, where the program can neither
// place its windows nor keep one from being activated, and never learns where a window went.
class MenuOnWaylandTest : public QObject {
    Q_OBJECT

private slots:
    void aFirstStartLeavesTheSetUpTheOneWindow();
    void theSetUpWindowShowsWholeAtALargeFont();
    void theMenuWindowShowsWhatArrivesWhole_data();
    void theMenuWindowShowsWhatArrivesWhole();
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

// The set-up window grows with the font, up to the screen's free area: that area held the
// window, but not its frame, so at a large font the compositor showed its footer and bottom edge
// past the screen's (under a panel, on a desktop with one). It fits with its frame.
void MenuOnWaylandTest::theSetUpWindowShowsWholeAtALargeFont()
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    QFont large = before;
    large.setPointSize(16);
    QApplication::setFont(large);
    WaylandApp app(false, false);
    OnboardingWindow setUp(*app.state, {});
    QVERIFY(OnboardingWindow::sizeFor(setUp.font()).height() >=
            setUp.screen()->availableGeometry().height());
    const QImage bare = stillPicture();
    QVERIFY(!bare.isNull());
    setUp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&setUp, settleLimitMs));
    // A picture takes a while: the wait is counted in pictures, not in the steps of QTRY.
    QString why = QStringLiteral("not looked at");
    for (QDeadlineTimer limit(settleLimitMs); !why.isEmpty() && !limit.hasExpired();
         QTest::qWait(200))
        why = wholeOnScreen(&setUp, QStringLiteral("set-up-16pt"), bare);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void MenuOnWaylandTest::theMenuWindowShowsWhatArrivesWhole_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the deck arrives once the window is open") << QStringLiteral("deck");
    QTest::newRow("a second host, then the host's code changes") << QStringLiteral("repair");
    QTest::newRow("a short deck becomes longer than the screen") << QStringLiteral("long");
}

// The menu window opened at the height of what it showed, and grew no further once shown, so
// that it never passed the bottom of the screen where the compositor had put it: opened before
// the deck arrived, it stayed 110 px tall, the host and one action in a scroller; a second host
// or a pairing pushed "Edit Actions…" out of view. Now it takes the height of what it shows
// whenever that changes, up to the screen's, and the compositor shows it whole.
void MenuOnWaylandTest::theMenuWindowShowsWhatArrivesWhole()
{
    QFETCH(QString, change);
    TestHost host(firstCode(), buttonDeck(2), QStringLiteral("Studio"));
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    WaylandApp app(true, true);
    if (change != QLatin1String("deck")) {
        app.model.connectTo(host.listing());
        QTRY_VERIFY_WITH_TIMEOUT(app.model.session().deck().has_value(), answerLimitMs);
    }
    const auto presence = app.presence();
    auto *const menu = static_cast<AppMenu *>(presence->menuWindow());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu, settleLimitMs));
    QString stage = QStringLiteral("opened");
    const auto shownWhole = [menu, &change, &stage](QString *why) {
        const QStringList cut = notShown(menu);
        const QString picture = wholeOnScreen(menu, change + u'-' + stage);
        *why = QStringLiteral("%1 px tall; not shown: %2; on the screen: %3")
                   .arg(menu->height())
                   .arg(cut.join(QStringLiteral(", ")), picture);
        return cut.isEmpty() && picture.isEmpty();
    };
    QString why;
    QTRY_VERIFY2_WITH_TIMEOUT(shownWhole(&why), qPrintable(why), settleLimitMs);
    const int opened = menu->height();

    if (change == QLatin1String("deck")) {
        app.model.connectTo(host.listing());
        QTRY_COMPARE_WITH_TIMEOUT(menu->remoteView()->deckView()->rowCount(), qsizetype(2),
                                  answerLimitMs);
    } else if (change == QLatin1String("repair")) {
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
    stage = QStringLiteral("grown");
    QTRY_VERIFY2_WITH_TIMEOUT(shownWhole(&why) && menu->height() > opened, qPrintable(why),
                              settleLimitMs);

    // Opened again, the compositor places it anew, whole as before.
    const int grown = menu->height();
    stage = QStringLiteral("opened-again");
    menu->hide();
    presence->showMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu, settleLimitMs));
    QTRY_VERIFY2_WITH_TIMEOUT(shownWhole(&why) && menu->height() == grown, qPrintable(why),
                              settleLimitMs);
}

static int runMenuOnWaylandTest(int argc, char *argv[])
{
    QApplication::setQuitOnLastWindowClosed(false);
    return Testing::widgetTestMain<MenuOnWaylandTest>(argc, argv);
}
QUORVEL_TEST_ENTRY(MenuOnWaylandTest, runMenuOnWaylandTest)

#include "MenuOnWaylandTest.moc"
