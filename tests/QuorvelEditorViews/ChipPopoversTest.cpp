/*
 * Qt Test slots that drive the editor's chip popovers and check what they show and what they write
 * back. Each slot builds a popover over a Held value's binding and works its widgets with
 * simulated clicks, key presses or emitted signals. It then compares `held.value`, and
 * `held.writes` as a count of writes, with what the choice should produce. `initTestCase` connects
 * `m_client` and gives it the studio catalog once, so the slots that use it share that state;
 * slots that need another host name, a missing catalog or a changing catalog make their own
 * client. The last slots build a whole `DeckEditorView` over a `DeckEditorModel`, to follow a
 * chip's popover through to the model's row.
 */
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/AppControlPopover.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ChipPopovers.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/IntervalPopover.h"
#include "QuorvelEditorViews/MetricSourcePopover.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelEditorViews/TryRow.h"
#include "QuorvelEditorViews/TypePopover.h"
#include "QuorvelEditorViews/WordLabel.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include "HeldValue.h"
#include "WidgetTestMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Quorvel;
using namespace ::EditorTest;

using Kind = StatusCheck::Kind;

namespace {

// Returns the first button whose objectName equals name, or nullptr when none matches; the slots
// find app, item and preset rows by these names.
QToolButton *row(const QList<QToolButton *> &rows, const QString &name)
{
    for (QToolButton *row : rows) {
        if (row->objectName() == name)
            return row;
    }
    return nullptr;
}

} // namespace

// Every slot is independent except for `m_client`, whose connection and catalog carry over from
// `initTestCase` to each slot that uses it.
class ChipPopoversTest : public QObject {
    Q_OBJECT

private:
    // Shared across slots, so a slot that switches `setTestsWait` on switches it off again before
    // it returns.
    ScriptedEditorClient m_client;

private slots:
    void initTestCase()
    {
        // The connection comes first and the catalog second; slots that pick catalog rows such as
        // "Player Pro" or item "mute" rely on this catalog still being set.
        m_client.connectTo("Studio", Deck{"Deck", {}});
        m_client.setCatalog(studioCatalog());
    }

    void actionPopoverSwitchesChoicesAndTries()
    {
        Held<Action> held{action(Action::Kind::app, "Rhythmbox", 4)};
        ActionPopover popover("Pressing it…", held.binding(), m_client);
        popover.show();
        QCOMPARE(popover.choiceBox()->currentText(), "Open an app");
        QCOMPARE(popover.choiceBox()->count(), 7);
        const int quit = popover.choiceBox()->findText("Quit an app");
        // `setCurrentIndex` alone does not emit `activated`, which Qt emits only for a user's
        // choice, so the slot emits it by hand to make the popover write.
        popover.choiceBox()->setCurrentIndex(quit);
        emit popover.choiceBox()->activated(quit);
        // The quit script keeps the app name "Rhythmbox" and the 4 passed to `action()`, so the
        // switch carries the target and that number over.
        QCOMPARE(held.value, quitAppScript("Rhythmbox", 4));
        QCOMPARE(popover.choiceBox()->currentText(), "Quit an app");
        QVERIFY(popover.tryRow()->button()->isEnabled());
        QTest::mouseClick(popover.tryRow()->button(), Qt::LeftButton);
        // The button text changes at once on the click, while the result arrives later through the
        // event loop, hence the `QTRY_VERIFY` that polls for it.
        QCOMPARE(popover.tryRow()->button()->text(), "Trying…");
        QTRY_VERIFY(popover.tryRow()->result().has_value());
        const int command = popover.choiceBox()->findText("Run a command");
        // Switching to "Run a command" keeps the 4 but empties the target; it also clears the
        // earlier try result and disables Try until a command is typed.
        emit popover.choiceBox()->activated(command);
        QCOMPARE(held.value, action(Action::Kind::shell, "", 4));
        QVERIFY(!popover.tryRow()->result());
        QVERIFY(!popover.tryRow()->button()->isEnabled());
        // Typing into the editor's "code" text field writes the target keystroke by keystroke,
        // which enables Try again.
        QTest::keyClicks(popover.editor()->findChild<QPlainTextEdit *>("code"), "echo hi");
        QCOMPARE(held.value.target, "echo hi");
        QVERIFY(popover.tryRow()->button()->isEnabled());
    }

    // Before the first try the row says where the action will run, and follows the host's name.
    void actionPopoverSaysWhereATryRuns()
    {
        // A client of its own, so that the `setHostInfo` calls below leave `m_client`'s host
        // unchanged for later slots.
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {}});
        Held<Action> held{action(Action::Kind::app, "Rhythmbox")};
        ActionPopover popover("Pressing it…", held.binding(), client);
        popover.show();
        auto *note = popover.tryRow()->findChild<QLabel *>("note");
        QVERIFY(note);
        QVERIFY(note->isVisible());
        // With no host info yet, the note uses the name given to `connectTo`; host info, once set,
        // takes over the name, and nullopt falls back to "the host".
        QCOMPARE(note->text(), "Runs on Studio now");
        client.setHostInfo(HostInfo{"Attic", "1.0", true});
        QCOMPARE(note->text(), "Runs on Attic now");
        client.setHostInfo(std::nullopt);
        QCOMPARE(note->text(), "Runs on the host now");
        client.setHostInfo(HostInfo{"Attic", "1.0", true});
        QTest::mouseClick(popover.tryRow()->button(), Qt::LeftButton);
        QTRY_VERIFY(popover.tryRow()->result().has_value());
        // The note is hidden once a try has a result.
        QVERIFY(!note->isVisible());
    }

    // A catalog that arrives or changes while a popover is open shows in it at once.
    void popoversFollowTheCatalog()
    {
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {}});
        Held<Control> bound{control("x", "X", ControlType::toggle)};
        AppControlPopover controls(bound.binding(), client);
        Held<StatusCheck> readout{check(Kind::shellOutput, "date")};
        MetricSourcePopover source(readout.binding(), client);
        controls.show();
        source.show();
        // Without a catalog the app-control popover shows its "emptyTitle" label, and the metric
        // source popover has no picker at all.
        QVERIFY(controls.findChild<QLabel *>("emptyTitle"));
        QVERIFY(!source.picker());

        // The catalog arriving while both popovers are shown builds the source popover's picker
        // and fills both pickers' app rows, with no reopening.
        client.setCatalog(studioCatalog());
        QVERIFY(row(controls.picker()->appRows(), "Player Pro"));
        QVERIFY(source.picker());
        QVERIFY(source.picker()->isVisible());
        QVERIFY(row(source.picker()->appRows(), "Player Pro"));

        HostCatalog renamed = studioCatalog();
        // Renaming the first app control's entry must replace the row name in both open pickers.
        renamed.appControls.front().name = "Player Max";
        client.setCatalog(renamed);
        QVERIFY(row(controls.picker()->appRows(), "Player Max"));
        QVERIFY(row(source.picker()->appRows(), "Player Max"));

        HostCatalog none = studioCatalog();
        none.appControls.clear();
        // A catalog with no app controls removes the source popover's picker again.
        client.setCatalog(none);
        QVERIFY(!source.picker());
        // None of the catalog changes wrote to either binding: only a user's choice writes.
        QCOMPARE(bound.writes, 0);
        QCOMPARE(readout.writes, 0);
    }

    // A popover closed while its try is out: the answer that comes later is dropped, and a
    // popover still open gets its own.
    void aTryAnsweredAfterItsPopoverClosedIsDropped()
    {
        Held<Action> held{action(Action::Kind::shell, "echo hi")};
        auto closed = std::make_unique<ActionPopover>("Pressing it…", held.binding(), m_client);
        ActionPopover open("Pressing it…", held.binding(), m_client);
        // While waiting is on, tries stay unanswered; both popovers start one, so two are held.
        m_client.setTestsWait(true);
        closed->tryRow()->run();
        open.tryRow()->run();
        // Turning waiting off does not release the tries already held, as `waitingTests` still
        // counts 2; it keeps later slots answered at once.
        m_client.setTestsWait(false);
        QCOMPARE(m_client.waitingTests(), 2);
        QVERIFY(open.tryRow()->isBusy());
        // Destroying the closed popover while its try is held; `answerTests` then answers both,
        // and only the popover still alive shows a result.
        closed.reset();
        QCOMPARE(m_client.answerTests(), 2);
        QTRY_VERIFY(open.tryRow()->result().has_value());
        QVERIFY(!open.tryRow()->isBusy());
    }

    void quittingAnUnnamedAppStaysAQuitThatCannotBeTried()
    {
        // A shortcut action with an empty target: converting it to a quit has no app name to carry
        // over.
        Held<Action> held{action(Action::Kind::shortcut, "")};
        ActionPopover popover("Turning it off…", held.binding(), m_client);
        const int quit = popover.choiceBox()->findText("Quit an app");
        emit popover.choiceBox()->activated(quit);
        QCOMPARE(popover.choiceBox()->currentText(), "Quit an app");
        // The choice stays "Quit an app", but Try stays disabled because there is no app to quit.
        QVERIFY(!popover.tryRow()->button()->isEnabled());
    }

    void actionPopoversAppControlPickerWritesOnlyOnAChoice()
    {
        Held<Action> held{action(Action::Kind::app, "Rhythmbox")};
        ActionPopover popover("Pressing it…", held.binding(), m_client);
        // Choosing the app-control kind shows a picker on "a.b.Player" but writes an empty target;
        // nothing is bound until an item row is clicked.
        emit popover.choiceBox()->activated(
            popover.choiceBox()->findText("Use another app's control"));
        auto *picker = popover.editor()->findChild<AppControlPicker *>();
        QVERIFY(picker);
        QCOMPARE(picker->shownApp(), "a.b.Player");
        QCOMPARE(held.value.target, QString());
        QTest::mouseClick(row(picker->itemRows(), "mute"), Qt::LeftButton);
        // Picking "mute" writes an app-control action whose value starts as "on".
        QCOMPARE(held.value, appControlAction("a.b.Player", "mute", "on"));
        // The on/off buttons appear after the click has been handled, so the slot polls for the
        // group and for its first button to become visible.
        QTRY_VERIFY(popover.onOffGroup());
        QTRY_VERIFY(popover.onOffGroup()->buttons().first()->isVisibleTo(&popover));
        auto *off = popover.onOffGroup()->buttons().at(1);
        QTest::mouseClick(off, Qt::LeftButton);
        QCOMPARE(held.value.value, std::optional<QString>("off"));
        const int writes = held.writes;
        // Clicking the button that is already checked must not write; the write count before and
        // after is compared to show this.
        QTest::mouseClick(off, Qt::LeftButton);
        QCOMPARE(held.writes, writes);
    }

    void anUnofferedAppIsShownNotReplaced()
    {
        Control bound = control("x", "X", ControlType::toggle);
        // The bound app "gone.App" is not in the catalog; the popover must show it as it is,
        // checked and captioned, without rewriting the control.
        useAppControl(bound, "gone.App", "lamp", ControlType::toggle);
        Held<Control> held{bound};
        AppControlPopover popover(held.binding(), m_client);
        popover.show();
        QCOMPARE(popover.picker()->shownApp(), "gone.App");
        QCOMPARE(held.writes, 0);
        QToolButton *gone = row(popover.picker()->appRows(), "gone.App");
        QVERIFY(gone);
        QVERIFY(gone->isChecked());
        QCOMPARE(gone->property("caption").toString(), "not offered now");
        // Clicking another app only browses its items; the write count stays 0 until an item is
        // chosen.
        QTest::mouseClick(row(popover.picker()->appRows(), "Player Pro"), Qt::LeftButton);
        QCOMPARE(held.writes, 0);
        QTRY_VERIFY(row(popover.picker()->itemRows(), "mute"));
        // "skip" is listed but disabled for a toggle bound this way, while "mute" can be chosen.
        QVERIFY(!row(popover.picker()->itemRows(), "skip")->isEnabled());
        QTest::mouseClick(row(popover.picker()->itemRows(), "mute"), Qt::LeftButton);
        // One choice writes both parts of the toggle: its on action and the status check's target
        // app.
        QCOMPARE(held.value.onAction, appControlAction("a.b.Player", "mute", "on"));
        QCOMPARE(held.value.statusCheck->target, "a.b.Player");
    }

    void statusPopoverReclickKeepsTheTarget()
    {
        Held<StatusCheck> held{check(Kind::processRunning, "Rhythmbox", 7)};
        StatusPopover popover(held.binding(), m_client);
        popover.show();
        auto *running = qobject_cast<QRadioButton *>(popover.rows()->button(0));
        QVERIFY(running->isChecked());
        // Clicking the radio that is already checked writes nothing and keeps the target
        // "Rhythmbox" and interval 7.
        QTest::mouseClick(running, Qt::LeftButton);
        QCOMPARE(held.value, check(Kind::processRunning, "Rhythmbox", 7));
        QCOMPARE(held.writes, 0);
        QTest::mouseClick(popover.rows()->button(1), Qt::LeftButton);
        // Moving to row 1 turns the check into an exit-code check with an empty command, keeping
        // the interval 7.
        QCOMPARE(held.value, check(Kind::shellExitCode, "", 7));
        // The check row's button stays disabled until the command field has text.
        QVERIFY(!popover.checkRow()->button()->isEnabled());
        QTest::keyClicks(popover.editor()->findChild<QLineEdit *>("command"), "true");
        QVERIFY(popover.checkRow()->button()->isEnabled());
    }

    void statusPopoverTurnsAnOutputCheckIntoAnExitCodeCheck()
    {
        Held<StatusCheck> held{check(Kind::shellOutput, "pgrep x")};
        StatusPopover popover(held.binding(), m_client);
        // An output check opens on row 1, the exit-code row, and the first keystroke in the
        // command field rewrites its kind as well as its text ("pgrep x" + "z").
        QVERIFY(popover.rows()->button(1)->isChecked());
        QTest::keyClicks(popover.editor()->findChild<QLineEdit *>("command"), "z");
        QCOMPARE(held.value, check(Kind::shellExitCode, "pgrep xz"));
    }

    void typePopoverConverts()
    {
        Held<Control> held{appSwitchControl("Rhythmbox", std::nullopt, {})};
        TypePopover popover(held.binding());
        QCOMPARE(popover.rows().size(), 3);
        // Rows run button, switch, readout (0, 1, 2); the app-switch control opens on row 1.
        QVERIFY(popover.rows().at(1)->isChecked());
        // Converting to a readout gives the control a status check of kind `shellOutput`, and
        // moves the check from row 1 to row 2.
        QTest::mouseClick(popover.rows().at(2), Qt::LeftButton);
        QCOMPARE(held.value.type, ControlType::metric);
        QCOMPARE(held.value.statusCheck->type, Kind::shellOutput);
        QVERIFY(popover.rows().at(2)->isChecked());
        QVERIFY(!popover.rows().at(1)->isChecked());
    }

    // In the type chip's popover every row shows its whole title and description, wrapped to
    // the popover's width.
    void typePopoverRowsShowTheirWholeText()
    {
        Held<Control> held{control("x", "X", ControlType::button)};
        QWidget window;
        // The chip is parented to the window, which deletes it at the end of the slot.
        auto *chip = new Chip("button", true, false, &window);
        ChipPopovers::attach(chip, ActionSentence::Part::type, held.binding(), m_client);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(chip->isShown());
        Popover *popover = chip->popover();
        // Chips open their popover at the fixed `Chip::popoverWidth`, so the text below must wrap
        // to it rather than widen it.
        QCOMPARE(popover->width(), Chip::popoverWidth);
        auto *types = qobject_cast<TypePopover *>(popover->content());
        QVERIFY(types);
        QCOMPARE(types->rows().size(), 3);
        for (QToolButton *row : types->rows()) {
            const QRect rowShown(row->mapTo(popover, QPoint(0, 0)), row->size());
            QVERIFY(popover->rect().contains(rowShown));
            const QList<PlainLabel *> labels = row->findChildren<PlainLabel *>();
            // Each row holds exactly two `PlainLabel`s, its title and its description.
            QCOMPARE(labels.size(), 2);
            for (PlainLabel *label : labels) {
                // `shownText` equal to `text` means the label did not elide anything.
                QCOMPARE(label->shownText(), label->text());
                // The height the text needs when word-wrapped at the label's own width, with no
                // limit on height, must fit inside the label.
                const QRect needed = label->fontMetrics().boundingRect(
                    QRect(0, 0, label->width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, label->text());
                QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                         qPrintable(label->text()));
                QVERIFY(row->rect().contains(label->geometry()));
            }
        }
        // The popover is as tall as its wrapped text: no room is left below the last row.
        const QWidget *last = types->rows().last();
        // The space below the last row is exactly `Popover::padding` plus the frame width, so the
        // popover is no taller than its content.
        QCOMPARE(popover->height() - (last->mapTo(popover, QPoint(0, 0)).y() + last->height()),
                 Popover::padding + popover->frameWidth());
        // Closes the popover before the window goes out of scope.
        chip->closePopover();
    }

    void metricSourcePopover()
    {
        Held<StatusCheck> held{check(Kind::appControl, "a.b.Player", std::nullopt, "volume")};
        MetricSourcePopover popover(held.binding(), m_client);
        popover.show();
        // An app-control check shows an empty command field, since no shell command belongs to it.
        QCOMPARE(popover.commandField()->toPlainText(), QString());
        QVERIFY(popover.picker());
        QTest::mouseClick(row(popover.presetRows(), "uptime"), Qt::LeftButton);
        // Choosing the "uptime" preset also sets the interval to 30 seconds.
        QCOMPARE(held.value.interval, 30.0);
        QVERIFY(row(popover.presetRows(), "uptime")->isChecked());
        // The current preset, and only it, shows its mark at the row's end.
        const auto marked = [&popover] {
            QStringList rows;
            for (QToolButton *preset : popover.presetRows()) {
                const auto *mark = preset->findChild<SymbolPicture *>(QStringLiteral("checkmark"));
                if (mark && mark->isVisible() && mark->symbol() == QStringLiteral("checkmark") &&
                    mark->tone() == StatusTone::accent &&
                    mark->geometry().right() > preset->width() * 3 / 4)
                    rows << preset->objectName();
            }
            return rows;
        };
        // The mark is polled for, since it shows once the preset click is handled.
        QTRY_COMPARE(marked(), QStringList{QStringLiteral("uptime")});
        QVERIFY(popover.commandField()->toPlainText().startsWith("uptime"));
        popover.commandField()->selectAll();
        // With the whole command selected, typing "d" replaces it, and the check becomes a
        // hand-written output check "d" that keeps the 30.
        QTest::keyClicks(popover.commandField(), "d");
        QCOMPARE(held.value, check(Kind::shellOutput, "d", 30));
        QVERIFY(!row(popover.presetRows(), "uptime")->isChecked());
        QVERIFY(marked().isEmpty());
        // Picking an app item again replaces the shell check entirely, and the interval goes back
        // to nullopt.
        QTest::mouseClick(row(popover.picker()->itemRows(), "volume"), Qt::LeftButton);
        QCOMPARE(held.value, check(Kind::appControl, "a.b.Player", std::nullopt, "volume"));
    }

    void intervalPopoverActsOnToggles()
    {
        Held<std::optional<double>> held{45.0};
        IntervalPopover popover(held.binding());
        popover.show();
        // 45 is not one of the standard seven choices, so an eighth button is added at index 7 to
        // show the value in force.
        QCOMPARE(popover.options()->buttons().size(), 8);
        QVERIFY(popover.options()->button(7)->isChecked());
        QCOMPARE(popover.options()->button(7)->text(), "Every 45 seconds");
        // Clicking the choice already in force writes nothing.
        QTest::mouseClick(popover.options()->button(7), Qt::LeftButton);
        QCOMPARE(held.writes, 0);
        QTest::mouseClick(popover.options()->button(1), Qt::LeftButton);
        // Button 1 is 10 seconds; once 10 is in force the extra 45 button is no longer needed, and
        // the list drops back to 7.
        QCOMPARE(held.value, std::optional<double>(10));
        QTRY_COMPARE(popover.options()->buttons().size(), 7);
    }

    void choosingTheShownIntervalWritesIt_data()
    {
        QTest::addColumn<std::optional<double>>("interval");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<std::optional<double>>("written");
        QTest::newRow("none set, clicked")
            << std::optional<double>() << false << std::optional<double>(5);
        QTest::newRow("none set, Space")
            << std::optional<double>() << true << std::optional<double>(5);
        QTest::newRow("5 set") << std::optional<double>(5) << false << std::optional<double>();
        QTest::newRow("not a number set")
            << std::optional<double>(std::nan("")) << false << std::optional<double>();
    }

    // An absent interval shows "Every 5 seconds" chosen, the host's default; choosing it writes
    // 5 all the same, by mouse or keyboard. Choosing an interval that is set as shown writes
    // nothing.
    void choosingTheShownIntervalWritesIt()
    {
        QFETCH(std::optional<double>, interval);
        QFETCH(bool, byKeyboard);
        QFETCH(std::optional<double>, written);
        Held<std::optional<double>> held{interval};
        IntervalPopover popover(held.binding());
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        // The checked button is the one the popover shows as chosen, even when the interval is
        // absent.
        QAbstractButton *shown = popover.options()->checkedButton();
        QVERIFY(shown);
        if (byKeyboard) {
            shown->setFocus();
            // Space on a focused button activates it the same way a mouse click does.
            QTest::keyClick(shown, Qt::Key_Space);
        } else {
            QTest::mouseClick(shown, Qt::LeftButton);
        }
        // Exactly one write when a value is expected, and none otherwise.
        QCOMPARE(held.writes, written ? 1 : 0);
        if (written)
            QCOMPARE(held.value, written);
        // Whatever happened, some option must still be checked after the choice.
        QVERIFY(popover.options()->checkedButton());
    }

    void intervalBeyondWhatFitsShowsTheHostsLongest()
    {
        // 2^64 seconds is far beyond any option; the extra button caps its text at the host's
        // longest, "Every 24 hours".
        Held<std::optional<double>> held{std::ldexp(1.0, 64)};
        IntervalPopover popover(held.binding());
        QCOMPARE(popover.options()->buttons().size(), 8);
        QCOMPARE(popover.options()->button(7)->text(), "Every 24 hours");
    }

    // A card's chip opens its popover; a change that redraws the sentence (and so the chip and
    // its popover) lands in the editor's row once the popover's click is over.
    void cardChipsOpenTheirPopoversAndEditTheRow()
    {
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {appSwitchControl("Rhythmbox", std::nullopt, {})}});
        client.setCatalog(studioCatalog());
        FixedLiveStates live;
        DeckEditorModel model(client);
        DeckEditorView view(model, live);
        // The model's `appear()` is called before the view is shown, so the deck's row exists for
        // the card.
        model.appear();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.cards().size(), 1);
        QList<QString> opened;
        Chip *typeChip = nullptr;
        // Every chip of the single card is opened in turn; only the type chip's popover is left
        // open, for the change below.
        for (Chip *chip : view.cards().first()->chips()) {
            QTest::mouseClick(chip, Qt::LeftButton);
            QVERIFY(chip->isShown());
            QWidget *content = chip->popover()->content();
            // Popover content is told apart by its Qt class name, which includes the Quorvel
            // namespace.
            opened.append(QString::fromLatin1(content->metaObject()->className()));
            if (qobject_cast<TypePopover *>(content))
                typeChip = chip;
            else
                chip->closePopover();
        }
        QVERIFY(opened.contains("Quorvel::ActionPopover"));
        QVERIFY(opened.contains("Quorvel::StatusPopover"));
        QVERIFY(typeChip);
        auto *types = qobject_cast<TypePopover *>(typeChip->popover()->content());
        // Row 2 makes it a readout; the model changes only after the click's handling is over,
        // hence `QTRY_COMPARE`.
        QTest::mouseClick(types->rows().at(2), Qt::LeftButton);
        QTRY_COMPARE(model.items().first().control.type, ControlType::metric);
        QCOMPARE(model.items().first().control.statusCheck->type, Kind::shellOutput);
        // Runs pending deferred deletions while the view and model still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every change of type from the type chip's popover: the popover stays open with its
    // checkmark on the new type, and the new sentence wraps at the card's width with every word
    // and chip shown inside the card, also where it grows by a line.
    void aChangeOfTypeShowsTheWholeSentence_data()
    {
        QTest::addColumn<ControlType>("from");
        QTest::addColumn<ControlType>("to");
        QTest::addColumn<bool>("withCheck");
        // Three types, each changed to each of the other two, with and without a check: 12 rows,
        // such as "switch to readout, no status check".
        const QList<QPair<ControlType, const char *>> types{{ControlType::button, "button"},
                                                            {ControlType::toggle, "switch"},
                                                            {ControlType::metric, "readout"}};
        for (const auto &[from, fromName] : types) {
            for (const auto &[to, toName] : types) {
                if (from == to)
                    continue;
                for (const bool withCheck : {false, true}) {
                    QTest::addRow("%s to %s, %s", fromName, toName,
                                  withCheck ? "with a status check" : "no status check")
                        << from << to << withCheck;
                }
            }
        }
    }
    void aChangeOfTypeShowsTheWholeSentence()
    {
        QFETCH(ControlType, from);
        QFETCH(ControlType, to);
        QFETCH(bool, withCheck);
        Control before = control("hello", "Say Hello", from);
        const Action say = action(Action::Kind::shell, "notify-send Hello");
        // Each starting type gets the actions it uses: a switch gets both on and off, a button
        // gets one, and a readout gets none.
        if (from == ControlType::toggle) {
            before.onAction = say;
            before.offAction = say;
        } else if (from == ControlType::button) {
            before.action = say;
        }
        if (withCheck) {
            // A readout's check reads output, while the other types check an exit code.
            before.statusCheck = from == ControlType::metric ? check(Kind::shellOutput, "echo 21")
                                                             : check(Kind::shellExitCode, "true");
        }
        ScriptedEditorClient client;
        client.connectTo("Studio", Deck{"Deck", {before}});
        client.setCatalog(studioCatalog());
        FixedLiveStates live;
        DeckEditorModel model(client);
        DeckEditorView view(model, live);
        // At the view's minimum size, so the new sentence has to wrap and may grow by a line.
        view.resize(DeckEditorView::minimumWidth, DeckEditorView::minimumHeight);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.cards().size(), 1);
        ControlCard *card = view.cards().first();
        const QPointer<Chip> typeChip = card->chips().first();
        QTest::mouseClick(typeChip, Qt::LeftButton);
        QVERIFY(typeChip->isShown());
        auto *types = qobject_cast<TypePopover *>(typeChip->popover()->content());
        QVERIFY(types);
        // Row index for the target type, in the popover's order of button 0, switch 1, readout 2.
        const int toRow = to == ControlType::button ? 0 : to == ControlType::toggle ? 1 : 2;
        QTest::mouseClick(types->rows().at(toRow), Qt::LeftButton);
        QTRY_COMPARE(model.items().first().control.type, to);
        // Flushes deferred deletions so that only the new sentence's widgets remain for the checks
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto *sentence = card->findChild<QWidget *>("sentence");
        QVERIFY(sentence);
        const QList<ActionSentence::Piece> pieces = ActionSentence::pieces(
            model.items().first().control, client.catalog(), client.hostInfo());
        // The card must have one chip for each piece of the new sentence that has a part, with no
        // stale chips left over.
        QCOMPARE(card->chips().size(),
                 std::count_if(pieces.cbegin(), pieces.cend(),
                               [](const ActionSentence::Piece &piece) { return piece.part; }));
        // Collects what is not fully shown: the whole sentence if it leaves the card, and every
        // direct child of the sentence that is hidden or sticks out, named by its word text or
        // chip label.
        const auto outside = [card, sentence] {
            QStringList cut;
            const QRect box(sentence->mapTo(card, QPoint(0, 0)), sentence->size());
            if (!card->rect().contains(box))
                cut.append(QStringLiteral("the sentence"));
            for (QWidget *piece : sentence->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (piece->isVisible() && sentence->rect().contains(piece->geometry()))
                    continue;
                const auto *word = qobject_cast<WordLabel *>(piece);
                cut.append(word ? word->text() : qobject_cast<Chip *>(piece)->label());
            }
            return cut;
        };
        // Polled, since the wrapped layout settles after the change.
        QTRY_COMPARE(outside(), QStringList());

        QVERIFY(typeChip);
        QVERIFY(typeChip->isShown());
        // The chip's label is the new type's word.
        QCOMPARE(typeChip->label(), ActionSentence::kindWord(to));
        for (int row = 0; row < types->rows().size(); ++row) {
            // Exactly the row of the new type is checked, and only its checkmark shows.
            QCOMPARE(types->rows().at(row)->isChecked(), row == toRow);
            QCOMPARE(types->rows().at(row)->findChild<QLabel *>("checkmark")->isVisibleTo(types),
                     row == toRow);
        }
    }

    void noCatalogShowsThePickersEmptyState()
    {
        // Never connected and given no catalog, so the popover has nothing to list.
        ScriptedEditorClient bare;
        Held<Control> held{appSwitchControl("Rhythmbox", std::nullopt, {})};
        AppControlPopover popover(held.binding(), bare);
        auto *title = popover.findChild<QLabel *>("emptyTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), "No apps on the host offer their controls yet.");
        // Showing the empty state does not rewrite the bound control.
        QCOMPARE(held.writes, 0);
    }
};

// Builds the test's `main` for this class; the moc file that follows supplies the `Q_OBJECT` code.
QUORVEL_WIDGET_TEST_MAIN(ChipPopoversTest)
#include "ChipPopoversTest.moc"
