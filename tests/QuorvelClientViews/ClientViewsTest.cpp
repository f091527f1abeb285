#include "../QuorvelClientUI/DBusSandboxReentry.h"
#include "MdnsSandbox.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelClientViews/ClientRootView.h"
#include "QuorvelClientViews/ControlRow.h"
#include "QuorvelClientViews/ControlRowLabel.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/HostRow.h"
#include "QuorvelClientViews/NotConnectedView.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelClientViews/StatusBadge.h"
#include "QuorvelClientViews/StoredCodeCache.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelGallerySupport/GalleryDecks.h"
#include "QuorvelGallerySupport/GallerySession.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelWidgets/BorderlessButton.h"
#include "QuorvelWidgets/IconTheme.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextFit.h"
#include "QuorvelWidgets/ViewRules.h"

#include "ModelBuilders.h"
#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using Kind = ClientConnectionStatus::Kind;

namespace {

// A real host's answers on loopback arrive in milliseconds; this leaves room for a slow machine. A
// pairing round (the code kept in the private keyring, then a refused handshake) took over 15 s
// once under the sanitizers beside busy loops and a parallel build.
constexpr int answerLimitMs = 30000;

// A switch whose state is whether `flag` exists, so turning it on really changes what the host
// reads.
Deck flagDeck(const QString &flag)
{
    Control lamp;
    lamp.id = QStringLiteral("lamp");
    lamp.title = QStringLiteral("Lamp");
    lamp.type = ControlType::toggle;
    lamp.onAction = shellAction(QStringLiteral("touch '%1'").arg(flag));
    lamp.offAction = shellAction(QStringLiteral("rm -f '%1'").arg(flag));
    lamp.statusCheck =
        StatusCheck{StatusCheck::Kind::shellExitCode, QStringLiteral("test -e '%1'").arg(flag),
                    std::nullopt, std::nullopt};
    return Deck{QStringLiteral("Flags"), {lamp}};
}

// What an action of busyDeck() does when run.
enum class Busy { button, failing, switchOn };

// An action that keeps running until the test lets it end (the file `go` appears), then does
// what its kind does; and a button after it, whose run the test would see.
Deck busyDeck(const QString &folder, Busy kind)
{
    const QString wait =
        QStringLiteral("while [ ! -e '%1/go' ]; do sleep 0.05; done; ").arg(folder);
    Control busy;
    busy.id = QStringLiteral("busy");
    busy.title = QStringLiteral("Render Mix");
    switch (kind) {
    case Busy::button:
        busy.type = ControlType::button;
        busy.action = shellAction(wait + QStringLiteral("true"));
        break;
    case Busy::failing:
        busy.type = ControlType::button;
        busy.action = shellAction(wait + QStringLiteral("echo 'disk full' >&2; exit 1"));
        break;
    case Busy::switchOn:
        busy.type = ControlType::toggle;
        busy.onAction = shellAction(wait + QStringLiteral("touch '%1/on'").arg(folder));
        busy.offAction = shellAction(QStringLiteral("rm -f '%1/on'").arg(folder));
        busy.statusCheck =
            StatusCheck{StatusCheck::Kind::shellExitCode,
                        QStringLiteral("test -e '%1/on'").arg(folder), std::nullopt, std::nullopt};
        break;
    }
    Control next;
    next.id = QStringLiteral("next");
    next.title = QStringLiteral("Shut Down");
    next.type = ControlType::button;
    next.action = shellAction(QStringLiteral("touch '%1/next-ran'").arg(folder));
    return Deck{QStringLiteral("Busy"), {busy, next}};
}

// A deck of one button that fails, titled and saying why as given.
Deck failingDeck(const QString &title, const QString &reason)
{
    Control failing;
    failing.id = QStringLiteral("failing");
    failing.title = title;
    failing.type = ControlType::button;
    failing.action =
        shellAction(QStringLiteral("printf '%s' ") + GalleryDecks::shellQuoted(reason) +
                    QStringLiteral(" >&2; exit 1"));
    return Deck{QStringLiteral("Failing"), {failing}};
}

QString lettersOf(QString text)
{
    text.removeIf([](QChar character) { return character.isSpace(); });
    return text;
}

} // namespace

class ClientViewsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void pressedButtonIsDisabledUntilTheResult();
    void switchShowsTheHostsStateUntilItsUpdate();
    void oneStateChangeRedrawsNoRows();
    void pairsWithTheRightCodeFromTheField();
    void codeFieldHoldsTheFocus();
    void pairingFitsALongHostName();
    void fieldEmptiesWhenTheHostChanges();
    void forgetIsOfferedOnlyWithAStoredCode();
    void blockedNoticeWithoutTheDiscoveryService();
    void outsideTextShowsAsText();
    void rowsStartTheirContentAlike();
    void longReadoutKeepsItsTitle();
    void rowLabelShowsWhatItCutsWhole_data();
    void rowLabelShowsWhatItCutsWhole();
    void showingTheRootStartsTheModel();
    void laterLaunchShowsTheLastActionsGreyed();
    void aBusyRowKeepsTheKeys_data();
    void aBusyRowKeepsTheKeys();
    void aFailedRunSaysWhyFirst_data();
    void aFailedRunSaysWhyFirst();
};

void ClientViewsTest::cleanup()
{
    QUORVEL_RESTORE_MDNS_DAEMONS();
}

void ClientViewsTest::pressedButtonIsDisabledUntilTheResult()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    DeckView view(&model->session(), &model->marks());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ControlRow *slow = view.row(QLatin1String(GalleryDecks::slowButtonID));
    QVERIFY(slow && slow->pressButton());
    QVERIFY(slow->pressButton()->isEnabled());
    QTest::mouseClick(slow->pressButton(), Qt::LeftButton);
    QVERIFY(!slow->pressButton()->isEnabled());
    // Other rows are not held up by it.
    QVERIFY(view.row(QStringLiteral("record"))->pressButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(slow->pressButton()->isEnabled(), answerLimitMs);
    QVERIFY(!model->marks().pendingControls().contains(QLatin1String(GalleryDecks::slowButtonID)));
}

void ClientViewsTest::switchShowsTheHostsStateUntilItsUpdate()
{
    QTemporaryDir folder;
    const QString flag = folder.filePath(QStringLiteral("lamp-on"));
    GallerySession session;
    GalleryHost *host = session.startHost(flagDeck(flag));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    QTRY_VERIFY_WITH_TIMEOUT(
        model->session().hostStates().state(QStringLiteral("lamp")).has_value(), answerLimitMs);
    DeckView view(&model->session(), &model->marks());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ControlRow *lamp = view.row(QStringLiteral("lamp"));
    QVERIFY(!lamp->switchBox()->isChecked());
    QCOMPARE(lamp->badgeText(), QStringLiteral("stopped"));

    QTest::mouseClick(lamp->switchBox(), Qt::LeftButton);
    // The click asked; the host has not said yes yet.
    QVERIFY(!lamp->switchBox()->isChecked());
    QVERIFY(!lamp->switchBox()->isEnabled());
    QCOMPARE(lamp->badgeText(), QStringLiteral("working…"));
    QTRY_VERIFY_WITH_TIMEOUT(lamp->switchBox()->isChecked(), answerLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(lamp->switchBox()->isEnabled(), answerLimitMs);
    QCOMPARE(lamp->badgeText(), QStringLiteral("running"));
    QVERIFY(QFile::exists(flag));
}

void ClientViewsTest::oneStateChangeRedrawsNoRows()
{
    // The studio's rows and a switch whose state the test changes: a state the host repeats
    // tells nothing.
    QTemporaryDir folder;
    const QString flag = folder.filePath(QStringLiteral("lamp-on"));
    Deck deck = GalleryDecks::studio();
    const QString lamp = QStringLiteral("flag-lamp");
    deck.controls.push_back(flagDeck(flag).controls.front());
    deck.controls.back().id = lamp;
    GallerySession session;
    GalleryHost *host = session.startHost(deck);
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    QTRY_VERIFY_WITH_TIMEOUT(model->session().hostStates().state(lamp).has_value(),
                             answerLimitMs);
    DeckView view(&model->session(), &model->marks());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCOMPARE(view.rows().size(), qsizetype(deck.controls.size()));
    QCOMPARE(view.rowsMade(), view.rows().size());
    const QList<ControlRow *> before = view.rows();
    QVERIFY(!view.row(lamp)->switchBox()->isChecked());
    QSignalSpy states(&model->session().hostStates(), &HostStates::stateChanged);
    // The host turns the switch on and says so in a state update.
    QTest::mouseClick(view.row(lamp)->switchBox(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view.row(lamp)->switchBox()->isChecked(), answerLimitMs);
    QVERIFY(states.contains(QVariantList{lamp}));
    // The host sends its deck again on a new connection only: state updates keep the rows.
    QCOMPARE(view.rowsMade(), before.size());
    QCOMPARE(view.rows(), before);
}

void ClientViewsTest::pairsWithTheRightCodeFromTheField()
{
    GallerySession session;
    GalleryHost *host = session.startHost(flagDeck(QStringLiteral("/nonexistent/flag")));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->forgetPairingCode(host->listing());
    model->finder().receiveHosts({host->listing()});
    QTRY_COMPARE_WITH_TIMEOUT(model->session().status().kind(), Kind::needsPairing, answerLimitMs);
    ClientRootView root(model->parts());
    PairingView *pairing = root.pairingView();
    QCOMPARE(root.parts().main, RemoteViewRules::RootParts::Main::pairing);
    QVERIFY(pairing->field()->text().isEmpty());
    QVERIFY(!pairing->pairButton()->isEnabled());
    QCOMPARE(pairing->titleText(), QStringLiteral("Pair with ") + host->listing().name);

    // Return with a text that is no code does nothing.
    QTest::keyClicks(pairing->field(), QStringLiteral("ABCD-EFGH"));
    QVERIFY(!pairing->pairButton()->isEnabled());
    QTest::keyClick(pairing->field(), Qt::Key_Return);
    QCOMPARE(pairing->field()->text(), QStringLiteral("ABCD-EFGH"));
    QCOMPARE(model->session().status().kind(), Kind::needsPairing);

    pairing->field()->clear();
    const QString typed = host->coordinator().pairingCode().token().displayText().toLower();
    QTest::keyClicks(pairing->field(), typed);
    QVERIFY(pairing->pairButton()->isEnabled());
    QTest::keyClick(pairing->field(), Qt::Key_Return);
    QVERIFY(pairing->field()->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(model->session().isConnected() && model->session().deck(),
                             answerLimitMs);
    QCOMPARE(root.parts().main, RemoteViewRules::RootParts::Main::deck);
}

// Typing right after the view shows, and again after a refused code, goes into the code field:
// the keys were lost before, and Return pressed whatever held the focus. Once the code is taken,
// the keys go on to the first action.
void ClientViewsTest::codeFieldHoldsTheFocus()
{
    GallerySession session;
    GalleryHost *host = session.startHost(flagDeck(QStringLiteral("/nonexistent/flag")));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->forgetPairingCode(host->listing());
    model->finder().receiveHosts({host->listing()});
    QTRY_COMPARE_WITH_TIMEOUT(model->session().status().kind(), Kind::needsPairing, answerLimitMs);
    ClientRootView root(model->parts());
    PairingView *pairing = root.pairingView();
    // As the tray's menu shows it: a popup focuses nothing by itself.
    root.setWindowFlags(Qt::Popup);
    root.show();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    QCOMPARE(QApplication::focusWidget(), pairing->field());

    // Shown again, what was left in the field is selected, so that typing replaces it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ABCD"));
    root.hide();
    root.show();
    // The offscreen platform keeps its focus window through the hiding; a desktop activates the
    // window again.
    QApplication::setActiveWindow(&root);
    QVERIFY(QTest::qWaitForWindowActive(&root));
    QCOMPARE(QApplication::focusWidget(), pairing->field());
    QCOMPARE(pairing->field()->selectedText(), QStringLiteral("ABCD"));

    QTest::keyClicks(QApplication::focusWidget(), PairingToken::generate().displayText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(model->session().status().kind() == Kind::needsPairing &&
                                 model->session().status().reason() &&
                                 *model->session().status().reason() !=
                                     PairingCodes::keyringWaitText,
                             answerLimitMs);
    QCOMPARE(root.parts().main, RemoteViewRules::RootParts::Main::pairing);
    QCOMPARE(QApplication::focusWidget(), pairing->field());

    QTest::keyClicks(QApplication::focusWidget(),
                     host->coordinator().pairingCode().token().displayText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(model->session().isConnected() && model->session().deck(),
                             answerLimitMs);
    // Paired: the keys go on to the host's first action, and its ring shows.
    DeckView *deck = root.deckView();
    QTRY_VERIFY(!deck->rows().isEmpty() &&
                deck->rows().first()->isAncestorOf(QApplication::focusWidget()) &&
                root.testAttribute(Qt::WA_KeyboardFocusChange));
}

// A host's name as long and as wide as names come, with no space to wrap at, in the title, the
// sentence and a refused code's reason: the menu keeps its width, every part shows in its place,
// one under the other, and what is cut ends in "…" with the whole as its tip.
void ClientViewsTest::pairingFitsALongHostName()
{
    GallerySession session;
    GalleryHost *host = session.startHost(flagDeck(QStringLiteral("/nonexistent/flag")));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    model->forgetPairingCode(host->listing());
    DiscoveredHost listing = host->listing();
    listing.name = QStringLiteral("WWWWMMMM") + QStringLiteral("WM").repeated(27) + u'0';
    model->finder().receiveHosts({listing});
    QTRY_COMPARE_WITH_TIMEOUT(model->session().status().kind(), Kind::needsPairing, answerLimitMs);
    ClientRootView root(model->parts());
    // The width it opens at, as the menu it stands for is: its font sets it.
    const int width = root.sizeHint().width();
    root.show();
    // Shown, the view starts the search, which would soon list the host under its own name in
    // place of the long one being laid out (on a busy machine, before the refusal came).
    model->stop();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    PairingView *pairing = root.pairingView();
    pairing->field()->setText(PairingToken::generate().displayText());
    pairing->submit();
    QTRY_VERIFY2_WITH_TIMEOUT(
        pairing->reasonText().contains(listing.name),
        qPrintable(QStringLiteral("reason: \"%1\", status %2, %3")
                       .arg(pairing->reasonText())
                       .arg(int(model->session().status().kind()))
                       .arg(model->session().status().reason().value_or(QString()))),
        answerLimitMs);
    // The reason reaches the window's size one layout level per pass of the event loop.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::processEvents();

    QCOMPARE(root.width(), width);
    int below = 0;
    for (QObject *child : pairing->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (!part || !part->isVisible())
            continue;
        const QRect at(part->mapTo(&root, QPoint()), part->size());
        QVERIFY2(root.rect().contains(at), part->metaObject()->className());
        QVERIFY2(part->y() >= below, part->metaObject()->className());
        below = part->geometry().bottom();
        QVERIFY2(part->width() >= part->minimumSizeHint().width() &&
                     part->height() >= part->minimumSizeHint().height(),
                 part->metaObject()->className());
        if (part->hasHeightForWidth())
            QVERIFY2(part->height() >= part->heightForWidth(part->width()),
                     part->metaObject()->className());
    }
    QVERIFY(pairing->pairButton()->width() >= pairing->pairButton()->sizeHint().width());
    const QStringList faults = TextWalk::faults(&root);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void ClientViewsTest::fieldEmptiesWhenTheHostChanges()
{
    GallerySession session;
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    PairingView view(model, &model->session(), &model->codes());
    view.setHost(listedHost(QStringLiteral("Kitchen")), std::nullopt);
    QTest::keyClicks(view.field(), QStringLiteral("KITCHEN CODE"));
    QVERIFY(view.reasonText().isEmpty());
    // A new reason for the same host keeps the typing.
    view.setHost(listedHost(QStringLiteral("Kitchen")), QStringLiteral("Try again."));
    QCOMPARE(view.field()->text(), QStringLiteral("KITCHEN CODE"));
    QCOMPARE(view.reasonText(), QStringLiteral("Try again."));
    view.setHost(listedHost(QStringLiteral("Workshop")), std::nullopt);
    QVERIFY(view.field()->text().isEmpty());
    QCOMPARE(view.instructionText(),
             QStringLiteral("Enter the pairing code shown in Quorvel Settings (the This Computer "
                            "tab) or in Set Up Quorvel on Workshop."));
}

void ClientViewsTest::forgetIsOfferedOnlyWithAStoredCode()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    const DiscoveredHost kitchen = listedHost(QStringLiteral("Kitchen"));
    model->forgetPairingCode(kitchen);
    HostListView list(model->parts());
    model->finder().receiveHosts({host->listing(), kitchen});
    QCOMPARE(list.rows().size(), 2);
    HostRow *paired = list.rows().at(0);
    HostRow *other = list.rows().at(1);
    QTRY_COMPARE_WITH_TIMEOUT(list.menuItems(paired), QStringList{"Forget Pairing Code"},
                              answerLimitMs);
    QVERIFY(list.menuItems(other).isEmpty());
    QCOMPARE(paired->mark().symbol, QStringLiteral("checkmark.circle.fill"));
    QCOMPARE(other->mark().symbol, QStringLiteral("circle"));

    list.forget(paired);
    // Forgetting the connected host ends the link.
    QTRY_COMPARE_WITH_TIMEOUT(model->session().status().kind(), Kind::idle, answerLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(list.menuItems(paired).isEmpty(), answerLimitMs);
}

void ClientViewsTest::blockedNoticeWithoutTheDiscoveryService()
{
    QUORVEL_REQUIRE_MDNS_SANDBOX();
    QVERIFY(Testing::stopAvahiDaemon());
    GallerySession session;
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    HostListView list(model->parts());
    QVERIFY(list.showsSearching());
    model->start();
    QTRY_VERIFY_WITH_TIMEOUT(model->finder().localNetworkBlocked(), answerLimitMs);
    QCOMPARE(list.noticeTitle(), QStringLiteral("Quorvel can't see your local network."));
    QVERIFY(!list.showsSearching());
}

void ClientViewsTest::outsideTextShowsAsText()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    DeckView view(&model->session(), &model->marks());
    ControlRow *row = view.row(QStringLiteral("markup"));
    QCOMPARE(row->title(), QStringLiteral("<b>Bold</b> & <i>plain</i>"));
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // A title that hides characters reads on its row as it reads in the editor.
    const ControlRowLabel hidden(QStringLiteral("bolt"),
                                 QStringLiteral("NB\u00A0space \u202Eevil\u202C end\u001B"), false);
    QCOMPARE(hidden.shownTitle(),
             QStringLiteral("NB<U+00A0>space <U+202E>evil<U+202C> end<U+001B>"));
    // An unknown symbol still draws the generic icon.
    QCOMPARE(row->iconSymbol(), QStringLiteral("no.such.symbol"));

    HostListView list(model->parts());
    model->finder().receiveHosts({host->listing(), listedHost(QStringLiteral("<b>Workshop</b>"))});
    QCOMPARE(list.rows().at(1)->name(), QStringLiteral("<b>Workshop</b>"));
    model->marks().setLastNotice(QStringLiteral("<a href='x'>click</a> failed"));
    ClientRootView root(model->parts());
    QCOMPARE(root.noticeText(), QStringLiteral("<a href='x'>click</a> failed"));

    // A failure's words reach the host row's tooltip, which Qt reads as markup when it can.
    HostRow hostRow(host->listing());
    const QString failure = QStringLiteral("<b>Workshop</b> said <i>no</i>");
    hostRow.setMark({RemoteViewRules::HostMark::Kind::symbol,
                     QStringLiteral("exclamationmark.triangle"), StatusTone::orange, failure});
    QTextDocument shown;
    shown.setHtml(hostRow.toolTip());
    QCOMPARE(shown.toPlainText(), failure);
}

// A button's, a switch's and a readout's row start their icon and title at the same place.
void ClientViewsTest::rowsStartTheirContentAlike()
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    QList<ControlRow *> rows;
    for (const ControlType type : {ControlType::button, ControlType::toggle, ControlType::metric}) {
        Control control;
        control.id = QString::number(int(type));
        control.title = QStringLiteral("Lamp");
        control.type = type;
        rows.append(new ControlRow(control, {}, &column));
        layout->addWidget(rows.back());
    }
    column.setAttribute(Qt::WA_DontShowOnScreen);
    column.show();
    QStringList lefts;
    for (ControlRow *row : std::as_const(rows)) {
        const auto *label = row->findChild<ControlRowLabel *>();
        QVERIFY(label);
        lefts.append(QString::number(label->mapTo(&column, QPoint(0, 0)).x()));
    }
    QCOMPARE(lefts, QStringList(rows.size(), lefts.front()));
}

// A readout of 300 characters gives way to its title: the title shows whole, the value ends in
// "…" inside the menu's width, and pointing at it shows it all.
void ClientViewsTest::longReadoutKeepsItsTitle()
{
    Control meter;
    meter.id = QStringLiteral("meter");
    meter.title = QStringLiteral("Free Disk");
    meter.type = ControlType::metric;
    meter.statusCheck =
        StatusCheck{StatusCheck::Kind::shellOutput, QStringLiteral("printf 'WM%.0s' $(seq 150)"),
                    std::nullopt, std::nullopt};
    GallerySession session;
    GalleryHost *host = session.startHost(Deck{QStringLiteral("Meters"), {meter}});
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    ClientRootView root(model->parts());
    // The width it opens at, as the menu it stands for is: its font sets it.
    const int width = root.sizeHint().width();
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    ControlRow *row = root.deckView()->row(QStringLiteral("meter"));
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->readout(), QStringLiteral("WM").repeated(150), answerLimitMs);
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::processEvents();

    QCOMPARE(root.width(), width);
    const auto *title = row->findChild<ControlRowLabel *>();
    QVERIFY(title->width() >= title->sizeHint().width());
    QVERIFY(QRect(row->mapTo(&root, QPoint()), row->size()).right() <= root.rect().right());
    const QStringList faults = TextWalk::faults(&root);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void ClientViewsTest::rowLabelShowsWhatItCutsWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    const QString wide = QStringLiteral("WMWMWMWM Wide Workstation WWWW MMMM Mighty Machine Room");
    QTest::newRow("title cut") << wide << QStringLiteral("running");
    QTest::newRow("badge cut") << QStringLiteral("Lamp") << "live, 3 viewers on " + wide;
}

// A switch's row label draws its title and its badge itself: cut in a narrow menu, either ends
// in "…", and pointing at the row shows both whole.
void ClientViewsTest::rowLabelShowsWhatItCutsWhole()
{
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *label = new ControlRowLabel(QStringLiteral("lightbulb"), title, true);
    label->setBadge({RemoteViewRules::Badge::Kind::dot, StatusTone::green, badge});
    layout->addWidget(label);
    window.setFixedWidth(200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString drawn;
    for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(label))
        drawn += line.text;
    QVERIFY2(drawn.contains(TextWalk::ellipsis), qPrintable(drawn));
    const QStringList faults = TextWalk::faults(&window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    const QString tip = TextWalk::tipOf(label);
    QVERIFY2(tip.contains(title) && tip.contains(badge), qPrintable(tip));
}

void ClientViewsTest::showingTheRootStartsTheModel()
{
    GallerySession session;
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    ClientRootView root(model->parts());
    QVERIFY(!model->finder().isBrowsing());
    QVERIFY(!root.parts().header);
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.show();
    QVERIFY(model->finder().isBrowsing());
    root.hide();
    root.show();
    QVERIFY(model->finder().isBrowsing());
    QVERIFY(root.editButton()->isHidden());
}

void ClientViewsTest::laterLaunchShowsTheLastActionsGreyed()
{
    GallerySession session;
    GalleryHost *host = session.startHost(GalleryDecks::studio());
    ClientModel *first = session.makeModel(QStringLiteral("Remote"), true);
    QVERIFY(session.pair(first, host));
    const QString hostName = first->session().facts().hostInfo()->hostName;
    const std::optional<Deck> shown = first->visibleDeck();
    QVERIFY(shown);
    first->disconnectFromHost();
    // The deck reaches its file aside, at a later turn of the event loop.
    QTRY_COMPARE(DeckCache().deck(), shown);

    // The next launch: the remembered host is not listed yet.
    ClientModel *later = session.makeModel(QStringLiteral("Remote"), true);
    NotConnectedView view(later->parts(), true);
    QCOMPARE(view.shownCase(), RemoteViewRules::NotConnectedCase::lookingFor);
    QCOMPARE(view.lookingForText(), QStringLiteral("Looking for %1…").arg(hostName));
    QCOMPARE(view.previewRows().size(), qsizetype(GalleryDecks::studio().controls.size()));
    for (ControlRow *row : view.previewRows())
        QVERIFY(!row->isEnabled());
    QVERIFY(!view.showsOtherHosts());
    // Other hosts appear under their own heading; the remembered one is still missing.
    later->finder().receiveHosts({listedHost(QStringLiteral("Kitchen"))});
    QVERIFY(view.showsOtherHosts());
    QCOMPARE(view.shownCase(), RemoteViewRules::NotConnectedCase::lookingFor);
    // The root shows the live deck only: the cached one counts as none there.
    ClientRootView root(later->parts());
    QCOMPARE(root.parts().main, RemoteViewRules::RootParts::Main::notConnected);
}

void ClientViewsTest::aBusyRowKeepsTheKeys_data()
{
    QTest::addColumn<Busy>("kind");
    QTest::newRow("a button") << Busy::button;
    QTest::newRow("a button that fails") << Busy::failing;
    QTest::newRow("a switch") << Busy::switchOn;
}

// Space runs the row the keys are on; while it runs, the row keeps the keys and further Spaces run
// nothing (they ran the next row's action); once it is done the keys are on it again.
void ClientViewsTest::aBusyRowKeepsTheKeys()
{
    QFETCH(Busy, kind);
    QTemporaryDir folder;
    GallerySession session;
    GalleryHost *host = session.startHost(busyDeck(folder.path(), kind));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    if (kind == Busy::switchOn)
        QTRY_VERIFY_WITH_TIMEOUT(
            model->session().hostStates().state(QStringLiteral("busy")).has_value(), answerLimitMs);
    ClientRootView root(model->parts());
    root.show();
    QApplication::setActiveWindow(&root);
    QVERIFY(QTest::qWaitForWindowActive(&root));
    ControlRow *row = root.deckView()->row(QStringLiteral("busy"));
    QVERIFY(row);
    QAbstractButton *control = kind == Busy::switchOn
                                   ? static_cast<QAbstractButton *>(row->switchBox())
                                   : static_cast<QAbstractButton *>(row->pressButton());
    root.setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);

    QTest::keyClick(control, Qt::Key_Space);
    QVERIFY(model->marks().pendingControls().contains(QStringLiteral("busy")));
    QVERIFY(!control->isEnabled());
    for (int again = 0; again < 2; ++again) {
        // Kept: on no other stop of the window.
        QWidget *keys = QApplication::focusWidget();
        QVERIFY(keys);
        QVERIFY2(!(keys->focusPolicy() & Qt::TabFocus), keys->metaObject()->className());
        QTest::keyClick(keys, Qt::Key_Space);
    }
    QVERIFY(!model->marks().pendingControls().contains(QStringLiteral("next")));

    QFile go(folder.filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    QTRY_VERIFY_WITH_TIMEOUT(control->isEnabled(), answerLimitMs);
    QCOMPARE(QApplication::focusWidget(), control);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("next-ran"))));
}

void ClientViewsTest::aFailedRunSaysWhyFirst_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("whole");
    const QString longTitle =
        QStringLiteral("WMWM Switch On Every Lamp In The Mighty Machine Room And Hall M");
    const QString reason = QStringLiteral("the scratch disk is full; free some space");
    QTest::newRow("a short title") << QStringLiteral("Render Mix") << reason << true;
    QTest::newRow("a title of 63 wide letters") << longTitle << reason << true;
    QTest::newRow("a reason longer than the notice")
        << longTitle
        << QStringLiteral("the renderer wrote 3 of 12 stems and stopped; ").repeated(12) + reason
        << false;
}

// The notice of a failed press says that it failed and why before which action it was, so a long
// title never pushes them out; a reason too long for the notice is reached by Tab, and its tip
// (also the pointer's) fits on the screen.
void ClientViewsTest::aFailedRunSaysWhyFirst()
{
    QFETCH(QString, title);
    QFETCH(QString, reason);
    QFETCH(bool, whole);
    GallerySession session;
    GalleryHost *host = session.startHost(failingDeck(title, reason));
    ClientModel *model = session.makeModel(QStringLiteral("Remote"));
    QVERIFY(session.pair(model, host));
    model->session().requests().runControl(model->session().deck()->controls.front(), std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(model->marks().lastRunNotice().has_value(), answerLimitMs);
    ClientRootView root(model->parts());
    root.show();
    QApplication::setActiveWindow(&root);
    QVERIFY(QTest::qWaitForWindowActive(&root));
    auto *notice = root.findChild<PlainLabel *>(QStringLiteral("notice"));
    QVERIFY(notice && notice->isVisible());
    QString drawn;
    for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(notice))
        drawn += line.text;
    QVERIFY2(drawn.startsWith(QStringLiteral("Failed: ")), qPrintable(drawn));
    if (whole) {
        QVERIFY2(lettersOf(drawn).contains(lettersOf(reason)), qPrintable(drawn));
        QVERIFY(!(notice->focusPolicy() & Qt::TabFocus));
        return;
    }
    QVERIFY(notice->focusPolicy() & Qt::TabFocus);
    // Tab reaches it: from the stop before it.
    QWidget *before = notice->previousInFocusChain();
    while (before != notice && !(before->focusPolicy() & Qt::TabFocus && before->isVisible()))
        before = before->previousInFocusChain();
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), notice);
    QTRY_VERIFY(TextWalk::shownTip());
    QWidget *tip = TextWalk::shownTip();
    QVERIFY2(tip->width() <= tip->screen()->availableGeometry().width(),
             qPrintable(QString::number(tip->width())));
    QTextDocument read;
    read.setHtml(QToolTip::text());
    QVERIFY(lettersOf(read.toPlainText().remove(QChar(0x200B))).contains(lettersOf(reason)));
    QToolTip::hideText();
}

static int runClientViewsTest(int argc, char *argv[])
{
    if (const int status = ClientTest::reenterDBusSandbox())
        return status;
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    return Testing::widgetTestMain<ClientViewsTest>(argc, argv);
}
QUORVEL_TEST_ENTRY(ClientViewsTest, runClientViewsTest)

#include "ClientViewsTest.moc"
