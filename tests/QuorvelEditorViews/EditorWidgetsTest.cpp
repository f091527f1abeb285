/*
 * Drives the editor's shared widgets with Qt Test the way a user would, using simulated clicks,
 * key presses and typed text, then checks their geometry, the text they paint, the signals they
 * emit and the values they hand back. Each slot builds its own widget or window on the stack,
 * shows it when painting or focus matters, and waits for it to be exposed before sending input.
 * Data-driven slots run once per row added by their `_data` partner. One test changes the default
 * locale and puts it back at its end so the slots after it read numbers as before. The picker and
 * lookup tests trace what a search returns and how often the search function is called.
 */
#include "ModelBuilders.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/AppIconLookup.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/FlowLayout.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/PickerRow.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelWidgets/PlainLabel.h"

#include "TextWalk.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Quorvel;
using namespace Quorvel::TestModel;

namespace {

// A fixed-size piece for the flow layout.
QWidget *block(QWidget *parent, int width, int height)
{
    // The widget is parented to the caller's box, so it is deleted with the box. Its fixed size
    // keeps the layout from stretching it, and the exact rectangles asserted below depend on that.
    auto *widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

// The editor's shared widgets driven as a user drives them.
class EditorWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void flowLayoutPlacesAndWraps()
    {
        QWidget box;
        // The assertions below read the first number as the gap between pieces on one line and the
        // second as the gap between lines.
        auto *layout = new FlowLayout(4, 7, &box);
        QWidget *first = block(&box, 50, 10);
        QWidget *second = block(&box, 40, 20);
        QWidget *third = block(&box, 30, 10);
        QWidget *comma = block(&box, 5, 10);
        layout->addWidget(first, false);
        layout->addWidget(second, false);
        layout->addWidget(third, false);
        // The comma is added with true, and its expected x of 29 puts it against the third piece,
        // one pixel back and with no gap. It wraps together with that piece instead of being
        // placed on its own.
        layout->addWidget(comma, true);
        // At width 100 the first line holds 50 + 4 + 40 = 94. The third piece would end at 94 + 4
        // + 30 = 128, so it wraps. Height is the taller first line (20), plus the line gap (7),
        // plus the second line (10), which makes 37.
        QCOMPARE(layout->heightForWidth(100), 20 + 7 + 10);
        // The size hint lays every piece on one line: 50 + 4 + 40 + 4 + 30, minus 1 for the
        // comma's overlap, plus 5, which is 132 wide and 20 high.
        QCOMPARE(layout->sizeHint(), QSize(50 + 4 + 40 + 4 + 30 - 1 + 5, 20));
        layout->setGeometry(QRect(0, 0, 100, 37));
        // A shorter piece is centred in its line: (20 − 10) / 2 = 5. The second piece starts at 50
        // + 4 = 54, and the wrapped line starts at 20 + 7 = 27.
        QCOMPARE(first->geometry(), QRect(0, 5, 50, 10));
        QCOMPARE(second->geometry(), QRect(54, 0, 40, 20));
        QCOMPARE(third->geometry(), QRect(0, 27, 30, 10));
        QCOMPARE(comma->geometry(), QRect(29, 27, 5, 10));
    }

    // An editable chip with content opens its popover below itself and shows it as open until the
    // popover closes; a chip without content or that may not be edited opens nothing.
    void chipOpensItsPopover()
    {
        QWidget window;
        // With the flags (true, false) and content set this chip opens; compare plain below, built
        // with (false, true), and empty, built with no content.
        auto *chip = new Chip(QStringLiteral("does nothing yet"), true, false, &window);
        int made = 0;
        // The factory only counts its calls. After one click the count is 1, so the content is
        // built on opening and not when it is set.
        chip->setContent([&made] {
            ++made;
            return new QLabel(QStringLiteral("editor"));
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(chip->toolTip(), QStringLiteral("Change this"));
        QSignalSpy shown(chip, &Chip::shownChanged);
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(chip->isShown());
        QCOMPARE(made, 1);
        // A QPointer is used because the popover is deleted after it closes. The null check below
        // would otherwise read a dangling pointer.
        QPointer<Popover> popover = chip->popover();
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->width(), Chip::popoverWidth);
        // The point just under the chip's bottom edge, mapped to global coordinates, is the lowest
        // the popover's top may be.
        QVERIFY(popover->geometry().top() >= chip->mapToGlobal(QPoint(0, chip->height())).y());
        QTest::keyClick(popover, Qt::Key_Escape);
        QTRY_VERIFY(!chip->isShown());
        QTRY_VERIFY(popover.isNull());
        // One shownChanged comes on opening and one on closing.
        QCOMPARE(shown.count(), 2);

        // This chip has content but is built with the other flags. The click opens nothing and no
        // "Change this" tooltip is set.
        auto *plain = new Chip(QStringLiteral("button"), false, true, &window);
        plain->setContent([] { return new QLabel; });
        plain->show();
        QTest::mouseClick(plain, Qt::LeftButton);
        QVERIFY(!plain->isShown());
        QVERIFY(plain->toolTip().isEmpty());
        // This chip has the same flags as the first but no content, so there is nothing to open.
        auto *empty = new Chip(QStringLiteral("switch"), true, false, &window);
        empty->show();
        QTest::mouseClick(empty, Qt::LeftButton);
        QVERIFY(!empty->isShown());
    }

    // Given the room it asks for, a widget that paints its own text shows all of it: no "…".
    void paintedTextFitsItsOwnSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Three kinds times six texts give eighteen rows. The texts vary in letter widths and
        // include spaces, digits and a hyphen.
        for (const char *kind : {"chip", "fixed chip", "picker row"}) {
            for (const char *text : {"button", "readout", "every 30 seconds", "opens SonoBus",
                                     "how long vm has been up", "Wi-Fi 1 il"})
                QTest::addRow("%s, %s", kind, text) << kind << text;
        }
    }

    void paintedTextFitsItsOwnSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QWidget window;
        // The two branches of the conditional create different pointer types, so the static_cast
        // gives them the common type QWidget *.
        QWidget *shown = kind == "picker row"
                             ? static_cast<QWidget *>(new PickerRow(
                                   text, text, nullptr, QStringLiteral("running"), false, &window))
                             : new Chip(text, kind == "chip", false, &window);
        // Sizing to exactly the hint makes the test fail whenever the hint asks for less room than
        // the painted text needs.
        shown->resize(shown->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString drawn;
        // The check reads what was drawn rather than the widget's stored text, so a painted "…"
        // fails even when the stored text is whole.
        for (const TextWalk::DrawnLine &line : TextWalk::drawnLines(shown))
            drawn += line.text;
        QVERIFY2(drawn.contains(text) && !drawn.contains(TextWalk::ellipsis), qPrintable(drawn));
    }

    // Apply never closes the sheet by itself; Escape and Cancel close it without applying.
    void jsonEditorButtons()
    {
        QWidget window;
        window.show();
        auto *editor = new JSONEditor(QStringLiteral("Edit all actions as JSON"), &window);
        int applied = 0;
        // The apply callback only records the call and sets an error. The sheet must stay open
        // afterwards, which shows Apply does not close it by itself.
        editor->setApply([&applied, editor] {
            ++applied;
            editor->setError(QStringLiteral("That isn't a valid set of actions: oops"));
        });
        // "{" is not valid JSON. The text is checked after Apply to show the editor leaves what
        // the user typed untouched.
        editor->setText(QStringLiteral("{"));
        editor->open();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // The error area is hidden until setError is called.
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("error"))->isVisible());
        QTest::mouseClick(editor->applyButton(), Qt::LeftButton);
        QCOMPARE(applied, 1);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("error"))->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("{"));
        // The spy is attached before Escape so the rejection that Escape triggers on a QDialog is
        // counted. The apply count stays at 1.
        QSignalSpy rejected(editor, &QDialog::rejected);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!editor->isVisible());
        QCOMPARE(applied, 1);
    }

    void jsonSheetFitsTheScreen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a short title") << QStringLiteral("Readout") << false;
        // 26 characters repeated 12 times gives 312 characters, which is 311 after trimming the
        // trailing space.
        QTest::newRow("a title of 300 characters")
            << QStringLiteral("Turn the studio lights on ").repeated(12).trimmed() << true;
        // A single word has no space to wrap at, so the heading must be cut rather than broken
        // into lines.
        QTest::newRow("a word of 300 letters") << QStringLiteral("W").repeated(300) << true;
    }

    // With an action's title of about 300 characters the sheet was 2,500 px wide on a 1,280 px
    // screen, its heading whole on one line and Apply and Cancel past the screen's edge. The
    // heading takes two lines at most, then "…", and the sheet fits the screen.
    void jsonSheetFitsTheScreen()
    {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        QWidget window;
        window.show();
        const QString heading = QStringLiteral("Edit %1 as JSON").arg(title);
        auto *editor = new JSONEditor(heading, &window);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->setText(QStringLiteral("{}"));
        editor->open();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // The available geometry leaves out the desktop's panels. The frame geometry compared
        // against it includes the window frame.
        const QRect screen = editor->screen()->availableGeometry();
        QVERIFY2(editor->frameGeometry().width() <= screen.width(),
                 qPrintable(QStringLiteral("%1 px on a %2 px screen")
                                .arg(editor->frameGeometry().width())
                                .arg(screen.width())));
        for (QPushButton *button : {editor->applyButton(), editor->cancelButton()}) {
            // Each button's rectangle is mapped into the editor's coordinates, so "contains" means
            // the button lies fully inside the sheet.
            const QRect inEditor(button->mapTo(editor, QPoint()), button->size());
            QVERIFY2(editor->rect().contains(inEditor), qPrintable(button->text()));
        }
        auto *shown = editor->findChild<PlainLabel *>(QStringLiteral("title"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), heading);
        // At most one newline means at most two shown lines.
        QVERIFY2(shown->shownText().count(u'\n') <= 1, qPrintable(shown->shownText()));
        // A "…" at the end is expected exactly in the rows marked as cut; the short title shows
        // whole.
        QCOMPARE(shown->shownText().endsWith(QChar(0x2026)), cut);
        editor->reject();
    }

    void catalogPickerPicks()
    {
        CatalogPicker picker;
        // After the selection is set, the expected order puts "Notes" first, ahead of the order
        // the items were given in.
        picker.setItems({"Mail", "Notes", "Safari"});
        picker.setSelection(QStringLiteral("Notes"));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QStringList values;
        for (PickerRow *row : picker.rows())
            values.append(row->value());
        QCOMPARE(values, (QStringList{"Notes", "Mail", "Safari"}));
        QVERIFY(picker.rows().first()->isSelected());
        QSignalSpy picked(&picker, &CatalogPicker::selectionChanged);
        // The typed text has spaces around it. None of the three items matches, so only one row
        // remains, and it offers the text without the spaces.
        QTest::keyClicks(picker.searchField(), QStringLiteral(" Radio "));
        QCOMPARE(picker.countText(), QStringLiteral("0 of 3"));
        QCOMPARE(picker.rows().size(), 1);
        QCOMPARE(picker.rows().first()->text(), QStringLiteral("Use \u201CRadio\u201D"));
        QTest::mouseClick(picker.rows().first(), Qt::LeftButton);
        // One click gives exactly one selectionChanged. The selection is the word alone, while the
        // search field keeps the spaces as typed.
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picker.selection(), QStringLiteral("Radio"));
        QCOMPARE(picker.searchField()->text(), QStringLiteral(" Radio "));
    }

    // A row asks for room for its badge as well as its label, so that a list wide enough for
    // its rows cuts neither.
    void pickerRowAsksForRoomForItsBadge()
    {
        const QString label = QStringLiteral("Music");
        PickerRow plain(label, label, nullptr, QString(), false);
        PickerRow badged(label, label, nullptr, QStringLiteral("running"), false);
        // The badge is measured in the row's font scaled by 0.77. The badged row's hint must
        // exceed the plain row's by at least that width.
        QFont small = badged.font();
        small.setPointSizeF(small.pointSizeF() * 0.77);
        QVERIFY(badged.sizeHint().width() >=
                plain.sizeHint().width() +
                    QFontMetrics(small).horizontalAdvance(QStringLiteral("running")));
    }

    void catalogPickerEmptyNote()
    {
        CatalogPicker picker;
        // The note is only looked up as a child, so this checks that it exists before and after a
        // search, not whether it is shown.
        QVERIFY(picker.findChild<QWidget *>(QStringLiteral("emptyNote")));
        QTest::keyClicks(picker.searchField(), QStringLiteral("Radio"));
        QCOMPARE(picker.rows().size(), 1);
        QVERIFY(picker.findChild<QWidget *>(QStringLiteral("emptyNote")));
    }

    void iconPickerPicks()
    {
        // The picker starts on "clock", whose cell is found by object name and must be checked.
        IconPicker picker(QStringLiteral("clock"));
        QCOMPARE(picker.cells().size(), 59);
        QVERIFY(picker.findChild<QToolButton *>(QStringLiteral("clock"))->isChecked());
        QSignalSpy picked(&picker, &IconPicker::iconPicked);
        // The search is typed in capitals yet matches lower-case names such as "bolt.circle",
        // going from 59 cells to 5.
        QTest::keyClicks(picker.searchField(), QStringLiteral("CIRCLE"));
        QCOMPARE(picker.cells().size(), 5);
        QToolButton *bolt = picker.cells().last();
        QCOMPARE(bolt->toolTip(), QStringLiteral("bolt.circle"));
        QTest::mouseClick(bolt, Qt::LeftButton);
        // The picked name arrives as the signal's first argument, and the picker's current icon
        // follows it.
        QCOMPARE(picked.takeFirst().at(0).toString(), QStringLiteral("bolt.circle"));
        QCOMPARE(picker.icon(), QStringLiteral("bolt.circle"));
    }

    void iconPickerScrollsOnlyWhatOverflows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("every icon") << QString() << true;
        // Five matches fit on one row without scrolling. The no-match row is the case the comment
        // below describes.
        QTest::newRow("one row") << QStringLiteral("CIRCLE") << false;
        QTest::newRow("no match") << QStringLiteral("no such icon") << false;
    }

    // With no icon matching the search, the empty grid kept the scroll bar of the search before.
    void iconPickerScrollsOnlyWhatOverflows()
    {
        QFETCH(QString, search);
        QFETCH(bool, scrolls);
        IconPicker picker(QStringLiteral("clock"));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *scroll = picker.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // QTRY waits because the scroll bar's visibility is settled only after the layout runs.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QTest::keyClicks(picker.searchField(), search);
        QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        // The range is checked as well, so a hidden bar that keeps a range of its own still fails
        // the row.
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    }

    // Numbers are read as the user writes them: a German user types a decimal comma.
    void advancedFieldsReadTheLocale()
    {
        // The previous default is kept so it can be put back at the end for the tests that follow.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AdvancedSection section;
        Control toggle;
        toggle.id = QStringLiteral("fan");
        toggle.type = ControlType::toggle;
        toggle.onAction = shellAction(QStringLiteral("true"), {.timeout = 1.5});
        toggle.offAction = shellAction(QStringLiteral("true"));
        toggle.statusCheck =
            StatusCheck{StatusCheck::Kind::shellExitCode, QStringLiteral("true"), {}, {}};
        section.showControl(toggle);
        section.show();
        // Only the on action has a timeout, and the field shows its 1.5 in German form.
        QCOMPARE(section.giveUpField()->text(), QStringLiteral("1,5"));
        QCOMPARE(section.intervalLabel()->text(), QStringLiteral("Check every"));
        QSignalSpy edited(&section, &AdvancedSection::edited);
        section.giveUpField()->setFocus();
        section.giveUpField()->selectAll();
        // selectAll first, so the typed text replaces the old value. Return then commits it.
        QTest::keyClicks(section.giveUpField(), QStringLiteral("2,5"));
        QTest::keyClick(section.giveUpField(), Qt::Key_Return);
        // Taken as typed: the last change is the number the field holds.
        QVERIFY(!edited.isEmpty());
        const Control written = edited.last().at(0).value<Control>();
        QCOMPARE(written.onAction->timeout, std::optional<double>(2.5));
        // One field sets the timeout of both runs, so the off action also gets 2.5.
        QCOMPARE(written.offAction->timeout, std::optional<double>(2.5));
        QCOMPARE(section.giveUpField()->text(), QStringLiteral("2,5"));
        // The written control is shown again so the next edit starts from the 2.5 timeout.
        section.showControl(written);
        edited.clear();
        section.intervalField()->setFocus();
        // The check's interval is unset, so the field starts empty and needs no selectAll.
        QTest::keyClicks(section.intervalField(), QStringLiteral("0,25"));
        QTest::keyClick(section.intervalField(), Qt::Key_Return);
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().at(0).value<Control>().statusCheck->interval,
                 std::optional<double>(0.25));
        QLocale::setDefault(before);
    }

    // Clearing a field removes its setting: the time-out of every run, or the check interval.
    void clearingAnAdvancedFieldRemovesTheValue_data()
    {
        QTest::addColumn<bool>("readout");
        QTest::addColumn<QString>("field");
        QTest::newRow("give up after") << false << QStringLiteral("giveUp");
        QTest::newRow("check every") << false << QStringLiteral("interval");
        QTest::newRow("refresh every") << true << QStringLiteral("interval");
    }
    void clearingAnAdvancedFieldRemovesTheValue()
    {
        QFETCH(bool, readout);
        QFETCH(QString, field);
        const ControlType type = readout ? ControlType::metric : ControlType::toggle;
        AdvancedSection section;
        Control control;
        control.id = QStringLiteral("fan");
        control.type = type;
        if (type == ControlType::toggle) {
            // Both runs get 20 and the check gets 30, so each field starts with a value to clear.
            control.onAction = shellAction(QStringLiteral("true"), {.timeout = 20});
            control.offAction = shellAction(QStringLiteral("true"), {.timeout = 20});
        }
        control.statusCheck =
            StatusCheck{StatusCheck::Kind::shellExitCode, QStringLiteral("true"), 30, {}};
        section.showControl(control);
        section.show();
        auto *edit = section.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        QVERIFY(!edit->text().isEmpty());
        QSignalSpy edited(&section, &AdvancedSection::edited);
        edit->setFocus();
        edit->selectAll();
        // Backspace over the selection empties the field. Return commits, giving exactly one
        // edited.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edited.count(), 1);
        const Control written = edited.takeFirst().at(0).value<Control>();
        if (field == QStringLiteral("giveUp")) {
            QCOMPARE(written.onAction->timeout, std::optional<double>());
            QCOMPARE(written.offAction->timeout, std::optional<double>());
            // Clearing the give-up field leaves the check interval at 30.
            QCOMPARE(written.statusCheck->interval, std::optional<double>(30));
        } else {
            QCOMPARE(written.statusCheck->interval, std::optional<double>());
        }
        QCOMPARE(edit->text(), QString());
    }

    void advancedRowsFollowTheType()
    {
        AdvancedSection section;
        Control readout;
        readout.type = ControlType::metric;
        section.showControl(readout);
        section.show();
        // A readout hides the give-up field and labels the interval "Refresh every", where the
        // toggle above showed "Check every".
        QVERIFY(!section.giveUpField()->isVisible());
        QVERIFY(section.intervalField()->isVisible());
        QCOMPARE(section.intervalLabel()->text(), QStringLiteral("Refresh every"));
        // Without a status check the interval has nowhere to go.
        QSignalSpy edited(&section, &AdvancedSection::edited);
        section.intervalField()->setFocus();
        QTest::keyClicks(section.intervalField(), QStringLiteral("9"));
        QTest::keyClick(section.intervalField(), Qt::Key_Return);
        // No edited is emitted and the typed 9 is cleared from the field.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(section.intervalField()->text(), QString());
        Control button;
        // A default-built Control shows the give-up field and hides the interval.
        section.showControl(button);
        QVERIFY(section.giveUpField()->isVisible());
        QVERIFY(!section.intervalField()->isVisible());
    }

    // Each key is searched once for the life of the lookup, a miss too; the identifier is the
    // key when there is one.
    void appIconsAreCached()
    {
        QStringList asked;
        // The search function records every name it is asked for and finds both the identifier and
        // "Terminal".
        AppIconLookup lookup([&asked](const QString &name) -> std::optional<DesktopEntry> {
            asked.append(name);
            if (name == QStringLiteral("org.example.Terminal") ||
                name == QStringLiteral("Terminal"))
                return DesktopEntry{QStringLiteral("org.example.Terminal.desktop"),
                                    QStringLiteral("Terminal"),
                                    QString(),
                                    QStringLiteral("term"),
                                    QStringLiteral("utilities-terminal"),
                                    {},
                                    {},
                                    {},
                                    {}};
            return std::nullopt;
        });
        QVERIFY(lookup.icon(QStringLiteral("Terminal"), std::nullopt).has_value());
        QVERIFY(lookup.icon(QStringLiteral("Terminal"), std::nullopt).has_value());
        QVERIFY(lookup.icon(QStringLiteral("Other name"), QStringLiteral("org.example.Terminal"))
                    .has_value());
        QVERIFY(lookup.icon(QStringLiteral("Terminal"), QStringLiteral("org.example.Terminal"))
                    .has_value());
        QVERIFY(!lookup.icon(QStringLiteral("Missing"), std::nullopt).has_value());
        QVERIFY(!lookup.icon(QStringLiteral("Missing"), std::nullopt).has_value());
        // An unknown identifier falls back to the name.
        QVERIFY(lookup.icon(QStringLiteral("Terminal"), QStringLiteral("org.example.Gone"))
                    .has_value());
        // Seven calls give five searches. The first "Terminal" is searched and the second is
        // answered without a search. "Other name" is searched by its identifier, which the next
        // call reuses. "Missing" is searched once for two calls. "org.example.Gone" misses, and
        // that call searches "Terminal" again.
        QCOMPARE(asked, (QStringList{"Terminal", "org.example.Terminal", "Missing",
                                     "org.example.Gone", "Terminal"}));
    }

    // The names come from a host's deck: a deck of new 32 KiB app names every time kept every
    // answer for the life of the process. The answers used longest ago go; a kept one is not
    // searched again.
    void appIconAnswersAreBounded()
    {
        int searches = 0;
        AppIconLookup lookup([&searches](const QString &) -> std::optional<DesktopEntry> {
            ++searches;
            return std::nullopt;
        });
        // Each of the 200 names is a distinct miss of over 32 × 1024 characters, so the kept
        // answers must be dropped to stay within the budget.
        for (int index = 0; index < 200; ++index)
            QVERIFY(!lookup.icon(QStringLiteral("%1 ").arg(index) + QString(32 * 1024, u'x'),
                                 std::nullopt)
                         .has_value());
        QVERIFY(lookup.bytesKept() <= AppIconLookup::keptBudget);
        // Staying above half the budget shows old answers are dropped only as needed, not all at
        // once.
        QVERIFY(lookup.bytesKept() > AppIconLookup::keptBudget / 2);
        searches = 0;
        // Name 199 was asked last, so its answer is still kept and no search happens.
        QVERIFY(!lookup.icon(QStringLiteral("199 ") + QString(32 * 1024, u'x'), std::nullopt)
                     .has_value());
        QCOMPARE(searches, 0);
    }
};

QUORVEL_WIDGET_TEST_MAIN(EditorWidgetsTest)
#include "EditorWidgetsTest.moc"
