/*
 * Widget tests of the add-action sheet over a scripted client, with no real host. Each Fixture
 * connects the client to the host "Studio" with an empty deck and a catalog, opens an
 * AddActionSheet and keeps every control the sheet adds. Tests drive the sheet with clicks and
 * keys or through its flow, find step widgets by object name under stepView, and compare the
 * flow's step and details with what the widgets show. Catalogs pushed with setCatalog while the
 * sheet is open check that steps update in place; other tests check wrapping, elision, focus and
 * positions with the window at its smallest.
 */
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/AddActionPresenter.h"
#include "QuorvelEditorViews/AddActionProgressHeader.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/AppIcon.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/PickerRow.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/TextFit.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Quorvel;
using namespace ::EditorTest;

using Intent = AddActionFlow::Intent;

// Registering Intent as a metatype lets it be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Quorvel::AddActionFlow::Intent)

namespace {

// Values of the picker's rows in the order they are shown, so tests compare both content and
// order.
QStringList rowValues(const CatalogPicker *picker)
{
    QStringList values;
    for (const PickerRow *row : picker->rows())
        values.append(row->value());
    return values;
}

// Reads each item's data, not its text, so a placeholder item with no value, such as "Choose an
// app…", shows up as "".
QStringList comboValues(const QComboBox *combo)
{
    QStringList values;
    for (int index = 0; index < combo->count(); ++index)
        values.append(combo->itemData(index).toString());
    return values;
}

// The studio catalog with one more app and one more shortcut.
HostCatalog grownCatalog()
{
    // Adds Kdenlive (name, desktop file path, desktop id) and the shortcut "Evening", so the app
    // and shortcut lists each grow by one entry at the end.
    HostCatalog catalog = studioCatalog();
    catalog.apps.push_back({"Kdenlive", "/usr/share/applications/org.kde.kdenlive.desktop",
                            "org.kde.kdenlive.desktop"});
    catalog.shortcuts.append("Evening");
    return catalog;
}

// The sheet over a link to "Studio" with the studio catalog, keeping what it adds.
struct Fixture {
    // With the defaults the sheet opens at step 1 with no preset and the studio catalog; passing
    // std::nullopt as catalog opens it with no catalog at all.
    Fixture(std::optional<Intent> startIntent = std::nullopt,
            std::optional<Control> preset = std::nullopt,
            const std::optional<HostCatalog> &catalog = studioCatalog())
    {
        client.connectTo("Studio", Deck{"Deck", {}});
        client.setCatalog(catalog);
        // The sheet gets an empty deck, the preset and start intent, and a callback that keeps
        // each added control in added.
        sheet = new AddActionSheet(client, {}, preset, startIntent,
                                   [this](const Control &control) { added.push_back(control); });
        // Adding or cancelling closes the sheet, which then deletes itself; the QPointer turns
        // null, which tests check as !f.sheet.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
    }
    // Deletes the sheet only if it is still alive; deleting a null pointer does nothing.
    ~Fixture() { delete sheet.data(); }

    template<typename T> T *find(const QString &name) const
    {
        // Searches only the step view, so footer buttons are reached through the sheet's
        // accessors; an empty name matches a child of any object name.
        return sheet->stepView()->findChild<T *>(name);
    }

    ScriptedEditorClient client;
    QPointer<AddActionSheet> sheet;
    std::vector<Control> added;
};

} // namespace

class AddActionSheetTest : public QObject {
    Q_OBJECT

private slots:
    void walksFromAKindToAddedAction()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet));
        QCOMPARE(f.sheet->header()->texts(),
                 (QStringList{"What it does", "Pick it", "Try it and name it"}));
        // On step 1 the footer offers Something Else instead of Continue.
        QVERIFY(f.sheet->somethingElseButton()->isVisible());
        QVERIFY(!f.sheet->continueButton()->isVisible());
        QVERIFY(f.find<QWidget>("ideas"));
        QTest::mouseClick(f.find<QPushButton>("command"), Qt::LeftButton);
        QTRY_COMPARE(f.sheet->flow().step(), 2);
        QTRY_VERIFY(f.find<QPlainTextEdit>("command"));
        // Continue stays disabled until the command field holds text.
        QVERIFY(!f.sheet->continueButton()->isEnabled());
        // AppleScript is not offered for a new command.
        QVERIFY(!f.find<QPushButton>("AppleScript"));
        // The placeholder command names the connected host, here Studio.
        QCOMPARE(f.find<QPlainTextEdit>("command")->placeholderText(),
                 "notify-send 'hello from Studio'");
        QTest::keyClicks(f.find<QPlainTextEdit>("command"), "echo hi");
        QVERIFY(f.sheet->continueButton()->isEnabled());
        QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QLineEdit>("name"));
        QVERIFY(!f.sheet->addButton()->isEnabled());
        auto *tryButton = f.find<QWidget>("tryRow")->findChild<QPushButton *>();
        QCOMPARE(tryButton->text(), "Try It on Studio");
        // A failed scripted outcome makes the review show its result box and the hint that the
        // action can still be added.
        f.client.setTestOutcome(ClientTestOutcome::action(false, "nope"));
        QTest::mouseClick(tryButton, Qt::LeftButton);
        QTRY_VERIFY(f.find<QWidget>("resultBox")->isVisible());
        QCOMPARE(f.find<QLabel>("hint")->text(),
                 "You can still add it and fix it on Studio later.");
        QTest::keyClicks(f.find<QLineEdit>("name"), "Say hi");
        QVERIFY(f.sheet->addButton()->isEnabled());
        // Add is the default button, so Return in the name field adds the control.
        QVERIFY(f.sheet->addButton()->isDefault());
        QTest::keyClick(f.find<QLineEdit>("name"), Qt::Key_Return);
        QTRY_COMPARE(f.added.size(), size_t(1));
        // The name "Say hi" becomes the id "say_hi".
        QCOMPARE(f.added.front().id, "say_hi");
        QCOMPARE(f.added.front().action->target, "echo hi");
        QTRY_VERIFY(!f.sheet);
    }

    void backKeepsTheTypedCommand()
    {
        Fixture f(Intent::command);
        QTRY_VERIFY(f.find<QPlainTextEdit>("command"));
        QTest::keyClicks(f.find<QPlainTextEdit>("command"), "ls");
        // Switching to Script file swaps the multi-line field for a single-line one and carries
        // the typed "ls" over.
        QTest::mouseClick(f.find<QPushButton>("Script file"), Qt::LeftButton);
        QTRY_VERIFY(f.find<QLineEdit>("command"));
        QCOMPARE(f.find<QLineEdit>("command")->text(), "ls");
        QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sheet->flow().step(), 3);
        // Back from step 3 returns to the script field with "ls" still in it.
        QTest::mouseClick(f.sheet->backButton(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QLineEdit>("command"));
        QCOMPARE(f.find<QLineEdit>("command")->text(), "ls");
    }

    void appSwitchStepPicksHowItTurnsOff()
    {
        Fixture f(Intent::appSwitch);
        QTRY_VERIFY(f.find<CatalogPicker>(QString()));
        auto *picker = f.find<CatalogPicker>(QString());
        const auto row = [picker](const QString &name) -> PickerRow * {
            for (PickerRow *row : picker->rows()) {
                if (row->value() == name)
                    return row;
            }
            return nullptr;
        };
        QTest::mouseClick(row("Rhythmbox"), Qt::LeftButton);
        QTRY_COMPARE(f.sheet->flow().details().app(), "Rhythmbox");
        auto *quitBy = f.find<QComboBox>("quitBy");
        // Picking Rhythmbox selects the catalog's "Quit Rhythmbox" shortcut as the way it turns
        // off.
        QCOMPARE(quitBy->currentText(), "Shortcut: Quit Rhythmbox");
        // setCurrentIndex does not emit activated, which only a user's choice sends, so it is
        // emitted here by hand.
        quitBy->setCurrentIndex(0);
        emit quitBy->activated(0);
        // Index 0 means no quit shortcut.
        QCOMPARE(f.sheet->flow().details().quitShortcut(), std::nullopt);
        QTRY_VERIFY(row("Firefox ESR"));
        QTest::mouseClick(row("Firefox ESR"), Qt::LeftButton);
        QTRY_COMPARE(f.sheet->flow().details().app(), "Firefox ESR");
        // For Firefox ESR the choice falls back to quitting the app.
        QCOMPARE(quitBy->currentText(), "Quitting the app");
    }

    void returnInTheSearchPicksWithoutContinuing()
    {
        Fixture f(Intent::appSwitch);
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet));
        f.sheet->flow().details().setApp("Rhythmbox");
        QVERIFY(f.sheet->continueButton()->isEnabled());
        auto *picker = f.find<CatalogPicker>(QString());
        // Typing "Firefox" offers the typed name itself as the first row, ahead of catalog matches
        // such as "Firefox ESR".
        QTest::keyClicks(picker->searchField(), "Firefox");
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        // The first row is the offer of the typed name.
        QTRY_COMPARE(f.sheet->flow().details().app(), "Firefox");
        // Pending events are processed so a queued continue would already have moved past step 2.
        QCoreApplication::processEvents();
        QCOMPARE(f.sheet->flow().step(), 2);
    }

    void valueStepShowsTheCommandOnlyForACommand()
    {
        Fixture f(Intent::value);
        QTRY_VERIFY(f.find<QToolButton>("freeDisk"));
        // The free disk preset is chosen at first, and a preset needs no command, so Continue is
        // enabled at once.
        QVERIFY(f.find<QToolButton>("freeDisk")->isChecked());
        QVERIFY(f.find<QLineEdit>("customValue")->isHidden());
        QVERIFY(f.sheet->continueButton()->isEnabled());
        QTest::mouseClick(f.find<QToolButton>("command"), Qt::LeftButton);
        QVERIFY(!f.find<QLineEdit>("customValue")->isHidden());
        // The command preset needs text, so Continue is disabled until one is typed.
        QVERIFY(!f.sheet->continueButton()->isEnabled());
        QTest::keyClicks(f.find<QLineEdit>("customValue"), "date");
        QTest::mouseClick(f.find<QToolButton>("uptime"), Qt::LeftButton);
        QVERIFY(f.find<QLineEdit>("customValue")->isHidden());
        // Picking another preset hides the field but keeps the text typed into it.
        QCOMPARE(f.sheet->flow().details().customValue(), "date");
    }

    void appControlStepNeverChoosesByItself()
    {
        Fixture f(Intent::appControl);
        QTRY_VERIFY(f.find<AppControlPicker>(QString()));
        auto *picker = f.find<AppControlPicker>(QString());
        // The picker shows an app, but the flow's app stays empty until one of its items is
        // clicked.
        QCOMPARE(picker->shownApp(), "a.b.Player");
        QCOMPARE(f.sheet->flow().details().controlApp(), QString());
        QVERIFY(!f.sheet->continueButton()->isEnabled());
        QToolButton *volume = nullptr;
        for (QToolButton *row : picker->itemRows()) {
            if (row->objectName() == "volume")
                volume = row;
        }
        QVERIFY(volume);
        QTest::mouseClick(volume, Qt::LeftButton);
        QCOMPARE(f.sheet->flow().details().controlApp(), "a.b.Player");
        QCOMPARE(f.sheet->flow().details().controlItem(), "volume");
        QVERIFY(f.find<QLabel>("description")->isVisible());
        QVERIFY(f.sheet->continueButton()->isEnabled());
    }

    void shortcutButtonTurnedIntoASwitch()
    {
        Control play = control("play", "Play", ControlType::button);
        play.action = action(Action::Kind::shortcut, "Morning");
        Fixture f(std::nullopt, play);
        // A preset control skips the earlier steps: the sheet opens on the review, without Back,
        // offering to make the button a switch.
        QTRY_VERIFY(f.find<QCheckBox>("makeSwitch"));
        QVERIFY(!f.sheet->backButton()->isVisible());
        QVERIFY(f.find<QWidget>("switchOption")->isVisible());
        f.find<QCheckBox>("makeSwitch")->setChecked(true);
        // Making it a switch disables Add until an app is chosen whose running state shows the
        // switch's state.
        QVERIFY(!f.sheet->addButton()->isEnabled());
        auto *status = f.find<QComboBox>("switchStatusApp");
        QCOMPARE(status->itemText(0), "Choose an app…");
        // Item 0 is the "Choose an app…" placeholder; with the studio catalog item 2 is Rhythmbox.
        emit status->activated(2);
        QCOMPARE(f.sheet->flow().review().switchStatusApp(), "Rhythmbox");
        QVERIFY(f.sheet->addButton()->isEnabled());
        const QList<QPushButton *> tries = f.find<QWidget>("tryRow")->findChildren<QPushButton *>();
        // As a switch, the review offers two tries, one for on and one for off.
        QCOMPARE(tries.size(), 2);
    }

    // A catalog that comes after the sheet opened, or changes while it is open, shows at once.
    void firstStepFollowsTheCatalog()
    {
        Fixture f(std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet));
        const auto subtitle = [&f](const QString &intent) {
            return f.find<QPushButton>(intent)->findChild<QLabel *>("subtitle")->text();
        };
        // With no catalog there are no ideas and the subtitles fall back to generic text.
        QVERIFY(!f.find<QWidget>("ideas"));
        QCOMPARE(subtitle("shortcut"), "A button that runs one of Studio's shortcuts.");
        QVERIFY(subtitle("appControl").contains("apps like Mondrake"));

        f.client.setCatalog(studioCatalog());
        QVERIFY(f.find<QWidget>("ideas"));
        QTRY_VERIFY(f.find<QWidget>("ideas")->isVisible());
        QVERIFY(!f.find<QWidget>("ideas")->findChildren<QPushButton *>("idea").isEmpty());
        // The shortcut subtitle counts the catalog's shortcuts: 2 in the studio catalog, 3 in the
        // grown one.
        QCOMPARE(subtitle("shortcut"), "A button for one of Studio's 2 shortcuts.");
        QCOMPARE(subtitle("appControl"),
                 "Use a switch, button, or value from Player Pro, with its live state.");

        f.client.setCatalog(grownCatalog());
        QCOMPARE(subtitle("shortcut"), "A button for one of Studio's 3 shortcuts.");
        const auto ideaIDs = [&f] {
            QStringList ids;
            for (const QPushButton *idea : f.find<QWidget>("ideas")->findChildren<QPushButton *>())
                ids.append(idea->property("ideaID").toString());
            return ids;
        };
        QVERIFY(ideaIDs().contains("shortcut"));
        // Only the free disk idea needs nothing from the host.
        f.client.setCatalog(HostCatalog{});
        // An empty catalog leaves only the idea with the id "disk".
        QCOMPARE(ideaIDs(), QStringList{"disk"});
        QCOMPARE(subtitle("shortcut"), "A button that runs one of Studio's shortcuts.");
    }

    void listsFollowTheCatalog_data()
    {
        QTest::addColumn<Intent>("intent");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("apps") << Intent::appSwitch << QStringList{"Firefox ESR", "Rhythmbox"}
                              << QStringList{"Firefox ESR", "Rhythmbox", "Kdenlive"};
        QTest::newRow("shortcuts") << Intent::shortcut << QStringList{"Morning", "Quit Rhythmbox"}
                                   << QStringList{"Morning", "Quit Rhythmbox", "Evening"};
    }
    void listsFollowTheCatalog()
    {
        QFETCH(Intent, intent);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        Fixture f(intent, std::nullopt, std::nullopt);
        QTRY_VERIFY(f.find<CatalogPicker>(QString()));
        auto *picker = f.find<CatalogPicker>(QString());
        // With no catalog the picker has no rows; the search text typed next must survive the
        // catalog's arrival.
        QCOMPARE(rowValues(picker), QStringList());
        QTest::keyClicks(picker->searchField(), "e");
        f.client.setCatalog(studioCatalog());
        // The same picker object stays in place when the catalog arrives, which is what keeps its
        // search text.
        QCOMPARE(f.find<CatalogPicker>(QString()), picker);
        QCOMPARE(picker->searchField()->text(), "e");
        picker->searchField()->clear();
        // With the filter cleared all catalog entries show, and grown entries are added after the
        // existing ones.
        QCOMPARE(rowValues(picker), before);
        f.client.setCatalog(grownCatalog());
        QCOMPARE(rowValues(picker), after);
    }

    void reviewPickersFollowTheCatalog()
    {
        Control play = control("play", "Play", ControlType::button);
        play.action = action(Action::Kind::shortcut, "Morning");
        Fixture f(std::nullopt, play);
        QTRY_VERIFY(f.find<QCheckBox>("makeSwitch"));
        auto *off = f.find<QComboBox>("offShortcut");
        auto *status = f.find<QComboBox>("switchStatusApp");
        QCOMPARE(comboValues(off), (QStringList{"Morning", "Quit Rhythmbox"}));
        QCOMPARE(comboValues(status), (QStringList{"", "Firefox ESR", "Rhythmbox"}));
        f.client.setCatalog(grownCatalog());
        // The combo is updated in place and keeps its current choice, "Morning", while "Evening"
        // is appended.
        QCOMPARE(f.find<QComboBox>("offShortcut"), off);
        QCOMPARE(comboValues(off), (QStringList{"Morning", "Quit Rhythmbox", "Evening"}));
        QCOMPARE(off->currentText(), "Morning");
        QCOMPARE(comboValues(status), (QStringList{"", "Firefox ESR", "Rhythmbox", "Kdenlive"}));
        // Item 3 follows the placeholder and the two studio apps, and reads as "<app> is running".
        QCOMPARE(status->itemText(3), "Kdenlive is running");
    }

    // The apps' rows show each app's icon, or its placeholder where this computer lacks the app.
    void appListShowsAppIcons()
    {
        HostCatalog catalog = studioCatalog();
        // A third app with no desktop id, which gets a placeholder icon instead of the app's own.
        catalog.apps.push_back({"Not Installed Here", "/nowhere/x.desktop", std::nullopt});
        Fixture f(Intent::appSwitch, std::nullopt, catalog);
        QTRY_VERIFY(f.find<CatalogPicker>(QString()));
        const QList<PickerRow *> rows = f.find<CatalogPicker>(QString())->rows();
        // Three rows: the two studio apps plus the added one.
        QCOMPARE(rows.size(), 3);
        for (PickerRow *row : rows) {
            auto *icon = qobject_cast<AppIcon *>(row->leading());
            QVERIFY2(icon, qPrintable(row->value()));
            QCOMPARE(icon->size(), QSize(18, 18));
            QVERIFY(row->height() >= 18);
        }
        QVERIFY(qobject_cast<AppIcon *>(rows.last()->leading())->isPlaceholder());
    }

    // The review waits for a name: typing goes to the name field, a space too, and a result
    // coming in does not move the field.
    void reviewTakesTheNameWhereItStays()
    {
        Fixture f(Intent::command);
        QVERIFY(QTest::qWaitForWindowActive(f.sheet));
        QTRY_VERIFY(f.find<QPlainTextEdit>("command"));
        QTest::keyClicks(f.find<QPlainTextEdit>("command"), "echo hi");
        QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QLineEdit>("name"));
        auto *name = f.find<QLineEdit>("name");
        // On the review the keyboard lands in the name field, so typed text goes straight into the
        // name.
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QTest::keyClicks(QApplication::focusWidget(), "Say hi");
        QCOMPARE(f.sheet->flow().step(), 3);
        QCOMPARE(f.sheet->flow().review().name(), "Say hi");

        // Waits until layout has placed the field before recording its top.
        QTRY_VERIFY(name->mapTo(f.sheet, QPoint()).y() > 0);
        const int nameTop = name->mapTo(f.sheet, QPoint()).y();
        // A four-line result would grow the result box; the name field must stay where it was.
        f.client.setTestOutcome(ClientTestOutcome::action(false, "one\ntwo\nthree\nfour"));
        QTest::mouseClick(f.find<QWidget>("tryRow")->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QWidget>("resultBox")->isVisible());
        QVERIFY(f.find<QLabel>("hint")->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(name->mapTo(f.sheet, QPoint()).y(), nameTop);
        const QWidget *box = f.find<QWidget>("resultBox");
        // The result box stays within its fixed slot rather than pushing the layout.
        QVERIFY(box->geometry().bottom() <= f.find<QWidget>("resultSlot")->height());
    }

    // A try started from the keyboard leaves the keyboard on its button: the button is disabled
    // while the try runs, and must not hand the focus on to the Icon button below it for good.
    void aTryKeepsTheFocusOnItsButton()
    {
        Fixture f(Intent::command);
        QVERIFY(QTest::qWaitForWindowActive(f.sheet));
        QTRY_VERIFY(f.find<QPlainTextEdit>("command"));
        QTest::keyClicks(f.find<QPlainTextEdit>("command"), "echo hi");
        QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(f.find<QLineEdit>("name"));
        auto *tryButton = f.find<QWidget>("tryRow")->findChild<QPushButton *>();
        tryButton->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), tryButton);
        // Scripted answers are held, so the try keeps running until answerTests releases them.
        f.client.setTestsWait(true);
        QTest::keyClick(tryButton, Qt::Key_Space);
        QVERIFY(f.sheet->flow().review().isTrying());
        QVERIFY(!tryButton->isEnabled());
        QVERIFY(QApplication::focusWidget() != f.find<QWidget>("iconButton"));
        // answerTests releases the one held try and reports that count.
        QCOMPARE(f.client.answerTests(), 1);
        QTRY_VERIFY(!f.sheet->flow().review().isTrying());
        QVERIFY(tryButton->isEnabled());
        QCOMPARE(QApplication::focusWidget(), tryButton);
    }

    // Chosen with the keyboard, a kind opens its step with the keyboard in the step's first field,
    // never on a footer button, where the next space would close the sheet.
    void spaceOnAKindGoesToTheStepsFirstField_data()
    {
        QTest::addColumn<Intent>("intent");
        // One row per intent, named by its raw value.
        for (Intent intent : AddActionFlow::allIntents)
            QTest::newRow(qPrintable(AddActionIntent::rawValue(intent))) << intent;
    }

    void spaceOnAKindGoesToTheStepsFirstField()
    {
        QFETCH(Intent, intent);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.sheet));
        auto *card = f.find<QPushButton>(AddActionIntent::rawValue(intent));
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), card);
        QTest::keyClick(card, Qt::Key_Space);
        QTRY_COMPARE(f.sheet->flow().step(), 2);
        QWidget *first = nullptr;
        // Each intent's step has its own first field: the search for catalog pickers, the first
        // app row for app controls, the command field, or the first value preset's button.
        switch (intent) {
        case Intent::appSwitch:
        case Intent::shortcut:
            first = f.find<CatalogPicker>(QString())->searchField();
            break;
        case Intent::appControl:
            first = f.find<AppControlPicker>(QString())->appRows().value(0);
            break;
        case Intent::command:
            first = f.find<QPlainTextEdit>("command");
            break;
        case Intent::value:
            first = f.find<QToolButton>(ValuePreset::all().front().rawValue());
            break;
        }
        QVERIFY(first);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // The next space stays in the step: the sheet is still open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(f.sheet->isVisible());
    }

    // Step 2's crumb shows the picked command; one too long for its place ends in "…" within it,
    // and the crumbs beside it stay whole.
    // Each kind's card is as tall as its description wraps to at the card's width, also in a
    // window as small as it goes: a host's name as long as names come, with no space to wrap at,
    // in the shortcut's description and the long names of the apps that offer controls in the
    // app control's are shown whole, never cut mid-letter by a card kept at the height of fewer
    // lines.
    void kindCardsShowTheirWholeDescription()
    {
        ScriptedEditorClient client;
        // A host name of 63 characters with no spaces: 8, then "WM" 27 times, then '0'.
        client.connectTo("WWWWMMMM" + QStringLiteral("WM").repeated(27) + u'0', Deck{"Deck", {}});
        HostCatalog catalog = studioCatalog();
        HostCatalog::AppControls provider = catalog.appControls.front();
        // Two more control providers copied from the studio catalog's first, each with a long
        // display name and its name without spaces as the app.
        for (const char *name : {"Mighty Machine Room Mixer", "Wide Workstation Streamer"}) {
            provider.app = QString::fromLatin1(name).remove(u' ');
            provider.name = QString::fromLatin1(name) + QStringLiteral(" Professional Edition");
            catalog.appControls.push_back(provider);
        }
        client.setCatalog(catalog);
        AddActionSheet sheet(client, {}, std::nullopt, std::nullopt, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // As small as it goes.
        sheet.resize(sheet.minimumSize().expandedTo(sheet.minimumSizeHint()));
        for (Intent intent : AddActionFlow::allIntents) {
            auto *card =
                sheet.stepView()->findChild<QPushButton *>(AddActionIntent::rawValue(intent));
            QVERIFY(card);
            const auto *subtitle = card->findChild<QLabel *>("subtitle");
            // The subtitle must be at least as tall as its text needs at its width and end inside
            // the card.
            QTRY_VERIFY2(subtitle->height() >= subtitle->heightForWidth(subtitle->width()) &&
                             subtitle->geometry().bottom() < card->height(),
                         qPrintable(subtitle->text()));
        }
    }

    // In a large font (the cards' texts drawn at 1.75 times the system font, as a desktop's
    // large text of 14 points draws the 8-point default), each kind card's title and description
    // wrap at the card's width and are shown whole, the sheet at its smallest: a title kept on
    // one line was cut ("Turn an app on and…") above room for a second line.
    void theKindCardsWrapAtALargeFont()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet));
        constexpr qreal largeText = 1.75;
        for (Intent intent : AddActionFlow::allIntents) {
            auto *card = f.find<QPushButton>(AddActionIntent::rawValue(intent));
            QVERIFY(card);
            // Every label in each card is scaled up by 1.75 before the sheet is shrunk.
            for (QLabel *label : card->findChildren<QLabel *>()) {
                QFont font = label->font();
                font.setPointSizeF(font.pointSizeF() * largeText);
                label->setFont(font);
            }
        }
        f.sheet->resize(f.sheet->minimumSize().expandedTo(f.sheet->minimumSizeHint()));
        for (Intent intent : AddActionFlow::allIntents) {
            const auto *card = f.find<QPushButton>(AddActionIntent::rawValue(intent));
            for (const char *part : {"title", "subtitle"}) {
                const auto *label = card->findChild<QLabel *>(part);
                QVERIFY(label);
                // cutText empty, full wrapped height and a bottom inside the card together mean
                // the label shows all of its text.
                QTRY_VERIFY2(TextFit::cutText(label).isEmpty() &&
                                 label->height() >= label->heightForWidth(label->width()) &&
                                 label->geometry().bottom() < card->height(),
                             qPrintable(label->text()));
            }
        }
    }

    void longCommandCrumbEndsInAnEllipsis()
    {
        Fixture f(Intent::command);
        QVERIFY(QTest::qWaitForWindowExposed(f.sheet));
        const QString command = "rsync --archive --delete --exclude '*.tmp' ~/Music/ "
                                "backup@studio.local:/srv/backups/music/ && notify-send 'Music "
                                "backed up' && echo done";
        QTRY_VERIFY(f.find<QPlainTextEdit>("command"));
        f.find<QPlainTextEdit>("command")->setPlainText(command);
        QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sheet->flow().step(), 3);
        // Crumb 1 names step 2 and holds the whole command; only what is shown is elided.
        const ElidedLabel *crumb = f.sheet->header()->label(1);
        QCOMPARE(crumb->text(), command);
        QTRY_VERIFY(crumb->shownText().endsWith(QStringLiteral("…")));
        const QString shown = crumb->shownText();
        // What is shown, less its final "…", must be a prefix of the command.
        QVERIFY2(command.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(QFontMetricsF(crumb->font()).horizontalAdvance(shown) <= crumb->width());
        QVERIFY(crumb->geometry().right() <= f.sheet->header()->width());
        // Crumbs 0 and 2 are shown in full.
        for (int other : {0, 2})
            QCOMPARE(f.sheet->header()->label(other)->shownText(),
                     f.sheet->header()->label(other)->text());
    }

    void closingDuringATryWritesNothing()
    {
        ScriptedEditorClient client;
        DeckEditorModel model(client);
        client.connectTo("Studio", Deck{"Deck", {control("a", "A", ControlType::button)}});
        QWidget window;
        new AddActionPresenter(model, &window);
        window.show();
        // The model must appear before adding is started.
        model.appear();
        model.startAdding();
        auto *presenter = window.findChild<AddActionPresenter *>();
        QTRY_VERIFY(presenter->sheet());
        QPointer<AddActionSheet> sheet = presenter->sheet();
        sheet->flow().chooseIntent(Intent::command);
        sheet->flow().details().setCommand("echo hi");
        sheet->flow().continueToReview();
        sheet->flow().review().setName("Hi");
        sheet->flow().review().tryPart(ActionTry::Part::action);
        QVERIFY(sheet->flow().review().isTrying());
        // Cancelling while a try is still running closes the sheet and adds nothing.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(!model.sheets().addRequest());
        // Still only the one control the deck started with.
        QCOMPARE(model.items().size(), 1);
        // A new request gets a fresh sheet that adds to the working copy.
        model.startAdding();
        QTRY_VERIFY(presenter->sheet());
        // somethingElse leads to a review that needs only a name before it can be added.
        presenter->sheet()->flow().somethingElse();
        presenter->sheet()->flow().review().setName("Shell");
        QTest::mouseClick(presenter->sheet()->addButton(), Qt::LeftButton);
        QTRY_COMPARE(model.items().size(), 2);
        QCOMPARE(model.items().last().control.title, "Shell");
        // The added item carries no original control.
        QVERIFY(!model.items().last().original);
        QTRY_VERIFY(!model.sheets().addRequest());
    }
};

QUORVEL_WIDGET_TEST_MAIN(AddActionSheetTest)
#include "AddActionSheetTest.moc"
