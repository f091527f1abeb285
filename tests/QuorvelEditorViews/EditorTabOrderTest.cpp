#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "FocusWalk.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

using namespace Quorvel;
using namespace Quorvel::EditorTest;

namespace {

struct TabOrderEditor {
    explicit TabOrderEditor(const Deck &deck = threeActions()) : model(client), view(model, live)
    {
        client.connectTo(QStringLiteral("Studio"), deck);
        view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        view.show();
    }
    QUuid rowID(int index) const { return model.items().at(index).id; }

    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

Control withType(Control control, ControlType type)
{
    control.type = type;
    return control;
}

// What changes the cards before the walk.
const std::map<QString, std::function<void(TabOrderEditor &)>> changes{
    {"as opened", [](TabOrderEditor &) {}},
    {"a card added",
     [](TabOrderEditor &editor) {
         Control disk = threeActions().controls.at(2);
         disk.id = QStringLiteral("disk");
         disk.title = QStringLiteral("Disk");
         editor.model.appendItem(disk);
     }},
    {"a card duplicated",
     [](TabOrderEditor &editor) { editor.model.duplicateItem(editor.rowID(0)); }},
    {"the last card moved up",
     [](TabOrderEditor &editor) { editor.model.moveItem(editor.rowID(2), -1); }},
    {"the first card moved down",
     [](TabOrderEditor &editor) { editor.model.moveItem(editor.rowID(0), 1); }},
    {"a card removed", [](TabOrderEditor &editor) { editor.model.removeItem(editor.rowID(1)); }},
    {"a button made a switch",
     [](TabOrderEditor &editor) {
         editor.model.setControl(editor.rowID(0),
                                 withType(editor.model.items().at(0).control, ControlType::toggle));
     }},
    {"a switch made a readout",
     [](TabOrderEditor &editor) {
         editor.model.setControl(editor.rowID(1),
                                 withType(editor.model.items().at(1).control, ControlType::metric));
     }},
    {"the first card's advanced settings opened",
     [](TabOrderEditor &editor) { editor.view.cards().at(0)->toggleAdvanced(); }},
    {"the deck loaded again",
     [](TabOrderEditor &editor) {
         editor.client.setDeck(withTitle(threeActions(), 1, QStringLiteral("Fan 2")));
     }},
};

QStringList described(const QList<QWidget *> &stops)
{
    QStringList all;
    for (const QWidget *stop : stops)
        all.append(FocusMark::describe(stop));
    return all;
}

// The footer's buttons that can be pressed.
QList<QWidget *> footer(const DeckEditorView &view)
{
    QList<QWidget *> stops;
    for (QPushButton *button : {view.discardButton(), view.saveButton()}) {
        if (button->isEnabled())
            stops.append(button);
    }
    return stops;
}

// The stops in the order they are read: the header's buttons, then each card's icon, its chips in
// the sentence's order, the fields of its advanced settings below them when open, ▶ and ⋮, then
// the footer's buttons that can be pressed.
QList<QWidget *> readingOrder(const DeckEditorView &view)
{
    QList<QWidget *> stops{view.addButton(), view.findChild<QToolButton *>("editorMore")};
    for (ControlCard *card : view.cards()) {
        stops.append(card->badgeButton());
        for (Chip *chip : card->chips()) {
            if (chip->focusPolicy() != Qt::NoFocus)
                stops.append(chip);
        }
        if (const AdvancedSection *advanced = card->advancedSection()) {
            for (QWidget *field :
                 {advanced->idField(), advanced->giveUpField(), advanced->intervalField()}) {
                if (field->isVisibleTo(&view))
                    stops.append(field);
            }
        }
        // A card with nothing filled in to try has its ▶ disabled, out of the chain.
        if (card->tryButton()->isEnabled())
            stops.append(card->tryButton());
        stops.append(card->moreButton());
    }
    return stops + footer(view);
}

// The walk from the Add Action button round to it, with only the stops of the reading order.
QStringList walked(DeckEditorView &view, const QList<QWidget *> &order, Qt::Key key)
{
    // As a user's first key comes: after the events waiting, among them the Tab rule's turn for
    // what came into the window.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    view.addButton()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> chain = FocusMark::tabChain(&view, key);
    chain.removeIf([&order](QWidget *stop) { return !order.contains(stop); });
    if (key == Qt::Key_Backtab)
        std::reverse(chain.begin(), chain.end());
    const auto add = std::find(chain.begin(), chain.end(), view.addButton());
    std::rotate(chain.begin(), add, chain.end());
    return described(chain);
}

} // namespace

// Tab in the deck editor goes through the cards as they are read, one card after the other, and
// Shift+Tab goes back the same way, however the cards came to be.
class EditorTabOrderTest : public QObject {
    Q_OBJECT

private slots:
    void tabReadsTheCardsInOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Qt::Key>("key");
        for (const auto &[change, apply] : changes) {
            QTest::addRow("%s, tab", qPrintable(change)) << change << Qt::Key_Tab;
            QTest::addRow("%s, shift+tab", qPrintable(change)) << change << Qt::Key_Backtab;
        }
    }

    void tabReadsTheCardsInOrder()
    {
        QFETCH(QString, change);
        QFETCH(Qt::Key, key);
        TabOrderEditor editor;
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        changes.at(change)(editor);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget *> order = readingOrder(editor.view);
        QCOMPARE(walked(editor.view, order, key), described(order));
    }

    void tabGoesOnPastTheCardsMade_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("tab") << Qt::Key_Tab << false;
        QTest::newRow("shift+tab") << Qt::Key_Backtab << false;
        QTest::newRow("tab, the view scrolled away") << Qt::Key_Tab << true;
        QTest::newRow("shift+tab, the view scrolled away") << Qt::Key_Backtab << true;
    }

    // Only the cards near the view are made. Tab from the first card's last stop (Shift+Tab
    // from the last card's first) goes on through the cards one after the other, each card made
    // by the time the keys reach it, never skipping one; also when the view was scrolled far
    // from the card holding the keys, which stays as it is, focused.
    void tabGoesOnPastTheCardsMade()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, scrolledAway);
        constexpr int count = 200;
        constexpr int walked = 30;
        TabOrderEditor editor(mixedActions(count));
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        const bool forward = key == Qt::Key_Tab;
        const auto indexOf = [&editor](const QWidget *widget) -> int {
            for (; widget; widget = widget->parentWidget()) {
                if (const auto *card = qobject_cast<const ControlCard *>(widget)) {
                    const QList<EditableControl> &rows = editor.model.items();
                    for (int index = 0; index < rows.size(); ++index) {
                        if (rows.at(index).id == card->rowID())
                            return index;
                    }
                }
            }
            return -1;
        };
        int expected = forward ? 0 : count - 1;
        ControlCard *start = editor.view.card(editor.rowID(expected));
        QVERIFY(start);
        // On the stop the next key leaves the card from.
        if (forward)
            start->moreButton()->setFocus(Qt::TabFocusReason);
        else
            start->badgeButton()->setFocus(Qt::BacktabFocusReason);
        QCoreApplication::processEvents();
        if (scrolledAway) {
            QScrollBar *bar = editor.view.findChild<QScrollArea *>()->verticalScrollBar();
            bar->setValue(forward ? bar->maximum() : 0);
            QCoreApplication::processEvents();
            QCOMPARE(indexOf(QApplication::focusWidget()), expected);
            QCOMPARE(editor.view.card(editor.rowID(expected)), start);
        }
        const int last = forward ? walked : count - 1 - walked;
        for (int stops = 0; stops < walked * 12 && expected != last; ++stops) {
            QTest::keyClick(QApplication::focusWidget(), key);
            const int now = indexOf(QApplication::focusWidget());
            if (now != expected) {
                QCOMPARE(now, forward ? expected + 1 : expected - 1);
                expected = now;
            }
        }
        QCOMPARE(expected, last);
        // What the keys passed is not all kept: the cards made stay those near the view.
        QVERIFY2(editor.view.cards().size() < walked,
                 qPrintable(QString::number(editor.view.cards().size())));
    }

    // An empty deck suggests actions from what the host has: Tab reaches each suggestion's Add
    // in turn before the footer, also once the suggestions are made again.
    void tabReadsTheSuggestionsInOrder()
    {
        TabOrderEditor editor(Deck{QStringLiteral("Empty"), {}});
        // A change first, so that the footer's buttons are stops after the suggestions.
        editor.model.setDeckName(QStringLiteral("Spare"));
        editor.client.setCatalog(::EditorTest::studioCatalog());
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        QVERIFY(editor.view.isShowingEmptyDeck());
        const QList<QPushButton *> ideas = editor.view.ideaButtons();
        QVERIFY(!ideas.isEmpty());
        QList<QWidget *> order{editor.view.addButton(),
                               editor.view.findChild<QToolButton *>("editorMore")};
        for (QPushButton *idea : ideas)
            order.append(idea);
        order += footer(editor.view);
        QVERIFY(editor.view.discardButton()->isEnabled());
        QCOMPARE(walked(editor.view, order, Qt::Key_Tab), described(order));
        QCOMPARE(walked(editor.view, order, Qt::Key_Backtab), described(order));
    }
};

QUORVEL_WIDGET_TEST_MAIN(EditorTabOrderTest)
#include "EditorTabOrderTest.moc"
