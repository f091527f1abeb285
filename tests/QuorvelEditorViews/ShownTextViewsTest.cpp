// What the editor shows for outside text that would mislead as it is: titles with line breaks,
// commands of several lines and commands that hide characters; and the failed save's mark.

#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AddActionProgressHeader.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/Chip.h"
#include "QuorvelEditorViews/ControlCard.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckTitleButton.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include "HeldValue.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace Quorvel;
using namespace ::EditorTest;
using Quorvel::EditorTest::threeActions;

namespace {

// The command wraps a word in U+202E and U+202C, the right-to-left override and the pop that ends
// it; overrideShown is what the editor is expected to display instead, with each such character
// written as its <U+XXXX> code and the rest left as typed.
const QString overridden = QStringLiteral("echo \u202Elive\u202C");
const QString overrideShown = QStringLiteral("echo <U+202E>live<U+202C>");

// The members are initialised in declaration order, not init-list order: client, live, model,
// view. The model is built on the client and the view on the model and the live states, so that
// order must be kept.
struct ShownTextEditor {
    explicit ShownTextEditor(const Deck &deck) : live(true), model(client), view(model, live)
    {
        // The deck is handed to the client only after the model is built on it. The view is then
        // sized and shown so that each test can wait for it to be exposed.
        client.connectTo(QStringLiteral("Studio"), deck);
        view.resize(800, 600);
        view.show();
    }
    ScriptedEditorClient client;
    FixedLiveStates live;
    DeckEditorModel model;
    DeckEditorView view;
};

// Builds a button control whose action is a shell command. Tests insert it at the front of the
// deck so that cards().first() is this control.
Control sayButton(const QString &title, const QString &command)
{
    Control say = control(QStringLiteral("say"), title, ControlType::button);
    say.action = action(Action::Kind::shell, command);
    return say;
}

} // namespace

// Each slot builds the widgets it needs, checks the text they display, and checks that the stored
// value is the raw string.
class ShownTextViewsTest : public QObject {
    Q_OBJECT

private:
    // Shared by tests that need a client but not a full editor. It is connected once, to an empty
    // deck.
    ScriptedEditorClient m_client;

private slots:
    void initTestCase() { m_client.connectTo("Studio", Deck{"Deck", {}}); }

    // A hand-edited deck file's title and action name with line breaks: one line each, cut with
    // "…" where there is no room.
    void titlesWithBreaksShowOnOneLine_data()
    {
        QTest::addColumn<QString>("deckTitle");
        QTest::addColumn<QString>("actionTitle");
        QTest::addColumn<QString>("shownDeckTitle");
        QTest::addColumn<QString>("shownActionTitle");
        // A single line feed becomes one space.
        QTest::newRow("line feed") << "Studio\nControls"
                                   << "Say\nHello"
                                   << "Studio Controls"
                                   << "Say Hello";
        // The CR LF pair becomes one space, not two.
        QTest::newRow("carriage return and line feed") << "Studio\r\nControls"
                                                       << "Say\r\nHello"
                                                       << "Studio Controls"
                                                       << "Say Hello";
        // U+2028 and U+2029 count as line breaks too, so each becomes a space.
        QTest::newRow("separators") << QStringLiteral("Studio\u2028Controls")
                                    << QStringLiteral("Say\u2029Hello") << "Studio Controls"
                                    << "Say Hello";
        // Characters that are not breaks are never turned into spaces. The override, the escape
        // and the appended NUL each show as their four-digit code.
        QTest::newRow("override, escape and NUL in the action's title")
            << "Studio" << QStringLiteral("Say \u202Eolleh\u202C\u001B") + QChar(0) << "Studio"
            << "Say <U+202E>olleh<U+202C><U+001B><U+0000>";
        // Only the escape character is coded; the "[31m" after it stays as literal text.
        QTest::newRow("escape and override in the deck's title")
            << QStringLiteral("\u001B[31mStudio\u202Eslortnoc") << "Say Hello"
            << "<U+001B>[31mStudio<U+202E>slortnoc"
            << "Say Hello";
    }

    void titlesWithBreaksShowOnOneLine()
    {
        QFETCH(QString, deckTitle);
        QFETCH(QString, actionTitle);
        // The inserted button goes first, so the first card shows actionTitle.
        Deck deck = threeActions(deckTitle);
        deck.controls.insert(deck.controls.begin(), sayButton(actionTitle, QStringLiteral("true")));
        ShownTextEditor editor(deck);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        DeckTitleButton *title = editor.view.titleButton();
        QTEST(title->shownTitle(), "shownDeckTitle");
        // The button displays the one-line form, but title() keeps the string exactly as the deck
        // holds it.
        QCOMPARE(title->title(), deckTitle);
        ControlCard *card = editor.view.cards().first();
        auto *cardTitle = card->findChild<ElidedLabel *>(QStringLiteral("title"));
        QVERIFY(cardTitle);
        QTEST(cardTitle->shownText(), "shownActionTitle");

        // Narrow: cut on its one line.
        cardTitle->resize(cardTitle->fontMetrics().horizontalAdvance(QStringLiteral("Say H")),
                          cardTitle->height());
        // The label is made only as wide as "Say H", so "Say Hello" cannot fit and must end in
        // U+2026. After cutting, it still holds no line feed.
        QVERIFY(cardTitle->shownText().endsWith(QChar(0x2026)));
        QVERIFY(!cardTitle->shownText().contains(u'\n'));
    }

    // A title that hides characters reads by the one rule wherever it shows: in the JSON sheet's
    // heading and window title, and under the rename field, which keeps the title as it is.
    void aTitleReadsTheSameEverywhere()
    {
        // This mixes a no-break space, the override pair and a zero-width space. In the displayed
        // form all four become codes, while the ordinary spaces stay.
        const QString title = QStringLiteral("NB\u00A0space \u202Eevil\u202C end\u200B");
        const QString shown = QStringLiteral("NB<U+00A0>space <U+202E>evil<U+202C> end<U+200B>");
        Deck deck = threeActions();
        deck.controls.insert(deck.controls.begin(), sayButton(title, QStringLiteral("true")));
        ShownTextEditor editor(deck);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        ControlCard *card = editor.view.cards().first();
        card->showJSON();
        JSONEditor *sheet = card->jsonSheet();
        QVERIFY(sheet);
        // The sheet's window title and its heading label both wrap the displayed form, not the raw
        // title.
        const QString heading = QStringLiteral("Edit ") + shown + QStringLiteral(" as JSON");
        QCOMPARE(sheet->windowTitle(), heading);
        auto *shownHeading = sheet->findChild<PlainLabel *>(QStringLiteral("title"));
        QVERIFY(shownHeading);
        QCOMPARE(shownHeading->text(), heading);
        // Closes the sheet before the rename check, which uses a separate popover.
        sheet->reject();

        RenamePopover rename(title, QString());
        auto *field = rename.findChild<QLineEdit *>(QStringLiteral("name"));
        QVERIFY(field);
        // The field keeps the raw title, so opening a rename does not rewrite the name. Only the
        // note below the field shows the coded form.
        QCOMPARE(field->text(), title);
        auto *note = rename.findChild<HiddenTextNote *>();
        QVERIFY(note);
        // For names the note says "reads as"; for commands it says "runs as".
        QCOMPARE(note->text(),
                 QStringLiteral("Holds characters that don't show. It reads as: ") + shown);
    }

    // The add-action sheet's second step label keeps to one line: the first line of a command
    // and "…" when lines are left out.
    void theCrumbShowsTheFirstLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("crumb");
        QTest::newRow("one line") << "echo hi"
                                  << "echo hi";
        // Lines after the first are dropped and replaced by one ellipsis.
        QTest::newRow("two lines") << "echo a\necho b"
                                   << "echo a…";
        // The CR before the line feed is not kept on the first line.
        QTest::newRow("carriage return and line feed") << "echo a\r\necho b"
                                                       << "echo a…";
        // A single line gets no ellipsis, but its hidden characters are still coded.
        QTest::newRow("hidden characters") << overridden << overrideShown;
    }

    void theCrumbShowsTheFirstLine()
    {
        QFETCH(QString, command);
        // Both crumb tests use the shared client with no preset control, starting at the command
        // step.
        AddActionSheet sheet(m_client, {}, std::nullopt, AddActionFlow::Intent::command, {});
        sheet.flow().details().setCommand(command);
        // Setting the command and moving to review fills the header's second label, at index 1,
        // with the command crumb.
        sheet.flow().continueToReview();
        // Sized to at least 900 by 600 so that the crumb is not cut. That is why text() and
        // shownText() must both equal the expected crumb.
        sheet.resize(sheet.sizeHint().expandedTo(QSize(900, 600)));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTEST(sheet.header()->label(1)->text(), "crumb");
        QTEST(sheet.header()->label(1)->shownText(), "crumb");
    }

    // A command that hides a direction override reads as it runs wherever it is shown: on the
    // card's chip, in the review's description, under its field.
    void hiddenCharactersShowWhereACommandShows()
    {
        Deck deck = threeActions();
        deck.controls.insert(deck.controls.begin(), sayButton(QStringLiteral("Say"), overridden));
        ShownTextEditor editor(deck);
        QVERIFY(QTest::qWaitForWindowExposed(&editor.view));
        QStringList chips;
        // The chip labels are gathered first so that, if the check fails, the message lists every
        // label, joined by "|".
        for (const Chip *chip : editor.view.cards().first()->chips())
            chips.append(chip->label());
        QVERIFY2(chips.contains(QStringLiteral("runs the command ") + overrideShown),
                 qPrintable(chips.join(u'|')));
        // What is saved and run is not touched.
        QCOMPARE(editor.model.items().first().control.action->target, overridden);

        AddActionSheet sheet(m_client, {}, std::nullopt, AddActionFlow::Intent::command, {});
        sheet.flow().details().setCommand(overridden);
        sheet.flow().continueToReview();
        sheet.show();
        auto *description =
            sheet.stepView()->findChild<PlainLabel *>(QStringLiteral("description"));
        QVERIFY(description);
        // The review step's description shows the coded form.
        QVERIFY2(description->text().contains(overrideShown), qPrintable(description->text()));
        // The draft the review would save keeps the raw command.
        QCOMPARE(sheet.flow().review().draft()->action->target, overridden);
    }

    void theFieldsNoteSaysHowTheCommandRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("note");
        // An empty note means the note widget must be hidden.
        QTest::newRow("nothing hidden") << "echo evil" << QString();
        QTest::newRow("override") << overridden
                                  << "Holds characters that don't show. It runs as: " +
                                         overrideShown;
        // The no-break space joins "rm" and "-rf" into one shell word, so the note must reveal it.
        QTest::newRow("no-break space, one word to the shell")
            << QStringLiteral("rm\u00A0-rf x")
            << "Holds characters that don't show. It runs as: rm<U+00A0>-rf x";
        QTest::newRow("zero-width space") << QStringLiteral("r\u200Bm x")
                                          << "Holds characters that don't show. It runs as: "
                                             "r<U+200B>m x";
    }

    void theFieldsNoteSaysHowTheCommandRuns()
    {
        QFETCH(QString, command);
        QFETCH(QString, note);
        // Held keeps the action's value and hands out a binding to it. The popover writes its
        // edits back through that binding, which the last check reads.
        Held<Action> held{action(Action::Kind::shell, command)};
        ActionPopover popover(QStringLiteral("Pressing it…"), held.binding(), m_client);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        auto *shown = popover.findChild<HiddenTextNote *>();
        QVERIFY(shown);
        // The note is visible exactly when a note text is expected.
        QCOMPARE(shown->isVisible(), !note.isEmpty());
        QCOMPARE(shown->text(), note);
        // Typed away, the note goes.
        auto *field = popover.findChild<QPlainTextEdit *>(QStringLiteral("code"));
        QVERIFY(field);
        field->setPlainText(QStringLiteral("echo evil"));
        // Once the field holds nothing hidden, the note hides immediately.
        QVERIFY(!shown->isVisible());
        // The edit has reached the bound action, replacing the command.
        QCOMPARE(held.value.target, QStringLiteral("echo evil"));
    }

    void theDecksNameFieldSaysWhatItHides_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        // Each way of starting a rename gets two rows: one name with hidden characters and one
        // without. The %s puts the way into the row name.
        for (const char *how : {"F2", "Rename…", "a click on the title"}) {
            QTest::addRow("%s, override and zero-width space", how)
                << QString::fromUtf8(how) << QStringLiteral("Studio\u202ELive\u200B")
                << "Holds characters that don't show. It reads as: Studio<U+202E>Live<U+200B>";
            QTest::addRow("%s, nothing hidden", how)
                << QString::fromUtf8(how) << QStringLiteral("Studio Live") << QString();
        }
    }

    // The deck's name, however its rename begins, shows under its field what the field hides, as
    // every other name does; the field keeps the name as it is, and the note goes with the field.
    void theDecksNameFieldSaysWhatItHides()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(QString, note);
        ShownTextEditor editor(threeActions(name));
        // The view must be the active window for the F2 key click to reach its shortcut.
        QApplication::setActiveWindow(&editor.view);
        QVERIFY(QTest::qWaitForWindowActive(&editor.view));
        // The name's note belongs to the editor's header, not to a popover.
        auto *header = editor.view.findChild<QWidget *>(QStringLiteral("editorHeader"));
        QVERIFY(header);
        auto *shown = header->findChild<HiddenTextNote *>();
        QVERIFY(shown);
        // Before any rename starts, the note is hidden even when the name hides characters.
        QVERIFY(!shown->isVisible());
        // The rename is started and committed twice. This shows that the note comes back with the
        // field on a second rename after the first is done.
        for (int time = 0; time < 2; ++time) {
            if (how == QLatin1String("F2"))
                QTest::keyClick(&editor.view, Qt::Key_F2);
            else if (how == QLatin1String("Rename…"))
                editor.view.renameAction()->trigger();
            else
                QTest::mouseClick(editor.view.titleButton(), Qt::LeftButton);
            QLineEdit *field = editor.view.titleField();
            QVERIFY(field->isVisible());
            QCOMPARE(field->text(), name);
            QCOMPARE(shown->isVisible(), !note.isEmpty());
            QCOMPARE(shown->text(), note);
            // Return commits the rename. Both the field and the note then hide.
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(!field->isVisible());
            QVERIFY(!shown->isVisible());
            // Committing the unedited field leaves the deck's name as the raw string.
            QCOMPARE(editor.model.deckName(), name);
        }
    }

    // Run and Try It of a command holding NUL end in the words its card uses, without a request:
    // the host would answer in the deck rules' terms ("test: action target holds …").
    void aNulInTheCommandIsToldInTheCardsWords()
    {
        // A client of its own, so that setTestsWait does not change the shared client.
        ScriptedEditorClient client;
        client.connectTo(QStringLiteral("Studio"), Deck{QStringLiteral("Deck"), {}});
        // With tests set to wait, a real request would sit in the queue. An answer that arrives
        // while waitingTests() is 0 shows that none was queued.
        client.setTestsWait(true);
        QObject context;
        std::optional<ClientTestOutcome> outcome;
        // The command ends in a NUL, added with QChar(0).
        client.test(action(Action::Kind::shell, QStringLiteral("echo a") + QChar(0)), &context,
                    [&outcome](const ClientTestOutcome &answer) { outcome = answer; });
        // Polls the event loop until the callback has stored an answer.
        QTRY_VERIFY(outcome);
        QCOMPARE(client.waitingTests(), 0);
        QVERIFY(!outcome->ok());
        // The failure text must be the client's own nulInTarget wording.
        QCOMPARE(outcome->text(), DeckEditorClient::nulInTarget);
    }

    // A failed save's mark is the red octagon with its x cut out, on a light and a dark window.
    void aFailedSaveShowsTheRedOctagon_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void aFailedSaveShowsTheRedOctagon()
    {
        QFETCH(bool, dark);
        // The application palette is saved here and restored before any check can fail and return
        // early. That keeps the next row on the original palette.
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Window,
                         dark ? QColor(0x20, 0x20, 0x20) : QColor(0xef, 0xef, 0xef));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(Qt::black));
        // The palette is set before the editor is built, so the mark is drawn with this row's
        // window colours.
        QApplication::setPalette(palette);
        ShownTextEditor editor(threeActions());
        editor.model.setDeckName(QStringLiteral("Studio at night"));
        // A non-empty update answer makes the save fail with that message.
        editor.client.setUpdateAnswer(QStringList{QStringLiteral("\"lamp\": title is empty")});
        editor.model.save();
        QTRY_VERIFY(editor.model.saveMessage().has_value());
        auto *message = editor.view.findChild<SymbolLabel *>(QStringLiteral("saveMessage"));
        QVERIFY(message);
        QCOMPARE(message->symbol(), QStringLiteral("xmark.octagon.fill"));
        QImage mark;
        // The mark is the child label whose accessible name is the symbol's name. It is converted
        // to ARGB32 so that qAlpha and the colour reads work on plain pixels.
        for (const QLabel *label : message->findChildren<QLabel *>()) {
            if (label->accessibleName() == message->symbol())
                mark = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        }
        QApplication::setPalette(before);
        QVERIFY(!mark.isNull());
        // Red is taken from the same palette the mark was drawn with.
        const QColor red = statusColor(StatusTone::red, palette);
        int inked = 0;
        int opaque = 0;
        int redInk = 0;
        // Pixels with alpha of at least 128 count as inked. Only fully opaque pixels are tested
        // for colour; each channel must be within 24 of red. Partly transparent edge pixels are
        // skipped.
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                const QRgb pixel = mark.pixel(x, y);
                inked += qAlpha(pixel) >= 128 ? 1 : 0;
                if (qAlpha(pixel) < 255)
                    continue;
                ++opaque;
                redInk += qAbs(qRed(pixel) - red.red()) <= 24 &&
                                  qAbs(qGreen(pixel) - red.green()) <= 24 &&
                                  qAbs(qBlue(pixel) - red.blue()) <= 24
                              ? 1
                              : 0;
            }
        }
        // For a 32 by 32 mark, more than 341 pixels (1024 / 3 in integer division) must be inked,
        // and every opaque pixel must be red.
        QVERIFY2(inked > mark.width() * mark.height() / 3 && opaque > 0 && redInk == opaque,
                 qPrintable(QStringLiteral("%1 of %2 opaque pixels red, %3 inked")
                                .arg(redInk)
                                .arg(opaque)
                                .arg(inked)));
        // Width serves as the side for both axes, so the mark is treated as square.
        const int side = mark.width();
        // An octagon: its corners are empty, the middles of its sides inked; the x's crossing at
        // the centre is cut out.
        QCOMPARE(qAlpha(mark.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(mark.pixel(side - 1, side - 1)), 0);
        // The probes sit one pixel in from the edge, at the middle of the top and left sides,
        // where an octagon is inked but a square's corner would not be.
        QVERIFY(qAlpha(mark.pixel(side / 2, 1)) > 128);
        QVERIFY(qAlpha(mark.pixel(1, side / 2)) > 128);
        // The centre, where the x's strokes cross, must be mostly transparent.
        QVERIFY(qAlpha(mark.pixel(side / 2, side / 2)) < 128);
    }
};

// Expands to the test program's main function for this class.
QUORVEL_WIDGET_TEST_MAIN(ShownTextViewsTest)
#include "ShownTextViewsTest.moc"
