#include "Quorvel/AppMenu.h"
#include "Quorvel/AppMenuSections.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/ControlRow.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/HostRow.h"
#include "QuorvelWidgets/PlainLabel.h"

#include "AppTestSupport.h"
#include "ClientTestSupport.h"
#include "SettleLayouts.h"
#include "TestHost.h"
#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QFontInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <set>

using namespace Quorvel;
using namespace Quorvel::AppTest;
using namespace Quorvel::ClientTest;

namespace {

struct MenuApp : TestApp {
    MenuApp(bool remote, bool hosting) : TestApp({.roles = Roles{remote, hosting}})
    {
        menu = std::make_unique<AppMenu>(*state);
        menu->show();
    }

    bool shows(const QWidget *part) const { return part && part->isVisibleTo(menu.get()); }

    std::unique_ptr<AppMenu> menu;
};

// The sample deck's first action, and one of each kind after it, repeated to count actions in
// all (switches and readouts end their rows with their control).
Deck deckOf(int count)
{
    Deck deck = sampleDeck();
    const std::vector<Control> kinds = deck.controls;
    deck.controls.clear();
    for (int index = 0; index < count; ++index) {
        Control control = kinds.at(std::size_t(index) % kinds.size());
        control.id += QString::number(index);
        deck.controls.push_back(control);
    }
    return deck;
}

} // namespace

// The menu's parts for the roles, as rules and as the real widget over a real application state.
class AppMenuTest : public QObject {
    Q_OBJECT

private slots:
    void sections_data();
    void sections();
    void connectedLine_data();
    void connectedLine();
    void menuFollowsTheRoles_data();
    void menuFollowsTheRoles();
    void quitStopsTheHostFirst();
    void theMenuIsAsWideAsItsFontNeeds_data();
    void theMenuIsAsWideAsItsFontNeeds();
    void theWindowFollowsTheActions_data();
    void theWindowFollowsTheActions();
    void scrolledRowsKeepClearOfTheScrollBar_data();
    void scrolledRowsKeepClearOfTheScrollBar();
    void rowsActOnReturnAndSpaceAlike_data();
    void rowsActOnReturnAndSpaceAlike();
    void shiftF10OpensAHostRowsMenu();
};

void AppMenuTest::sections_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<bool>("hostExists");
    QTest::addColumn<AppMenuSections>("sections");
    QTest::newRow("neither") << false << false << false << AppMenuSections{false, false, true};
    QTest::newRow("remote") << true << false << false << AppMenuSections{true, false, false};
    QTest::newRow("both") << true << true << true << AppMenuSections{true, true, false};
    QTest::newRow("hosting") << false << true << true << AppMenuSections{false, true, false};
    QTest::newRow("hosting, no coordinator yet")
        << false << true << false << AppMenuSections{false, false, false};
}

void AppMenuTest::sections()
{
    QFETCH(bool, remote);
    QFETCH(bool, hosting);
    QFETCH(bool, hostExists);
    QTEST(AppMenuSections::forRoles(remote, hosting, hostExists), "sections");
}

void AppMenuTest::connectedLine_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("line");
    QTest::newRow("none") << QStringList() << "No devices connected";
    QTest::newRow("one") << QStringList{"Ada's laptop"} << "Connected: Ada's laptop";
    QTest::newRow("two, in the order given")
        << QStringList{"Desk", "Studio"} << "Connected: Desk, Studio";
    QTest::newRow("duplicates kept") << QStringList{"Desk", "Desk"} << "Connected: Desk, Desk";
}

void AppMenuTest::connectedLine()
{
    QFETCH(QStringList, names);
    QTEST(AppMenuSections::connectedLine(names), "line");
}

void AppMenuTest::menuFollowsTheRoles_data()
{
    sections_data();
}

void AppMenuTest::menuFollowsTheRoles()
{
    QFETCH(bool, remote);
    QFETCH(bool, hosting);
    QFETCH(bool, hostExists);
    if (hosting && !hostExists)
        QSKIP("the application makes the coordinator as soon as hosting is applied");
    QFETCH(AppMenuSections, sections);
    MenuApp app(remote, hosting);

    QCOMPARE(app.shows(app.menu->remoteView()), sections.remote);
    QCOMPARE(app.shows(app.menu->hostSection()), sections.hostSummary);
    QCOMPARE(app.shows(app.menu->offLabel()), sections.offText);
    QVERIFY(app.shows(app.menu->settingsButton()));
    QVERIFY(app.shows(app.menu->quitButton()));
    if (sections.hostSummary)
        QCOMPARE(app.menu->summary()->connectedText(), QStringLiteral("No devices connected"));
    QCOMPARE(app.menu->width(), AppMenu::widthFor(app.menu->font()));

    // The other way round, applied: the menu follows without being made again.
    app.state->roles().setRemote(!remote);
    app.state->roles().setHosting(!hosting);
    app.state->applyRoles();
    const AppMenuSections flipped = AppMenuSections::forRoles(!remote, !hosting, !hosting);
    QCOMPARE(app.shows(app.menu->remoteView()), flipped.remote);
    QCOMPARE(app.shows(app.menu->hostSection()), flipped.hostSummary);
    QCOMPARE(app.shows(app.menu->offLabel()), flipped.offText);
    QCOMPARE(app.menu->summary() != nullptr, !hosting);
}

void AppMenuTest::quitStopsTheHostFirst()
{
    MenuApp app(false, true);
    HostCoordinator *const host = app.state->host();
    QVERIFY(host->running());
    QSignalSpy quitting(app.state.get(), &AppState::quitting);
    bool stoppedBeforeQuitting = false;
    connect(app.state.get(), &AppState::quitting, this,
            [&] { stoppedBeforeQuitting = !host->running(); });

    QTest::mouseClick(app.menu->quitButton(), Qt::LeftButton);
    QCOMPARE(quitting.size(), 1);
    QVERIFY(stoppedBeforeQuitting);
}

void AppMenuTest::theMenuIsAsWideAsItsFontNeeds_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("14 pt") << 14;
}

// At 14 points the menu stayed 300 px wide, its rows' titles cut to "Reado…" and "App m…", and
// the remote's view took 280 px of it, 30 px left blank at its right. The menu grows with the
// font, and the remote's view takes its whole width.
void AppMenuTest::theMenuIsAsWideAsItsFontNeeds()
{
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(points);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    TestHost host(firstCode(), deckOf(3), uniqueHostName());
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    MenuApp app(true, false);
    app.model.connectTo(host.listing());
    DeckView *const view = app.menu->remoteView()->deckView();
    QTRY_COMPARE_WITH_TIMEOUT(view->rowCount(), 3, answerLimitMs);
    QVERIFY(settleLayouts());

    const int pixels = QFontInfo(font).pixelSize();
    QCOMPARE(app.menu->width(), std::max(AppMenu::designWidth,
                                         qRound(AppMenu::designWidth * pixels / 13.0)));
    const ClientRootView *remote = app.menu->remoteView();
    QCOMPARE(remote->mapTo(app.menu.get(), QPoint(remote->width(), 0)).x(), app.menu->width());
    for (const ControlRow *row : view->rows()) {
        const QRect inMenu(row->mapTo(app.menu.get(), QPoint()), row->size());
        QVERIFY2(inMenu.right() >= app.menu->width() - remote->width() / 5,
                 qPrintable(row->title()));
    }
}

void AppMenuTest::theWindowFollowsTheActions_data()
{
    QTest::addColumn<int>("actions");
    QTest::newRow("three") << 3;
    QTest::newRow("more than the screen holds") << 80;
}

// The deck arrives after the menu is shown: the window grows to show every row, and only rows
// that would pass the screen's height scroll, with the footer still in the window.
void AppMenuTest::theWindowFollowsTheActions()
{
    QFETCH(int, actions);
    Deck deck = sampleDeck();
    const Control first = deck.controls.front();
    deck.controls.clear();
    for (int index = 0; index < actions; ++index) {
        Control control = first;
        control.id = first.id + QString::number(index);
        deck.controls.push_back(control);
    }
    TestHost host(firstCode(), deck, uniqueHostName());
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    MenuApp app(true, false);
    const int shownHeight = app.menu->height();
    app.model.connectTo(host.listing());
    DeckView *const view = app.menu->remoteView()->deckView();
    QTRY_COMPARE_WITH_TIMEOUT(view->rowCount(), actions, answerLimitMs);

    const auto *scroll = view->findChild<QScrollArea *>();
    const int available = app.menu->screen()->availableGeometry().height();
    const bool fits = actions == 3;
    QTRY_VERIFY(app.menu->height() > shownHeight);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), !fits);
    if (fits) {
        QTRY_VERIFY(view->height() >= view->contentHeight());
        QVERIFY(app.menu->height() < available);
        // The gallery sizes its pages with adjustSize(): once settled, it draws the window as
        // shown here.
        QVERIFY(settleLayouts());
        const QSize fitted = app.menu->size();
        app.menu->adjustSize();
        QCOMPARE(app.menu->size(), fitted);
    } else {
        // The screen's height, give or take the rounding of the rows' share.
        QTRY_VERIFY(app.menu->height() > available * 9 / 10);
        QVERIFY(app.menu->height() <= available);
    }
    const QPushButton *quit = app.menu->quitButton();
    QVERIFY(quit->mapTo(app.menu.get(), QPoint(0, quit->height())).y() <= app.menu->height());
}

void AppMenuTest::scrolledRowsKeepClearOfTheScrollBar_data()
{
    QTest::addColumn<Qt::WindowType>("kind");
    QTest::newRow("window") << Qt::Window;
    QTest::newRow("popup") << Qt::Popup;
}

// With more actions than the screen holds, the rows' last controls (switches, readout values,
// buttons) keep a visible gap from the scroll bar.
void AppMenuTest::scrolledRowsKeepClearOfTheScrollBar()
{
    QFETCH(Qt::WindowType, kind);
    // Enough to tell the two apart at a glance.
    constexpr int visibleGap = 4;
    TestHost host(firstCode(), deckOf(80), uniqueHostName());
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    MenuApp app(true, false);
    app.menu->hide();
    app.menu->setWindowFlags(kind);
    app.menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.menu.get()));
    app.model.connectTo(host.listing());
    DeckView *const view = app.menu->remoteView()->deckView();
    QTRY_COMPARE_WITH_TIMEOUT(view->rowCount(), 80, answerLimitMs);
    QScrollBar *bar = view->findChild<QScrollArea *>()->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());

    std::set<ControlType> kindsSeen;
    const auto gapsOk = [&] {
        const int barLeft = bar->mapTo(view, QPoint(0, 0)).x();
        for (const ControlRow *row : view->rows()) {
            for (const QWidget *part : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!part->isVisibleTo(row))
                    continue;
                const int right = part->mapTo(view, QPoint(part->width(), 0)).x();
                if (barLeft - right < visibleGap) {
                    qWarning("%s %s: ends at %d, the scroll bar starts at %d",
                             qPrintable(row->title()), part->metaObject()->className(), right,
                             barLeft);
                    return false;
                }
            }
            kindsSeen.insert(row->control().type);
        }
        return true;
    };
    // Rows are made as they come into sight: the whole list is looked at a page at a time.
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        QTRY_VERIFY(gapsOk());
        if (value >= bar->maximum())
            break;
    }
    QCOMPARE(kindsSeen.size(), std::size_t(3));
}

namespace {

// Which row of the menu the keys are on.
enum class Row { button, toggle, host };

} // namespace

namespace {

// The remote connected to a host of the sample deck's kinds, with a second host found, so that
// the menu shows action rows of each kind and the host rows; the control that row takes the
// keys with.
struct RowsShown : MenuApp {
    RowsShown() : MenuApp(true, false), host(firstCode(), deckOf(3), uniqueHostName())
    {
        ok = host.start() && Keyring().save(firstCode(), host.hostID());
        if (!ok)
            return;
        model.connectTo(host.listing());
        DiscoveredHost kitchen = host.listing();
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.id = QStringLiteral("Kitchen._quorvel._tcp.local.");
        kitchen.hostID = QStringLiteral("KITCHEN");
        model.finder().receiveHosts({host.listing(), kitchen});
    }

    QAbstractButton *control(Row row) const
    {
        const ClientRootView *remote = menu->remoteView();
        for (const ControlRow *action : remote->deckView()->rows()) {
            if (row == Row::button && action->pressButton())
                return action->pressButton();
            if (row == Row::toggle && action->switchBox())
                return action->switchBox();
        }
        const QList<HostRow *> hosts = remote->hostList()->rows();
        return row == Row::host && hosts.size() == 2 ? hosts.at(1) : nullptr;
    }

    TestHost host;
    bool ok = false;
};

} // namespace

void AppMenuTest::rowsActOnReturnAndSpaceAlike_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<int>("key");
    const std::pair<const char *, Row> rows[] = {
        {"action button", Row::button}, {"switch", Row::toggle}, {"host", Row::host}};
    const std::pair<const char *, Qt::Key> keys[] = {
        {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto &[rowName, row] : rows) {
        for (const auto &[keyName, key] : keys)
            QTest::addRow("%s, %s", rowName, keyName) << row << int(key);
    }
}

// In the menu window (no dialog, so no default button) Return on a focused action row did
// nothing while Space ran it; every row acts on both, once for a key held down.
void AppMenuTest::rowsActOnReturnAndSpaceAlike()
{
    QFETCH(Row, row);
    QFETCH(int, key);
    RowsShown shown;
    QVERIFY(shown.ok);
    QAbstractButton *control = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((control = shown.control(row)) && control->isVisible() &&
                                 control->isEnabled(),
                             answerLimitMs);
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    QApplication::setActiveWindow(shown.menu.get());
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyPress(control, Qt::Key(key), keypad);
    // Held down: the key repeats.
    QKeyEvent repeated(QEvent::KeyPress, key, keypad, QString(), true);
    QApplication::sendEvent(control, &repeated);
    QTest::keyRelease(control, Qt::Key(key), keypad);
    QCOMPARE(clicked.size(), 1);
}

// Shift+F10 asks for a host row's menu as the Menu key does.
void AppMenuTest::shiftF10OpensAHostRowsMenu()
{
    RowsShown shown;
    QVERIFY(shown.ok);
    QAbstractButton *control = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((control = shown.control(Row::host)) && control->isVisible(),
                             answerLimitMs);
    QSignalSpy asked(control, &QWidget::customContextMenuRequested);
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(asked.size(), 1);
    QVERIFY(control->rect().contains(asked.at(0).at(0).toPoint()));
}

QUORVEL_WIDGET_TEST_MAIN(AppMenuTest)
#include "AppMenuTest.moc"
