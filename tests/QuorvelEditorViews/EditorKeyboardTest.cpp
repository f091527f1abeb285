#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "FocusWalk.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/PickerRow.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelWidgets/PlainTextField.h"

#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <memory>

using namespace Quorvel;
using namespace Quorvel::EditorTest;
using namespace ::EditorTest;

using Intent = AddActionFlow::Intent;

namespace {

// A window of the deck editor, the add-action sheet or a chip's popover in one of its states,
// shown.
struct Screen {
    virtual ~Screen() = default;
    virtual QWidget *window() const = 0;
};

struct SheetScreen : Screen {
    explicit SheetScreen(std::optional<Intent> intent)
    {
        client.connectTo("Studio", Deck{"Deck", {}});
        client.setCatalog(studioCatalog());
        sheet = std::make_unique<AddActionSheet>(client, std::vector<Control>{}, std::nullopt,
                                                 intent, nullptr);
        sheet->show();
    }
    QWidget *window() const override { return sheet.get(); }

    ScriptedEditorClient client;
    std::unique_ptr<AddActionSheet> sheet;
};

struct EditorScreen : Screen {
    explicit EditorScreen(const Deck &deck) : model(client), view(model, live)
    {
        client.connectTo("Studio", deck);
        client.setCatalog(studioCatalog());
        view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        view.show();
    }
    QWidget *window() const override { return const_cast<DeckEditorView *>(&view); }

    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

// The three actions and a button that presses another app's control: a chip of every part.
Deck everyChip()
{
    Deck deck = threeActions();
    Control skip = control("skip", "Skip", ControlType::button);
    skip.action = appControlAction("a.b.Player", "skip", std::nullopt);
    deck.controls.push_back(skip);
    return deck;
}

// The editor with one of its popovers open; the popover is the screen's window.
struct PopoverOverEditor : EditorScreen {
    explicit PopoverOverEditor(const Deck &deck) : EditorScreen(deck) {}
    ~PopoverOverEditor() override
    {
        if (popover)
            popover->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget *window() const override { return popover; }

    // Makes the editor active, its activation handled, with every card made; false when it did
    // not come. Active first: a window activated after a popover opened would close it.
    bool activeWithCards(int cards)
    {
        QApplication::setActiveWindow(&view);
        if (!QTest::qWaitForWindowActive(&view) ||
            !QTest::qWaitFor([this, cards] { return view.cards().size() == cards; }))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    QPointer<Popover> popover;
};

// The editor with the popover of one chip open: the chip at an index among the editable chips of
// the cards of everyChip(), whose popover's content is of the class named.
struct PopoverScreen : PopoverOverEditor {
    PopoverScreen(int card, int chipIndex, const QString &content) : PopoverOverEditor(everyChip())
    {
        if (!activeWithCards(int(everyChip().controls.size())))
            return;
        QList<Chip *> chips;
        for (Chip *chip : view.cards().at(card)->chips()) {
            if (chip->hasContent())
                chips.append(chip);
        }
        Chip *chip = chips.value(chipIndex);
        if (!chip)
            return;
        QTest::mouseClick(chip, Qt::LeftButton);
        if (chip->isShown() &&
            QString::fromLatin1(chip->popover()->content()->metaObject()->className()) == content)
            popover = chip->popover();
    }
};

// The editor with the first card's rename popover open, as its ⋯ menu opens it.
struct RenameScreen : PopoverOverEditor {
    RenameScreen() : PopoverOverEditor(threeActions())
    {
        if (!activeWithCards(3))
            return;
        view.cards().at(0)->showRename();
        popover = view.cards().at(0)->renamePopover();
    }
};

// Where each popover with multi-line fields opens from: the chip's card and its place among the
// card's editable chips.
const std::map<QString, std::pair<int, int>> popoverChips{{"Quorvel::ActionPopover", {0, 1}},
                                                          {"Quorvel::MetricSourcePopover", {2, 1}}};

// The editor with the popover of the class named open, or the sheet on its command step.
std::unique_ptr<Screen> makeScreen(const QString &name)
{
    if (const auto chip = popoverChips.find(name); chip != popoverChips.end())
        return std::make_unique<PopoverScreen>(chip->second.first, chip->second.second, name);
    return std::make_unique<SheetScreen>(Intent::command);
}

} // namespace

// What the keyboard does in the editor's windows beyond what the walk over every window checks:
// the icon grid is one stop moved in by the arrows, Tab goes through multi-line fields without
// typing into them, and the lists of the add-action sheet move and pick by keyboard.
class EditorKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // The rename popover's icon grid is one stop, on the icon picked, and the arrows move in it
    // by column and by row: Tab no longer goes through every icon, nor stops at the grid's
    // scroll view.
    void theIconGridIsOneStop()
    {
        RenameScreen shown;
        QWidget *window = shown.window();
        QVERIFY(window);
        auto *picker = window->findChild<IconPicker *>();
        QVERIFY(picker);
        const QList<QToolButton *> cells = picker->cells();
        QVERIFY(cells.size() > IconPicker::columns * 2);
        picker->setIcon(cells.first()->objectName());
        const QList<QWidget *> chain = FocusMark::tabChain(window);
        QList<QWidget *> cellStops;
        for (QWidget *stop : chain) {
            if (cells.contains(qobject_cast<QToolButton *>(stop)))
                cellStops.append(stop);
        }
        QCOMPARE(cellStops, QList<QWidget *>{cells.first()});
        QVERIFY(FocusMark::scrollViewStops(chain).isEmpty());

        cells.first()->setFocus(Qt::TabFocusReason);
        const QList<std::pair<Qt::Key, int>> moves{{Qt::Key_Left, 0},
                                                   {Qt::Key_Up, 0},
                                                   {Qt::Key_Right, 1},
                                                   {Qt::Key_Down, IconPicker::columns + 1},
                                                   {Qt::Key_Left, IconPicker::columns},
                                                   {Qt::Key_Up, 0}};
        for (const auto &[key, index] : moves) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cells.at(index)));
        }
        // Tab leaves the grid from any cell the arrows reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!cells.contains(qobject_cast<QToolButton *>(QApplication::focusWidget())));
    }

    // Tab and Shift+Tab go through each multi-line field as through any other field and type
    // nothing into it: the action behind a chip's popover has no change.
    void tabPassesThroughTextFields_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Qt::Key>("key");
        for (const char *screen :
             {"command", "Quorvel::ActionPopover", "Quorvel::MetricSourcePopover"}) {
            QTest::addRow("%s, tab", screen) << QString::fromLatin1(screen) << Qt::Key_Tab;
            QTest::addRow("%s, shift+tab", screen)
                << QString::fromLatin1(screen) << Qt::Key_Backtab;
        }
    }

    void tabPassesThroughTextFields()
    {
        QFETCH(QString, screen);
        QFETCH(Qt::Key, key);
        const std::unique_ptr<Screen> shown = makeScreen(screen);
        QWidget *window = shown->window();
        QVERIFY(window);
        if (window->windowType() != Qt::Popup) {
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        const QList<PlainTextField *> fields = window->findChildren<PlainTextField *>();
        QVERIFY(!fields.isEmpty());
        QStringList texts;
        for (const PlainTextField *field : fields)
            texts.append(field->text());
        // The walk starts in the window's own first field: keys sent here go to their widget,
        // where a popup of a real desktop would take them from any.
        fields.first()->setFocus(Qt::OtherFocusReason);
        QVERIFY(fields.first()->hasFocus());
        const QList<QWidget *> chain = FocusMark::tabChain(window, key);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields.at(i)->text(), texts.at(i));
            QVERIFY2(chain.contains(fields.at(i)), qPrintable(FocusMark::describe(fields.at(i))));
        }
        QVERIFY2(chain.size() > fields.size(), qPrintable(QString::number(chain.size())));
        if (const auto *editor = dynamic_cast<const EditorScreen *>(shown.get()))
            QCOMPARE(editor->model.unsavedChangeCount(), 0);
    }

    // From the search field Tab reaches the app list; the arrows move along it, Return or Space
    // picks the row the keyboard is on, which keeps the focus; Return on the picked row goes on.
    void theAppListPicksByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("step");
        QTest::newRow("space on the first row") << QList<int>{Qt::Key_Space} << "Firefox ESR" << 2;
        QTest::newRow("return on the first row")
            << QList<int>{Qt::Key_Return} << "Firefox ESR" << 2;
        QTest::newRow("down, space") << QList<int>{Qt::Key_Down, Qt::Key_Space} << "Rhythmbox" << 2;
        QTest::newRow("down, return")
            << QList<int>{Qt::Key_Down, Qt::Key_Return} << "Rhythmbox" << 2;
        QTest::newRow("down past the end, return")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "Rhythmbox"
            << 2;
        QTest::newRow("down, up, return")
            << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << "Firefox ESR" << 2;
        QTest::newRow("up at the top, return")
            << QList<int>{Qt::Key_Up, Qt::Key_Return} << "Firefox ESR" << 2;
        QTest::newRow("return again continues")
            << QList<int>{Qt::Key_Down, Qt::Key_Return, Qt::Key_Return} << "Rhythmbox" << 3;
    }

    void theAppListPicksByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, picked);
        QFETCH(int, step);
        SheetScreen screen(Intent::appSwitch);
        AddActionSheet &sheet = *screen.sheet;
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        auto *picker = sheet.stepView()->findChild<CatalogPicker *>();
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
        QTest::keyClick(picker->searchField(), Qt::Key_Tab);
        auto *row = qobject_cast<PickerRow *>(QApplication::focusWidget());
        QVERIFY2(row, qPrintable(FocusMark::describe(QApplication::focusWidget())));
        QCOMPARE(row->value(), "Firefox ESR");
        for (const int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_COMPARE(sheet.flow().details().app(), picked);
        QTRY_COMPARE(sheet.flow().step(), step);
        if (step == 2) {
            row = qobject_cast<PickerRow *>(QApplication::focusWidget());
            QVERIFY2(row, qPrintable(FocusMark::describe(QApplication::focusWidget())));
            QCOMPARE(row->value(), picked);
            QVERIFY(row->isSelected());
        }
    }

    // After a search the list is still the one stop after the field: Tab reaches its row and
    // Shift+Tab comes back, Down in the field moves onto the row, Return in the field picks it.
    void theListAfterASearch_data()
    {
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");
        QTest::newRow("apps, a letter") << Intent::appSwitch << ""
                                        << "T"
                                        << "T";
        QTest::newRow("apps, a whole name") << Intent::appSwitch << ""
                                            << "rhythmbox"
                                            << "Rhythmbox";
        // The step shows more controls below the list once an app is picked.
        QTest::newRow("apps, one picked, a letter") << Intent::appSwitch << "Rhythmbox"
                                                    << "T"
                                                    << "Rhythmbox";
        QTest::newRow("shortcuts, a new name") << Intent::shortcut << ""
                                               << "Wri"
                                               << "Wri";
        QTest::newRow("shortcuts, a whole name") << Intent::shortcut << ""
                                                 << "morning"
                                                 << "Morning";
    }

    void theListAfterASearch()
    {
        QFETCH(Intent, intent);
        QFETCH(QString, picked);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        SheetScreen screen(intent);
        AddActionSheet &sheet = *screen.sheet;
        if (!picked.isEmpty())
            sheet.flow().details().setApp(picked);
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        auto *picker = sheet.stepView()->findChild<CatalogPicker *>();
        QLineEdit *search = picker->searchField();
        QTRY_COMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(search, typed);
        // Once the list shows the rows of the search, as it has before the next key comes.
        QTRY_VERIFY(!picker->rows().isEmpty() && picker->rows().constLast()->isVisible());
        const auto rowReached = [](const QString &value) {
            const auto *reached = qobject_cast<const PickerRow *>(QApplication::focusWidget());
            return reached && reached->value() == value;
        };

        QTest::keyClick(search, Qt::Key_Tab);
        QVERIFY2(rowReached(row), qPrintable(FocusMark::describe(QApplication::focusWidget())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), search);

        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY2(rowReached(row), qPrintable(FocusMark::describe(QApplication::focusWidget())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->text(), typed);

        QTest::keyClick(search, Qt::Key_Return);
        const AddActionFlow &flow = sheet.flow();
        QTRY_COMPARE(intent == Intent::shortcut ? flow.details().shortcut() : flow.details().app(),
                     row);
        QCOMPARE(flow.step(), 2);
    }

    // The list is one stop: Tab leaves it from any row, Shift+Tab comes back to the row last on.
    void theAppListIsOneTabStop()
    {
        SheetScreen screen(Intent::appSwitch);
        AddActionSheet &sheet = *screen.sheet;
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        auto *picker = sheet.stepView()->findChild<CatalogPicker *>();
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
        QTest::keyClick(picker->searchField(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QWidget *last = QApplication::focusWidget();
        QVERIFY(qobject_cast<PickerRow *>(last));
        QTest::keyClick(last, Qt::Key_Tab);
        QVERIFY2(!qobject_cast<PickerRow *>(QApplication::focusWidget()),
                 qPrintable(FocusMark::describe(QApplication::focusWidget())));
        QVERIFY(!picker->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), last);
    }
};

QUORVEL_WIDGET_TEST_MAIN(EditorKeyboardTest)
#include "EditorKeyboardTest.moc"
