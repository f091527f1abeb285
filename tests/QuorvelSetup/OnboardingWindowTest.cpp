#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/HostRow.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelHostViews/PairingCodeView.h"
#include "QuorvelMark/ColourContrast.h"
#include "QuorvelSetup/DoneStepPage.h"
#include "QuorvelSetup/HostStepPage.h"
#include "QuorvelSetup/KeepAwakeSwitch.h"
#include "QuorvelSetup/LocalEditorButton.h"
#include "QuorvelSetup/RemoteStepPage.h"
#include "QuorvelSetup/RoleChoice.h"
#include "QuorvelSetup/WelcomePage.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include "SetupFixture.h"
#include "TestHost.h"
#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTcpServer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Quorvel;
using namespace Quorvel::SetupTest;
using Step = OnboardingFlow::Step;

namespace {

template<typename Page> Page *pageOf(const OnboardingWindow &window)
{
    return qobject_cast<Page *>(window.page());
}

} // namespace

// The set-up window driven by its keys and buttons over a real application state: a real host
// started by "Start Hosting", a real client pairing with the small test host over TLS on
// loopback.
class OnboardingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cardsFlipTheirOwnWishOnly();
    void cardsShowTheirWholeDetail_data();
    void cardsShowTheirWholeDetail();
    void welcomeMarkStandsOutInEitherPalette_data();
    void welcomeMarkStandsOutInEitherPalette();
    void returnPressesTheDefaultButton();
    void startHostingShowsTheRunningHost();
    void theKeepAwakeSentenceWrapsInALargeFont();
    void remoteStepPairsWithATestHost();
    void codeFieldKeepsTheFocusAfterARefusedCode();
    void codeFieldTakesAClick();
    void aHostRowsMenuOutlivesNoPageMadeAgain();
    void doneStepSaysWhereQuorvelLives_data();
    void doneStepSaysWhereQuorvelLives();
    void doneStepOffersThisComputersActionsWhileHosting();
};

void OnboardingWindowTest::init()
{
    openClientSettings()->clear();
    storeRoles(false, false, false);
}

void OnboardingWindowTest::cardsFlipTheirOwnWishOnly()
{
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    auto *welcome = pageOf<WelcomePage>(window);
    QVERIFY(welcome);
    RoleChoice *hosting = welcome->hostingChoice();
    QCOMPARE(welcome->remoteChoice()->detail(),
             QStringLiteral("Your other computers' actions appear in the system tray, and in your "
                            "shortcuts and other apps on this computer too."));
    QCOMPARE(hosting->markSymbol(), QStringLiteral("circle"));
    QVERIFY(!window.primaryButton()->isEnabled());
    QVERIFY(!window.backButton()->isVisible());

    // A click in the blank right of the text counts.
    QTest::mouseClick(hosting, Qt::LeftButton, {},
                      QPoint(hosting->width() - 4, hosting->height() / 2));
    QVERIFY(window.flow().wantsHosting());
    QVERIFY(!window.flow().wantsRemote());
    QCOMPARE(hosting->markSymbol(), QStringLiteral("checkmark.circle.fill"));
    QVERIFY(window.primaryButton()->isEnabled());
    QTest::mouseClick(hosting, Qt::LeftButton);
    QVERIFY(!window.flow().wantsHosting());
    QVERIFY(!window.primaryButton()->isEnabled());
}

void OnboardingWindowTest::cardsShowTheirWholeDetail_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("the set-up window's") << OnboardingWindow::fixedSize.width();
    // Narrower than the detail's lines would like to be, as in a larger font: it wraps onto more.
    QTest::newRow("narrow") << 300;
}

// A card is as tall as its detail's lines at the card's width, so none is cut at the top or the
// bottom, however few lines the detail would take at the width it would like.
void OnboardingWindowTest::cardsShowTheirWholeDetail()
{
    QFETCH(int, width);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *card = new RoleChoice(QStringLiteral("desktopcomputer"), WelcomePage::hostingTitle,
                                QStringLiteral("This computer runs the actions you set up (shell "
                                               "commands, shortcuts, apps) when one of your "
                                               "devices asks."));
    layout->addWidget(card);
    layout->addStretch(1);
    window.setFixedSize(width, OnboardingWindow::fixedSize.height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<PlainLabel *> labels = card->findChildren<PlainLabel *>();
    const auto detail = std::find_if(labels.cbegin(), labels.cend(), [card](PlainLabel *label) {
        return label->text() == card->detail();
    });
    QVERIFY(detail != labels.cend());
    const int needs = (*detail)->heightForWidth((*detail)->width());
    QVERIFY2((*detail)->height() >= needs,
             qPrintable(QStringLiteral("%1 high, needs %2").arg((*detail)->height()).arg(needs)));
}

void OnboardingWindowTest::welcomeMarkStandsOutInEitherPalette_data()
{
    QTest::addColumn<QPalette>("madeIn");
    QTest::addColumn<QPalette>("shownIn");
    const QPalette light = QApplication::style()->standardPalette();
    QPalette dark = light;
    // Breeze Dark's window and text.
    dark.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    QTest::newRow("light") << light << light;
    QTest::newRow("dark") << dark << dark;
    // An open window keeps up with a change of its palette.
    QTest::newRow("light, then dark") << light << dark;
    QTest::newRow("dark, then light") << dark << light;
}

// The welcome page's mark is drawn in the window's text colour, so it stands out from the window
// as a mark must (a contrast of at least 3) in a dark palette as in a light one.
void OnboardingWindowTest::welcomeMarkStandsOutInEitherPalette()
{
    QFETCH(QPalette, madeIn);
    QFETCH(QPalette, shownIn);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
    SetupApp app;
    QApplication::setPalette(madeIn);
    OnboardingWindow window(*app.state, {});
    window.show();
    window.setPalette(shownIn);
    QLabel *mark = nullptr;
    for (QLabel *label : pageOf<WelcomePage>(window)->findChildren<QLabel *>()) {
        if (label->accessibleName() == QLatin1String("Quorvel"))
            mark = label;
    }
    QVERIFY(mark);
    const QImage picture = mark->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor windowColour = mark->palette().color(QPalette::Window);
    QCOMPARE(windowColour, shownIn.color(QPalette::Window));
    int inked = 0;
    int standingOut = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++inked;
            standingOut += ColourContrast::ratio(QColor(pixel), windowColour) >= 3.0 ? 1 : 0;
        }
    }
    QVERIFY(inked > 0);
    QCOMPARE(standingOut, inked);
}

void OnboardingWindowTest::returnPressesTheDefaultButton()
{
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    QVERIFY(window.primaryButton()->isDefault());
    // Disabled on welcome without a role: Return does nothing.
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(window.flow().step(), Step::welcome);
    pageOf<WelcomePage>(window)->remoteChoice()->click();
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(window.flow().step(), Step::remote);
    QVERIFY(pageOf<RemoteStepPage>(window));
    QVERIFY(window.backButton()->isVisible());
}

void OnboardingWindowTest::startHostingShowsTheRunningHost()
{
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    pageOf<WelcomePage>(window)->hostingChoice()->click();
    window.primaryButton()->click();
    auto *before = pageOf<HostStepPage>(window);
    QVERIFY(before);
    QVERIFY(!before->running());
    QCOMPARE(window.primaryButton()->text(), OnboardingFlow::startHostingTitle);
    before->startAtLogin()->setChecked(false);

    window.primaryButton()->click();
    QVERIFY(app.state->host());
    QTRY_VERIFY(pageOf<HostStepPage>(window) && pageOf<HostStepPage>(window)->running());
    auto *running = pageOf<HostStepPage>(window);
    QCOMPARE(window.primaryButton()->text(), OnboardingFlow::continueTitle);
    auto *code = running->findChild<PairingCodeView *>();
    QVERIFY(code);
    code->toggleRevealed();
    QCOMPARE(code->shownCode(), app.state->host()->pairingCode().token().displayText());
    // The switch writes the coordinator's wish.
    running->keepAwake()->box()->setChecked(true);
    QVERIFY(app.state->host()->keepAwake().wanted());
    for (const QString &call : app.standIn->calls())
        QVERIFY2(!call.startsWith(QLatin1String("enable")), qPrintable(call));
}

// In a desktop's larger font (12 points under qt6ct), at the window's smallest, the keep-awake
// switch's sentence wraps onto more lines rather than ending in "(the di…".
void OnboardingWindowTest::theKeepAwakeSentenceWrapsInALargeFont()
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    constexpr int largePoints = 12;
    QFont large = before;
    large.setPointSize(largePoints);
    QApplication::setFont(large);
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    pageOf<WelcomePage>(window)->hostingChoice()->click();
    window.primaryButton()->click();
    pageOf<HostStepPage>(window)->startAtLogin()->setChecked(false);
    window.primaryButton()->click();
    QTRY_VERIFY(pageOf<HostStepPage>(window) && pageOf<HostStepPage>(window)->running());
    window.resize(window.minimumSize().expandedTo(window.minimumSizeHint()));
    QCoreApplication::processEvents();
    QCheckBox *box = pageOf<HostStepPage>(window)->keepAwake()->box();
    QVERIFY(box->isVisible());
    QString drawn;
    for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(box))
        drawn += line.text;
    QVERIFY2(!drawn.contains(TextWalk::ellipsis), qPrintable(drawn));
    const QString fault = TextWalk::fault(box);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void OnboardingWindowTest::remoteStepPairsWithATestHost()
{
    using namespace Quorvel::ClientTest;
    TestHost host(firstCode(), sampleDeck(), QStringLiteral("Studio Host"));
    QVERIFY(host.start());
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    pageOf<WelcomePage>(window)->remoteChoice()->click();
    window.primaryButton()->click();
    QCOMPARE(window.primaryButton()->text(), OnboardingFlow::startLookingTitle);
    window.primaryButton()->click();
    QVERIFY(app.model.finder().isBrowsing());
    QCOMPARE(window.primaryButton()->text(), OnboardingFlow::continueTitle);
    QVERIFY(pageOf<RemoteStepPage>(window));
    QVERIFY(!pageOf<RemoteStepPage>(window)->pairingView());

    app.model.connectTo(host.listing());
    QTRY_VERIFY(pageOf<RemoteStepPage>(window) && pageOf<RemoteStepPage>(window)->pairingView());
    QLineEdit *field = pageOf<RemoteStepPage>(window)->pairingView()->field();
    field->setFocus();
    QTest::keyClicks(field, firstCode().displayText());
    // Return in the field hands over the code, and only that: the step stays.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.flow().step(), Step::remote);
    QTRY_VERIFY(pageOf<RemoteStepPage>(window) && pageOf<RemoteStepPage>(window)->connectedLabel());
    auto *page = pageOf<RemoteStepPage>(window);
    QCOMPARE(page->connectedLabel()->text(), QStringLiteral("Connected to Studio Host"));
    QCOMPARE(page->deckLine(), *RemoteStepPage::deckSentence(int(sampleDeck().controls.size())));
    QCOMPARE(window.flow().step(), Step::remote);
}

// A refused code makes the page again: the new code field takes the focus, so that the next code
// typed lands in it and its Return hands it over instead of pressing "Continue".
void OnboardingWindowTest::codeFieldKeepsTheFocusAfterARefusedCode()
{
    using namespace Quorvel::ClientTest;
    TestHost host(firstCode(), sampleDeck(), QStringLiteral("Studio Host"));
    QVERIFY(host.start());
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pageOf<WelcomePage>(window)->remoteChoice()->click();
    window.primaryButton()->click();
    window.primaryButton()->click();
    app.model.connectTo(host.listing());
    QTRY_VERIFY(pageOf<RemoteStepPage>(window) && pageOf<RemoteStepPage>(window)->pairingView());
    QTRY_COMPARE(QApplication::focusWidget(),
                 pageOf<RemoteStepPage>(window)->pairingView()->field());

    QTest::keyClicks(QApplication::focusWidget(), secondCode().displayText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto refused = [&window]() -> PairingView * {
        auto *page = pageOf<RemoteStepPage>(window);
        PairingView *pairing = page ? page->pairingView() : nullptr;
        const bool shown = pairing && pairing->isVisible() && !pairing->reasonText().isEmpty() &&
                           pairing->reasonText() != PairingCodes::keyringWaitText;
        return shown ? pairing : nullptr;
    };
    QTRY_VERIFY(refused());
    QTRY_COMPARE(QApplication::focusWidget(), refused()->field());
    // The window taking the focus, as it does when it opens, hands it to the field too.
    window.backButton()->setFocus();
    window.setFocus();
    QCOMPARE(QApplication::focusWidget(), refused()->field());

    QTest::keyClicks(QApplication::focusWidget(), firstCode().displayText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.flow().step(), Step::remote);
    QTRY_VERIFY(pageOf<RemoteStepPage>(window) && pageOf<RemoteStepPage>(window)->connectedLabel());
    QCOMPARE(window.flow().step(), Step::remote);
}

// A connection's status changing makes the remote step's page again while a host row's menu is
// open (the remote retrying a host that does not answer). The menu ran an event loop of its own
// on the stack, a child of the list the new page deleted: the program aborted with a double
// free. The menu goes with its list, and the code stays stored.
void OnboardingWindowTest::aHostRowsMenuOutlivesNoPageMadeAgain()
{
    using namespace Quorvel::ClientTest;
    TestHost host(firstCode(), sampleDeck(), QStringLiteral("Studio Host"));
    QVERIFY(host.start());
    QVERIFY(Keyring().save(firstCode(), host.hostID()));
    // The host frozen (kill -STOP): its port takes the connection and never answers, so the
    // remote keeps trying it and the set-up lists it.
    QTcpServer frozen;
    QVERIFY(frozen.listen(QHostAddress::LocalHost));
    DiscoveredHost listing = host.listing();
    listing.endpoint = HostPortEndpoint{QStringLiteral("127.0.0.1"), frozen.serverPort()};
    host.stop();
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    pageOf<WelcomePage>(window)->remoteChoice()->click();
    window.primaryButton()->click();
    window.primaryButton()->click();
    // The host listed by hand: the search, which finds no daemon here, would list nothing.
    app.model.stop();
    app.model.finder().receiveHosts({listing});
    QTRY_COMPARE_WITH_TIMEOUT(app.model.session().status().kind(),
                              ClientConnectionStatus::Kind::connecting, answerLimitMs);
    QPointer<HostListView> list = window.page()->findChild<HostListView *>();
    QVERIFY(list);
    QCOMPARE(list->rows().size(), 1);
    HostRow *row = list->rows().constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(list->menuItems(row),
                              QStringList{QStringLiteral("Forget Pairing Code")}, answerLimitMs);

    // Once the menu shows, the status changes (the remote gives the host up), and the page is
    // made again.
    QTimer statusChange;
    connect(&statusChange, &QTimer::timeout, &window, [&] {
        if (!qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            return;
        statusChange.stop();
        app.model.disconnectFromHost();
    });
    statusChange.start(1);
    const QPoint where(row->width() / 2, row->height() / 2);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, where, row->mapToGlobal(where));
    QApplication::sendEvent(row, &rightClick);
    QTRY_VERIFY(!list);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(window.page()->findChild<HostListView *>());
    QVERIFY(Keyring().read(host.hostID()).has_value());
}

// The code field is the window's focus proxy; the program's Tab rule, putting the page made
// again in order, left it with the window's own policy, so a click on it left the keys where they
// were.
void OnboardingWindowTest::codeFieldTakesAClick()
{
    using namespace Quorvel::ClientTest;
    TestHost host(firstCode(), sampleDeck(), QStringLiteral("Studio Host"));
    QVERIFY(host.start());
    SetupApp app;
    OnboardingWindow window(*app.state, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pageOf<WelcomePage>(window)->remoteChoice()->click();
    window.primaryButton()->click();
    window.primaryButton()->click();
    app.model.connectTo(host.listing());
    QTRY_VERIFY(pageOf<RemoteStepPage>(window) && pageOf<RemoteStepPage>(window)->pairingView());
    QLineEdit *field = pageOf<RemoteStepPage>(window)->pairingView()->field();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // Once the page has come in order.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    window.backButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), window.backButton());
    QTest::mouseClick(field, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), field);
}

void OnboardingWindowTest::doneStepSaysWhereQuorvelLives_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("tray") << true << "lives in the system tray";
    QTest::newRow("no tray") << false << "gnome-shell-extension-appindicator";
}

void OnboardingWindowTest::doneStepSaysWhereQuorvelLives()
{
    QFETCH(bool, tray);
    QFETCH(QString, mentions);
    SetupApp app;
    OnboardingWindow::Options options;
    options.trayAvailable = tray;
    OnboardingWindow window(*app.state, options);
    window.flow().move(1);
    auto *done = pageOf<DoneStepPage>(window);
    QVERIFY(done);
    QVERIFY2(done->whereText().contains(mentions), qPrintable(done->whereText()));
    // The mark sits on its own faint rounded tile, not on the bare window.
    window.show();
    auto *tile = done->findChild<QWidget *>(QStringLiteral("markTile"));
    QVERIFY(tile);
    QCOMPARE(tile->size(), QSize(30, 30));
    const QImage drawn = tile->grab().toImage();
    const QColor background = done->palette().color(QPalette::Window);
    const QColor fill = drawn.pixelColor(drawn.width() / 2, 2);
    QVERIFY2(fill != background && qAbs(fill.lightness() - background.lightness()) < 40,
             qPrintable(fill.name()));
    // Neither hosting nor connected: no editing buttons.
    QVERIFY(!done->localEditor());
    QVERIFY(!done->remoteEditor());
}

void OnboardingWindowTest::doneStepOffersThisComputersActionsWhileHosting()
{
    storeRoles(false, true);
    SetupApp app;
    QVERIFY(app.state->host());
    OnboardingWindow window(*app.state, {});
    window.flow().move(10);
    auto *done = pageOf<DoneStepPage>(window);
    QVERIFY(done && done->localEditor());
    QTRY_VERIFY(app.state->host()->port().has_value());
    QTRY_VERIFY(done->localEditor()->button()->isEnabled());
    QCOMPARE(done->localEditor()->reasonText(), QString());
}

QUORVEL_WIDGET_TEST_MAIN(OnboardingWindowTest)
#include "OnboardingWindowTest.moc"
