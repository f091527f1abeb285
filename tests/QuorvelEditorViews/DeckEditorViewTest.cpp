#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "ModelBuilders.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AddActionPresenter.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/ControlJSONSheet.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckTitleButton.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelEditorViews/EditorBanners.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/FocusKeeper.h"
#include "QuorvelWidgets/FocusRing.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/ViewRules.h"

#include "SettleLayouts.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace Quorvel;
using namespace Quorvel::TestModel;
using namespace Quorvel::EditorTest;

namespace {

// An editor over a scripted link, shown as a window.
struct Editor {
    explicit Editor(bool offersLinks = true) : live(offersLinks), model(client), view(model, live)
    {
        view.show();
    }

    void connect(bool editingAllowed = true, const Deck &deck = threeActions())
    {
        client.connectTo(QStringLiteral("Studio"), deck, editingAllowed);
    }
    // The card of the row at index, when it is made.
    ControlCard *card(int index) const { return view.card(rowID(index)); }
    QUuid rowID(int index) const { return model.items().at(index).id; }
    // Deletes what was dropped, as the event loop would.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

const QString jsonItem = QStringLiteral("Edit All Actions as JSON\u2026");

// A deck of many actions, more than the window shows at once.
Deck manyActions(int count)
{
    Deck deck = threeActions();
    const Control first = deck.controls.front();
    for (int i = int(deck.controls.size()); i < count; ++i) {
        Control more = first;
        more.id = QStringLiteral("more-%1").arg(i);
        more.title = QStringLiteral("More %1").arg(i);
        deck.controls.push_back(more);
    }
    return deck;
}

} // namespace

// The editor screen over its model: what is enabled in each state, saving by key, the sheets,
// the cards kept by row and what happens to open editors when the rows go.
class DeckEditorViewTest : public QObject {
    Q_OBJECT

private slots:
    void enabledStatesPerStatus_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("editingOffBanner");
        QTest::addColumn<bool>("notConnectedBanner");
        QTest::newRow("connected, editing allowed")
            << 0 << true << QStringLiteral("on Studio \u00B7 3 actions") << false << false;
        QTest::newRow("connected, view only")
            << 1 << false << QStringLiteral("on Studio \u00B7 3 actions \u00B7 view only") << true
            << false;
        QTest::newRow("connection lost")
            << 2 << false << QStringLiteral("not connected: Gone") << false << true;
    }
    void enabledStatesPerStatus()
    {
        QFETCH(int, state);
        QFETCH(bool, editable);
        QFETCH(QString, subtitle);
        QFETCH(bool, editingOffBanner);
        QFETCH(bool, notConnectedBanner);
        Editor editor;
        editor.connect(state != 1);
        if (state == 2)
            editor.client.setStatus(ClientConnectionStatus::failed(QStringLiteral("Gone")));
        QCOMPARE(editor.view.subtitleText(), subtitle);
        QCOMPARE(editor.view.addButton()->isEnabled(), editable);
        QCOMPARE(editor.view.titleButton()->toolTip().isEmpty(), !editable);
        QCOMPARE(editor.view.banners()->editingOff()->isVisible(), editingOffBanner);
        QCOMPARE(editor.view.banners()->notConnected()->isVisible(), notConnectedBanner);
        QMenu *more = editor.view.moreMenu();
        QCOMPARE(menuAction(more, QStringLiteral("Rename\u2026"))->isEnabled(), editable);
        QCOMPARE(menuAction(more, jsonItem)->isEnabled(), editable);
        QVERIFY(menuAction(more, QStringLiteral("Reload from Studio"))->isEnabled());
        QCOMPARE(
            menuAction(more, QStringLiteral("Refresh Studio's Apps and Shortcuts"))->isEnabled(),
            editable);
        // Pressing the title edits it only while editing is allowed.
        QTest::mouseClick(editor.view.titleButton(), Qt::LeftButton);
        QCOMPARE(editor.view.titleField()->isVisible(), editable);
        for (ControlCard *card : editor.view.cards()) {
            QCOMPARE(card->tryButton()->isEnabled(), editable);
            QCOMPARE(card->moreButton()->isEnabled(), editable);
            for (Chip *chip : card->chips())
                QCOMPARE(chip->isEditable(), editable);
        }
        QVERIFY(!editor.view.saveButton()->isEnabled());
    }

    // An editor that could not connect has loaded no actions, and so no title: its footer said
    // "Give these actions a title." Before the deck arrives the footer says nothing of it, and
    // its buttons keep their own width at its right (with no text beside them they were
    // stretched across the whole footer).
    void theFooterWaitsForTheDeck()
    {
        Editor editor;
        editor.client.setStatus(ClientConnectionStatus::failed(QStringLiteral("Refused")));
        QVERIFY(editor.view.banners()->notConnected()->isVisible());
        QVERIFY(editor.model.deckNameProblems().isEmpty());
        QCOMPARE(editor.view.footerText(), QString());
        QVERIFY(settleLayouts());
        QPushButton *save = editor.view.saveButton();
        QCOMPARE(save->width(), save->sizeHint().width());
        const QWidget *footer = save->parentWidget();
        QCOMPARE(save->geometry().right(),
                 footer->contentsRect().right() - footer->layout()->contentsMargins().right());
        editor.connect();
        QCOMPARE(editor.view.footerText(), QStringLiteral("Everything is saved on Studio"));
    }

    // Ctrl+S saves exactly when Save is enabled: not with nothing to save, not during a save.
    void ctrlSFollowsTheSaveButton()
    {
        Editor editor;
        editor.connect();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QTest::keyClick(&editor.view, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor.client.sentDecks().size(), size_t(0));
        editor.model.setDeckName(QStringLiteral("Den"));
        QVERIFY(editor.view.saveButton()->isEnabled());
        QCOMPARE(editor.view.saveButton()->text(), QStringLiteral("Save to Studio"));
        QCOMPARE(editor.view.footerText(), QStringLiteral("1 change not saved"));
        QTest::keyClick(&editor.view, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor.client.sentDecks().size(), size_t(1));
        QCOMPARE(editor.view.saveButton()->text(), QStringLiteral("Saving\u2026"));
        QVERIFY(!editor.view.saveButton()->isEnabled());
        QTest::keyClick(&editor.view, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor.client.sentDecks().size(), size_t(1));
        // A blank title blocks saving and says why.
        QVERIFY(editor.client.answerUpdate({}));
        editor.model.setDeckName(QStringLiteral("  "));
        QVERIFY(!editor.view.saveButton()->isEnabled());
        QCOMPARE(editor.view.titleText(), QStringLiteral("  "));
    }

    // A save takes what the field with the keys holds: a number typed and saved with Ctrl+S
    // before the field is left, after another field's change or as the only one, with Save
    // offered as soon as the text differs. A text not yet a number refuses the save with a note
    // (saving would say "Saved" beside it), and leaving the field shows the number in force.
    void aSaveTakesTheNumberBeingTyped_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("idChanged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // What is sent, or, where the save is refused, what the field shows once left.
        QTest::addColumn<std::optional<double>>("saved");
        QTest::newRow("give up after, after the id changed")
            << 0 << "giveUp" << true << "45" << false << std::optional<double>(45);
        QTest::newRow("give up after, the only change")
            << 1 << "giveUp" << false << "45" << false << std::optional<double>(45);
        QTest::newRow("check every")
            << 1 << "interval" << false << "12" << false << std::optional<double>(12);
        QTest::newRow("refresh every, a fraction")
            << 2 << "interval" << false << "2.5" << false << std::optional<double>(2.5);
        QTest::newRow("give up after, emptied")
            << 0 << "giveUp" << false << "" << false << std::optional<double>();
        // "1" was a number on the way, and is the one in force; so was the emptied field.
        QTest::newRow("give up after, not yet a number")
            << 0 << "giveUp" << true << "1e" << true << std::optional<double>(1);
        QTest::newRow("check every, a lone minus")
            << 1 << "interval" << true << "-" << true << std::optional<double>();
    }

    void aSaveTakesTheNumberBeingTyped()
    {
        QFETCH(int, card);
        QFETCH(QString, field);
        QFETCH(bool, idChanged);
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, saved);
        QFETCH(bool, refused);
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        Deck deck = threeActions();
        for (Control &control : deck.controls) {
            for (HeapOptional<Action> *action :
                 {&control.action, &control.onAction, &control.offAction}) {
                if (*action)
                    (*action)->timeout = 30;
            }
            if (control.statusCheck)
                control.statusCheck->interval = 5;
        }
        Editor editor;
        editor.connect(true, deck);
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        editor.card(card)->toggleAdvanced();
        AdvancedSection *advanced = editor.card(card)->advancedSection();
        QVERIFY(advanced);
        if (idChanged) {
            advanced->idField()->setFocus();
            QTest::keyClicks(advanced->idField(), QStringLiteral("-2"));
        }
        auto *edit = advanced->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        QVERIFY(editor.view.saveButton()->isEnabled());
        FieldNote::dismiss();
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        QLocale::setDefault(before);
        if (refused) {
            QVERIFY(editor.client.sentDecks().empty());
            QCOMPARE(FieldNote::shownText(), EditorScreenText::unfinishedField());
            QVERIFY(edit->hasFocus());
            QCOMPARE(edit->text(), typed);
            FieldNote::dismiss();
            advanced->idField()->setFocus();
            QCOMPARE(edit->text(), AdvancedSection::writeNumber(saved));
            return;
        }
        QCOMPARE(editor.client.sentDecks().size(), size_t(1));
        const Control &sent = editor.client.sentDecks().back().controls.at(size_t(card));
        QCOMPARE(sent.id, deck.controls.at(size_t(card)).id + (idChanged ? "-2" : ""));
        if (field == QLatin1String("giveUp")) {
            for (const HeapOptional<Action> *action :
                 {&sent.action, &sent.onAction, &sent.offAction}) {
                if (*action)
                    QCOMPARE((*action)->timeout, saved);
            }
        } else {
            QCOMPARE(sent.statusCheck->interval, saved);
        }
        // The field keeps what was typed while it has the keys, and shows what was saved after.
        QCOMPARE(edit->text(), typed);
        advanced->idField()->setFocus();
        QCOMPARE(edit->text(), AdvancedSection::writeNumber(saved));
    }

    // The title takes no focus, yet the keyboard renames the deck: "Rename…" in the ⋯ menu, or
    // its key, puts the caret in the title; Return ends the rename where the keys were.
    void renamesTheDeckByKeys_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("menu item") << true;
        QTest::newRow("key") << false;
    }
    void renamesTheDeckByKeys()
    {
        QFETCH(bool, byMenu);
        Editor editor;
        editor.connect();
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        QAction *rename = menuAction(editor.view.moreMenu(), QStringLiteral("Rename\u2026"));
        QVERIFY(rename);
        QCOMPARE(rename->shortcut(), QKeySequence(Qt::Key_F2));
        QWidget *more = editor.view.findChild<QToolButton *>(QStringLiteral("editorMore"));
        more->setFocus(Qt::TabFocusReason);
        if (byMenu)
            rename->trigger();
        else
            QTest::keyClick(more, Qt::Key_F2);
        QVERIFY(editor.view.titleField()->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor.view.titleField());
        editor.view.titleField()->selectAll();
        QTest::keyClicks(editor.view.titleField(), QStringLiteral("Den"));
        QTest::keyClick(editor.view.titleField(), Qt::Key_Return);
        QCOMPARE(editor.model.deckName(), QStringLiteral("Den"));
        QCOMPARE(editor.view.titleText(), QStringLiteral("Den"));
        QVERIFY(!editor.view.titleField()->isVisible());
        QCOMPARE(QApplication::focusWidget(), more);
    }

    // Scrolled down a long deck, the banner that says why Save is off is still in sight.
    void bannersStayInSightOfAScrolledDeck()
    {
        Editor editor;
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        const Deck deck = manyActions(40);
        editor.connect(true, deck);
        Control first = editor.model.items().at(0).control;
        first.title = QStringLiteral("Desk Lamp");
        editor.model.setControl(editor.rowID(0), first);
        Deck theirs = deck;
        theirs.controls.front().title = QStringLiteral("Reading Lamp");
        editor.client.setDeck(theirs);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        Banner *banner = editor.view.banners()->hostChanged();
        QVERIFY(banner->isVisible());
        auto *scroll = editor.view.findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        // Down to the last card, once the cards' layout has settled.
        QTRY_VERIFY((bar->setValue(bar->maximum()),
                     editor.card(39)->visibleRegion().boundingRect().height() > 0));
        QCOMPARE(banner->visibleRegion().boundingRect(), banner->rect());
    }

    // Cards are made only near the view: one scrolled into sight is made at once, so the frame
    // that shows it shows its controls, and those scrolled far past are dropped, so what the
    // editor holds follows what it shows, not the deck's size.
    void cardsAreMadeNearTheView()
    {
        Editor editor;
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        constexpr int count = 200;
        editor.connect(true, manyActions(count));
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QVERIFY(editor.card(0));
        QVERIFY(editor.card(3));
        QVERIFY(!editor.card(count / 2));
        const qsizetype firstMade = editor.view.cards().size();
        QVERIFY2(firstMade < 20, qPrintable(QString::number(firstMade)));
        QScrollBar *bar = editor.view.findChild<QScrollArea *>()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const auto inSight = [&editor](const ControlCard *card) {
            return card && card->isVisible() && !card->visibleRegion().isEmpty();
        };
        const QList<ControlCard *> middle = editor.view.cards();
        QVERIFY(std::any_of(middle.cbegin(), middle.cend(), [&](const ControlCard *card) {
            return inSight(card) && card->badgeButton()->isVisible();
        }));
        QVERIFY(!editor.card(3));
        bar->setValue(bar->maximum());
        ControlCard *last = editor.card(count - 1);
        QVERIFY(inSight(last));
        QVERIFY(last->badgeButton()->isVisible());
        // The first card is kept for Tab from the header; the rest of the first screen went.
        QVERIFY(editor.card(0));
        QVERIFY(!editor.card(3));
        QVERIFY2(editor.view.cards().size() <= firstMade + 2,
                 qPrintable(QString::number(editor.view.cards().size())));
    }

    // After Add Action the new card, last of a long deck, is scrolled into view and its first
    // stop holds the keys, not the Add Action button the sheet came from.
    void anAddedActionIsShownAndFocused()
    {
        Editor editor;
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        editor.connect(true, manyActions(20));
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        editor.view.addButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(editor.view.addButton(), Qt::Key_Space);
        auto *presenter = editor.view.findChild<AddActionPresenter *>();
        QTRY_VERIFY(presenter->sheet());
        AddActionSheet *sheet = presenter->sheet();
        sheet->flow().somethingElse();
        sheet->flow().review().setName(QStringLiteral("Shell"));
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_COMPARE(editor.model.items().size(), 21);
        QTRY_VERIFY(editor.card(20));
        ControlCard *added = editor.card(20);
        // The sheet went: the editor holds the keys for the new card's first stop, which the
        // desktop gives them to when it activates the editor again (before, "Add Action").
        QTRY_VERIFY(added->isAncestorOf(editor.view.focusWidget()));
        QTRY_COMPARE(added->visibleRegion().boundingRect().height(), added->height());
    }

    // Beside a long deck title, at the editor's smallest, "Add Action" keeps its words: the title
    // gives way ("+ Add …" read beside a whole title).
    void addActionKeepsItsWordsBesideALongTitle()
    {
        Editor editor;
        editor.connect(true,
                       threeActions(QStringLiteral(
                           "MMMM Everything In The Whole Wide Studio And The Workshop WMWMW")));
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        QCoreApplication::processEvents();
        QPushButton *add = editor.view.addButton();
        QVERIFY2(
            add->width() >= add->sizeHint().width(),
            qPrintable(QStringLiteral("%1 of %2").arg(add->width()).arg(add->sizeHint().width())));
        const QString shown = editor.view.titleButton()->shownTitle();
        QVERIFY2(shown.endsWith(QStringLiteral("…")) && shown.size() > 2, qPrintable(shown));
    }

    void aReadoutsTitleShowsBesideALongValue_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("wholeTitle");
        QTest::addColumn<bool>("wholeValue");
        const QString longTitle =
            QStringLiteral("WMWM Switch On Every Lamp In The Mighty Machine Room And Hall M");
        const QString longValue = QStringLiteral("MW").repeated(150);
        QTest::newRow("a 300-character value")
            << QStringLiteral("Temperature") << longValue << true << false;
        QTest::newRow("a long title and a long value") << longTitle << longValue << false << false;
        QTest::newRow("a long title and a short value")
            << longTitle << QStringLiteral("21") << false << true;
    }

    // A readout's card shows its title first, cut with "…" only where a long value leaves it less
    // than most of the line, and as much of the value beside it as fits (a 300-character value
    // squeezed the title to nothing).
    void aReadoutsTitleShowsBesideALongValue()
    {
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(bool, wholeTitle);
        QFETCH(bool, wholeValue);
        Editor editor;
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        editor.connect(true, withTitle(threeActions(), 2, title));
        ControlState reading;
        reading.id = QStringLiteral("temp");
        reading.detail = value;
        editor.live.setState(reading);
        ControlCard *card = editor.card(2);
        QTRY_VERIFY(card->isVisible());
        QCoreApplication::processEvents();
        auto *titleLabel = card->findChild<ElidedLabel *>(QStringLiteral("title"));
        auto *state = card->findChild<QLabel *>(QStringLiteral("state"));
        QVERIFY(titleLabel && state);
        QCOMPARE(titleLabel->shownText() == title, wholeTitle);
        // Cut, the title keeps most of the line.
        QVERIFY2(titleLabel->width() * 3 >= (titleLabel->width() + state->width()) * 2 ||
                     wholeTitle,
                 qPrintable(titleLabel->shownText()));
        QVERIFY(titleLabel->shownText().size() > 2);
        QVERIFY(state->width() > 0);
        QCOMPARE(state->width() >= state->sizeHint().width(), wholeValue);
    }

    // Added by keys, the new card's first stop holds them with its ring showing, as anywhere the
    // keys go; added with the pointer, no ring shows.
    void anActionAddedByKeysShowsItsRing_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("keys") << true;
        QTest::newRow("pointer") << false;
    }

    void anActionAddedByKeysShowsItsRing()
    {
        QFETCH(bool, byKeys);
        Editor editor;
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        editor.connect(true, manyActions(20));
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        if (byKeys) {
            editor.view.setAttribute(Qt::WA_KeyboardFocusChange);
            editor.view.addButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(editor.view.addButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(editor.view.addButton(), Qt::LeftButton);
        }
        auto *presenter = editor.view.findChild<AddActionPresenter *>();
        QTRY_VERIFY(presenter->sheet());
        AddActionSheet *sheet = presenter->sheet();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        sheet->flow().somethingElse();
        sheet->flow().review().setName(QStringLiteral("Shell"));
        if (byKeys) {
            sheet->setAttribute(Qt::WA_KeyboardFocusChange);
            sheet->addButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(sheet->addButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(editor.model.items().size(), 21);
        QTRY_VERIFY(editor.card(20));
        ControlCard *added = editor.card(20);
        QTRY_VERIFY(added->isAncestorOf(editor.view.focusWidget()));
        // The desktop activates the editor again once the sheet has gone.
        QTRY_VERIFY(!presenter->sheet());
        editor.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        QTRY_VERIFY(added->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(FocusRing::isShownOn(QApplication::focusWidget()), byKeys);
    }

    // Discard while the host's deck changed underneath shows the host's deck: no banner, and a
    // footer that says everything is saved.
    void discardDuringAConflictShowsTheHostsDeck()
    {
        Editor editor;
        editor.connect();
        Control lamp = editor.model.items().at(0).control;
        lamp.title = QStringLiteral("Desk Lamp");
        editor.model.setControl(editor.rowID(0), lamp);
        editor.client.setDeck(withTitle(threeActions(), 0, QStringLiteral("Reading Lamp")));
        QVERIFY(editor.view.banners()->hostChanged()->isVisible());
        QVERIFY(editor.view.discardButton()->isEnabled());
        QTest::mouseClick(editor.view.discardButton(), Qt::LeftButton);
        QCOMPARE(editor.card(0)->titleText(), QStringLiteral("Reading Lamp"));
        QVERIFY(!editor.view.banners()->hostChanged()->isVisible());
        QCOMPARE(editor.view.footerText(), QStringLiteral("Everything is saved on Studio"));
        QVERIFY(!editor.view.discardButton()->isEnabled());
    }

    // Apply of text that is not a deck keeps the sheet open with the error; Escape cancels.
    void deckSheetKeepsInvalidText()
    {
        Editor editor;
        editor.connect();
        menuAction(editor.view.moreMenu(), jsonItem)->trigger();
        JSONEditor *sheet = editor.view.deckSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(sheet->text().contains(QStringLiteral("\"deck_name\"")));
        const QList<EditableControl> before = editor.model.items();
        sheet->setText(QStringLiteral("{\"id\": \"lamp\"}"));
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->error()->startsWith(DeckEditorModel::invalidJSONPrefix));
        QCOMPARE(editor.model.items(), before);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!editor.view.deckSheet());
        QVERIFY(!editor.model.showDeckJSON());
        QCOMPARE(editor.model.items(), before);

        editor.model.beginDeckJSON();
        QVERIFY(editor.view.deckSheet());
        editor.view.deckSheet()->setText(
            QStringLiteral("{\"deck_name\": \"Den\", \"controls\": []}"));
        QTest::mouseClick(editor.view.deckSheet()->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor.view.deckSheet());
        QCOMPARE(editor.model.deckName(), QStringLiteral("Den"));
        QVERIFY(editor.view.isShowingEmptyDeck());
    }

    // The card of a row stays the same widget, with its try result, while other rows change and
    // its own action is edited; moving a row moves its card.
    void cardsAreKeptByRow()
    {
        Editor editor;
        editor.connect();
        ControlCard *lamp = editor.card(0);
        editor.client.setTestOutcome(ClientTestOutcome::action(true, QStringLiteral("lit")));
        lamp->tryIt(ActionTry::Part::action);
        QTRY_VERIFY(lamp->tryResult().has_value());
        Control fan = editor.model.items().at(1).control;
        fan.title = QStringLiteral("Ceiling fan");
        editor.model.setControl(editor.rowID(1), fan);
        Control renamed = editor.model.items().at(0).control;
        renamed.id = QStringLiteral("light");
        editor.model.setControl(editor.rowID(0), renamed);
        editor.model.moveItem(editor.rowID(0), 1);
        QCOMPARE(editor.card(1), lamp);
        QCOMPARE(lamp->tryResult(), ClientTestOutcome::action(true, QStringLiteral("lit")));
        QCOMPARE(lamp->stateText(), QStringLiteral("Changed, not saved"));
        QCOMPARE(editor.card(0)->titleText(), QStringLiteral("Ceiling fan"));
        emit lamp->moreMenu()->aboutToShow();
        QVERIFY(menuAction(lamp->moreMenu(), QStringLiteral("Move Up"))->isEnabled());
        QVERIFY(menuAction(lamp->moreMenu(), QStringLiteral("Move Down"))->isEnabled());
        menuAction(lamp->moreMenu(), QStringLiteral("Remove Action"))->trigger();
        Editor::settle();
        QCOMPARE(editor.view.cards().size(), 2);
    }

    // The card's try follows the popovers' rule: a blank or missing part is never sent, and a
    // switch's try menu offers only the parts that are filled in.
    void blankPartsAreNotTried_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<bool>("enabled");
        // How many of the card's tries of its action, its on action and its check are sent.
        QTest::addColumn<int>("sent");
        QTest::addColumn<QList<bool>>("menu");
        const Action blank = shellAction(QString());
        const Action yes = shellAction(QStringLiteral("true"));
        const StatusCheck blankCheck{StatusCheck::Kind::shellOutput, QStringLiteral("  "),
                                     std::nullopt, std::nullopt};
        Control button;
        button.id = QStringLiteral("run");
        button.title = QStringLiteral("Run");
        button.type = ControlType::button;
        QTest::newRow("a button without an action") << button << false << 0 << QList<bool>();
        button.action = blank;
        QTest::newRow("a button with a blank command") << button << false << 0 << QList<bool>();
        button.action = yes;
        QTest::newRow("a button with a command") << button << true << 1 << QList<bool>();
        Control readout = button;
        readout.type = ControlType::metric;
        readout.action.reset();
        readout.statusCheck = blankCheck;
        QTest::newRow("a readout with a blank check") << readout << false << 0 << QList<bool>();
        Control toggle = button;
        toggle.type = ControlType::toggle;
        toggle.action.reset();
        toggle.onAction = blank;
        toggle.offAction = blank;
        toggle.statusCheck = blankCheck;
        QTest::newRow("a switch with every part blank") << toggle << false << 0 << QList<bool>();
        toggle.offAction = yes;
        QTest::newRow("a switch that only turns off")
            << toggle << true << 0 << QList<bool>{false, true, false};
    }
    void blankPartsAreNotTried()
    {
        QFETCH(Control, control);
        QFETCH(bool, enabled);
        QFETCH(int, sent);
        QFETCH(QList<bool>, menu);
        Editor editor;
        editor.connect(true, Deck{QStringLiteral("Studio"), {control}});
        editor.client.setTestsWait(true);
        ControlCard *card = editor.card(0);
        QCOMPARE(card->tryButton()->isEnabled(), enabled);
        for (ActionTry::Part part :
             {ActionTry::Part::action, ActionTry::Part::onAction, ActionTry::Part::statusCheck})
            card->tryIt(part);
        QCOMPARE(editor.client.waitingTests(), sent);
        if (menu.isEmpty())
            return;
        emit card->tryMenu()->aboutToShow();
        const QList<QAction *> entries = card->tryMenu()->actions();
        QCOMPARE(entries.size(), menu.size());
        for (int index = 0; index < menu.size(); ++index)
            QCOMPARE(entries.at(index)->isEnabled(), menu.at(index));
    }

    // A card's ▶ pressed from the keyboard let go of the keys while its try ran, so it showed
    // no ring and the keys were nowhere; it keeps them, ringed, as every control the program
    // disables while it has them does, and has them back once the try is answered.
    void theTryButtonKeepsTheKeysWhileItsTryRuns()
    {
        Editor editor;
        editor.connect();
        editor.client.setTestsWait(true);
        editor.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        QToolButton *tryButton = editor.card(0)->tryButton();
        QVERIFY(tryButton->isEnabled());
        tryButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tryButton, Qt::Key_Space);
        QCOMPARE(editor.client.waitingTests(), 1);
        QVERIFY(!tryButton->isEnabled());
        QCOMPARE(FocusKeeper::heldFor(&editor.view), tryButton);
        QCOMPARE(FocusKeeper::keptBy(QApplication::focusWidget()), tryButton);

        editor.client.answerTests();
        QTRY_VERIFY(tryButton->isEnabled());
        QCOMPARE(QApplication::focusWidget(), tryButton);
    }

    // The host's actions change while nothing is unsaved: the rows are loaded again with new
    // ids. An open popover closes with its card, a try answered after that goes nowhere, and a
    // one-action sheet still open says its action is gone instead of writing anywhere.
    void reloadWhileEditorsAreOpen()
    {
        Editor editor;
        editor.connect();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QPointer<ControlCard> lamp = editor.card(0);
        lamp->showRename();
        QPointer<Popover> popover = lamp->renamePopover();
        QVERIFY(popover);
        lamp->tryIt(ActionTry::Part::action);
        QVERIFY(lamp->isTrying());
        editor.client.setDeck(withTitle(threeActions(), 1, QStringLiteral("Fan 2")));
        Editor::settle();
        QVERIFY(lamp.isNull());
        QVERIFY(popover.isNull());
        QCOMPARE(editor.view.cards().size(), 3);
        QTest::qWait(0);
        for (ControlCard *card : editor.view.cards())
            QVERIFY(!card->tryResult().has_value());
        QCOMPARE(editor.card(1)->titleText(), QStringLiteral("Fan 2"));

        const QUuid fanRow = editor.rowID(1);
        editor.card(1)->showJSON();
        QPointer<JSONEditor> sheet = editor.card(1)->jsonSheet();
        QVERIFY(sheet);
        editor.model.removeItem(fanRow);
        Editor::settle();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        QCOMPARE(sheet->error(), std::optional(ControlJSONSheet::goneText()));
        QVERIFY(sheet->isVisible());
        QCOMPARE(editor.model.items().size(), qsizetype(2));
        sheet->reject();
    }

    void oneActionSheetAppliesToItsRow()
    {
        Editor editor;
        editor.connect();
        ControlCard *fan = editor.card(1);
        fan->showJSON();
        JSONEditor *sheet = fan->jsonSheet();
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Edit Fan as JSON"));
        QVERIFY(!sheet->text().contains(QStringLiteral("\"icon\"")));
        sheet->setText(
            sheet->text().replace(QStringLiteral("\"toggle\""), QStringLiteral("\"button\"")));
        sheet->setText(sheet->text().left(sheet->text().size() - 3));
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        QVERIFY(sheet->error()->startsWith(ControlJSONSheet::invalidPrefix));
        const QString json = QStringLiteral(
            R"({"id": "fan", "title": "Fan", "type": "button", "action": {"type": "shell", "target": "true"}})");
        sheet->setText(json);
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!fan->jsonSheet());
        QCOMPARE(editor.model.items().at(1).control.type, ControlType::button);
        QCOMPARE(editor.card(1), fan);
        QCOMPARE(fan->sentenceTexts().at(1), QStringLiteral("button"));
        QVERIFY(editor.model.items().at(1).original.has_value());
    }

    // A deck edited by hand holds characters that a text field reads back as others. The JSON
    // sheets show them as escapes, and an edit elsewhere in the text leaves every action as it
    // was, character for character.
    void jsonSheetsKeepWhatNobodyEdited_data()
    {
        QTest::addColumn<bool>("wholeDeck");
        QTest::newRow("all actions") << true;
        QTest::newRow("one action") << false;
    }

    void jsonSheetsKeepWhatNobodyEdited()
    {
        QFETCH(bool, wholeDeck);
        Deck deck = withTitle(threeActions(), 0, QStringLiteral("Say\u00A0Hello"));
        deck.controls[0].action->target = QStringLiteral(
            "print-argv 'nb\u00A0sp' 'ls\u2028x'\r\necho 'A\u202Eevil\u202CB'\u2029");
        Editor editor;
        editor.connect(true, deck);
        if (wholeDeck)
            menuAction(editor.view.moreMenu(), jsonItem)->trigger();
        else
            editor.card(0)->showJSON();
        QPointer<JSONEditor> sheet =
            wholeDeck ? editor.view.deckSheet() : editor.card(0)->jsonSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY2(!ShownText::holdsHidden(sheet->text()), qPrintable(sheet->text()));
        QVERIFY(!sheet->text().contains(QChar(0xA0)));
        QVERIFY(sheet->text().contains(QStringLiteral("Say\\u00a0Hello")));
        QVERIFY(sheet->text().contains(QStringLiteral("'A\\u202eevil\\u202cB'")));

        PlainTextField *field = sheet->textEdit();
        field->moveCursor(QTextCursor::Start);
        field->moveCursor(QTextCursor::Right);
        QTest::keyClick(field, Qt::Key_Space);
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QCOMPARE(editor.model.unsavedChangeCount(), 0);
        QCOMPARE(editor.card(0)->stateText(), QString());
        QCOMPARE(editor.model.draftDeck().controls.at(0).toJson(), deck.controls.at(0).toJson());
    }

    // Copy Link puts the link of the action's current id on the clipboard; only the remembered
    // host's editor offers it, and never for a readout.
    void copyLink()
    {
        Editor editor;
        editor.connect();
        Control lamp = editor.model.items().at(0).control;
        lamp.id = QStringLiteral("desk lamp");
        editor.model.setControl(editor.rowID(0), lamp);
        ControlCard *card = editor.card(0);
        emit card->moreMenu()->aboutToShow();
        QAction *copy = menuAction(card->moreMenu(), QStringLiteral("Copy Link"));
        QVERIFY(copy && copy->menu());
        QCOMPARE(copy->menu()->actions().size(), 1);
        copy->menu()->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("quorvel://run/desk%20lamp"));
        emit editor.card(2)->moreMenu()->aboutToShow();
        QVERIFY(!menuAction(editor.card(2)->moreMenu(), QStringLiteral("Copy Link")));

        Editor local(false);
        local.connect();
        emit local.card(0)->moreMenu()->aboutToShow();
        QVERIFY(!menuAction(local.card(0)->moreMenu(), QStringLiteral("Copy Link")));
    }

    void emptyDeckShowsIdeas()
    {
        Editor editor;
        editor.connect(true, Deck{QStringLiteral("Studio"), {}});
        QVERIFY(editor.view.isShowingEmptyDeck());
        QVERIFY(editor.view.ideaButtons().isEmpty());
        HostCatalog catalog;
        catalog.shortcuts = {QStringLiteral("Backup")};
        editor.client.setCatalog(catalog);
        QTRY_VERIFY(!editor.view.ideaButtons().isEmpty());
        QTest::mouseClick(editor.view.ideaButtons().first(), Qt::LeftButton);
        QVERIFY(editor.model.sheets().addRequest().has_value());
        QVERIFY(editor.model.sheets().addRequest()->preset.has_value());
        QVERIFY(editor.model.items().isEmpty());
    }

    // A title far wider than the window is cut short: no card grows past the window, and every
    // card's buttons stay in sight without scrolling sideways.
    void aLongTitleKeepsTheCardsInTheWindow()
    {
        Editor editor;
        Deck deck = withTitle(threeActions(), 1, QString(20000, u'W'));
        deck.controls[0].title = QStringLiteral("Turntable Stream");
        deck.controls[2].title = QStringLiteral("Uptime of the Studio Machine");
        editor.connect(true, deck);
        editor.view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        Editor::settle();
        for (ControlCard *card : editor.view.cards())
            QVERIFY(card->minimumSizeHint().width() < DeckEditorView::minimumWidth);
        auto *scroll = editor.view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        scroll->widget()->layout()->activate();
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        for (ControlCard *card : editor.view.cards()) {
            auto *more = card->findChild<QToolButton *>(QStringLiteral("more"));
            const QRect shown(more->mapTo(scroll->viewport(), QPoint(0, 0)), more->size());
            QVERIFY(scroll->viewport()->rect().right() >= shown.right());
        }
        QCOMPARE(editor.card(1)->titleText().size(), 20000);
        // Titles that fit are never cut, not even by a fraction of a pixel.
        for (int index : {0, 2}) {
            auto *title = editor.card(index)->findChild<ElidedLabel *>(QStringLiteral("title"));
            QVERIFY(title);
            QCOMPARE(title->shownText(), deck.controls[size_t(index)].title);
        }
    }

    // The sentence reads as 15-point text beside a 13-point system font, chips and words alike.
    void theSentenceIsInTheLargeFont()
    {
        Editor editor;
        editor.connect();
        const qreal expected =
            QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF() * 15.0 / 13.0;
        for (ControlCard *card : editor.view.cards()) {
            auto *sentence = card->findChild<QWidget *>(QStringLiteral("sentence"));
            QVERIFY(sentence);
            QVERIFY(!card->chips().isEmpty());
            for (QWidget *piece : sentence->findChildren<QWidget *>())
                QVERIFY(qAbs(piece->font().pointSizeF() - expected) < 0.01);
        }
    }

    void saveOutcomeReplacesTheSummary()
    {
        Editor editor;
        editor.connect();
        editor.model.setDeckName(QStringLiteral("Den"));
        editor.model.save();
        QVERIFY(editor.client.answerUpdate({QStringLiteral("\"lamp\": title is empty")}));
        QTRY_VERIFY(editor.model.saveMessage().has_value());
        QVERIFY(!editor.model.saveMessage()->ok);
        QCOMPARE(editor.view.footerText(), editor.model.saveMessage()->text);
    }
};

QUORVEL_WIDGET_TEST_MAIN(DeckEditorViewTest)
#include "DeckEditorViewTest.moc"
