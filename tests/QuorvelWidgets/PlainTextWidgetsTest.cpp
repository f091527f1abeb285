#include "EveryCharacter.h"

#include "QuorvelWidgets/ClipboardText.h"
#include "QuorvelWidgets/ElidedField.h"
#include "QuorvelWidgets/FieldLines.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"

#include "WidgetTestMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QMimeData>
#include <QTest>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Quorvel;

namespace {

const QString ellipsis = QStringLiteral("…");

// Lines of one character, as many bytes in UTF-8 as asked where they fit.
QString pasteOf(qsizetype units, QChar character)
{
    QString text(units, character);
    for (qsizetype at = 63; at < text.size(); at += 64)
        text[at] = u'\n';
    return text;
}

QString lines(int count)
{
    QStringList all;
    for (int line = 1; line <= count; ++line)
        all << QStringLiteral("line %1").arg(line);
    return all.join(u'\n');
}

} // namespace

// Labels and fields that show outside text as it is: a line limit that shows whole lines and says
// when text is left out, and a one-line field that shortens its text but copies it whole.
class PlainTextWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void limitedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "iPad, iPhone" << 2 << "iPad, iPhone";
        QTest::newRow("as many lines as allowed") << lines(3) << 3 << lines(3);
        QTest::newRow("ten lines, three shown") << lines(10) << 3 << lines(3) + ellipsis;
        QTest::newRow("an empty line after the last shown")
            << "one\n\nthree" << 1 << "one" + ellipsis;
    }

    void limitedText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QString, shown);
        const QFont font;
        const int wide = QFontMetrics(font).horizontalAdvance(text) + 100;
        QCOMPARE(PlainLabel::limitedText(text, font, wide, maxLines), shown);
    }

    // Wrapped at a width: whole lines that fit, the last ending in "…", and nothing changed but
    // the cut.
    void limitedTextWrapped_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::newRow("two lines") << 2;
        QTest::newRow("three lines") << 3;
    }

    void limitedTextWrapped()
    {
        QFETCH(int, maxLines);
        const QFont font;
        const QFontMetrics metrics(font);
        const QString names = QStringLiteral("Mac mini, iPad, iPhone, Studio Display, Living Room, "
                                             "Kitchen, Office, Garage, Attic, Cellar");
        const int width = metrics.horizontalAdvance(QStringLiteral("Studio Display, Living"));
        const QString shown = PlainLabel::limitedText(names, font, width, maxLines);
        const QStringList shownLines = shown.split(u'\n');
        QCOMPARE(shownLines.size(), maxLines);
        QVERIFY(shown.endsWith(ellipsis));
        for (const QString &line : shownLines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        QString kept = shownLines.join(u' ');
        kept.chop(ellipsis.size());
        QVERIFY2(names.startsWith(kept), qPrintable(kept));
    }

    // A label with a limit keeps its whole text and shows only whole lines at its width.
    void labelShowsWholeLines()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new PlainLabel(lines(10), TextStyle::caption, StatusTone::secondary);
        label->setWrapping(3);
        layout->addWidget(label);
        layout->addStretch(1);
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->text(), lines(10));
        QTRY_COMPARE(label->shownText(), lines(3) + ellipsis);
        QVERIFY(label->height() < 4 * label->fontMetrics().lineSpacing());

        label->setText(QStringLiteral("exit 1"));
        QCOMPARE(label->shownText(), QStringLiteral("exit 1"));
    }

    // Selected and copied, a label cut to its lines gives the text it holds: no breaks where it
    // wrapped, no "…" where it was cut.
    void labelCopiesTheWholeText()
    {
        const QString detail =
            QStringLiteral("rsync: connection unexpectedly closed (0 bytes received so far) "
                           "[Receiver] ")
                .repeated(6) +
            QStringLiteral("W").repeated(80);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new PlainLabel(detail, TextStyle::caption, StatusTone::secondary);
        label->setWrapping(3);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        window.setFixedWidth(240);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(label->shownText().endsWith(ellipsis));
        QVERIFY(label->shownText().contains(u'\n'));

        label->setFocus(Qt::MouseFocusReason);
        label->setSelection(0, int(label->shownText().size()));
        QTest::keySequence(label, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), detail);

        // The start of the second shown line, as far as the end of the third.
        const qsizetype second = label->shownText().indexOf(u'\n') + 1;
        const QString rest = label->shownText().mid(second);
        label->setSelection(int(second), int(rest.size() - ellipsis.size()));
        QTest::keySequence(label, QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(detail.contains(copied) && !copied.contains(u'\n'), qPrintable(copied));
    }

    // A selectable label's menu answers through its items with no event loop of its own: the
    // label's window may go while the menu is open (a page made again), and the menu, a child
    // of the label, went with it under a loop still running on the stack.
    void aLabelsMenuGoesWithTheLabel()
    {
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        QPointer<PlainLabel> label =
            new PlainLabel(QStringLiteral("Saved in ~/.config/Quorvel"), TextStyle::body);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        label->setSelection(0, int(label->text().size()));
        QTimer watch;
        const auto openMenu = [&label, &watch](const std::function<void(QMenu *)> &once) {
            watch.disconnect();
            connect(&watch, &QTimer::timeout, &watch, [&watch, once] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    watch.stop();
                    once(menu);
                }
            });
            watch.start(1);
            const QPoint where(2, label->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, where, label->mapToGlobal(where));
            QApplication::sendEvent(label, &event);
        };

        QGuiApplication::clipboard()->clear();
        openMenu([](QMenu *menu) {
            menu->actions().constFirst()->trigger();
            menu->close();
        });
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), label->text());
        QTRY_VERIFY(!QApplication::activePopupWidget());

        openMenu([&window](QMenu *) { window.reset(); });
        QTRY_VERIFY(!window);
        QVERIFY(!label);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Shortened in the middle while it has no focus; whole, for selecting and copying, while it
    // has.
    void fieldCopiesTheWholeText()
    {
        const QString path = QStringLiteral("/home/someone/.local/share/Quorvel/a folder with a "
                                            "long name/another long folder name/deck.json");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field =
            new ElidedField(path, TextStyle::body, StatusTone::secondary, Qt::ElideMiddle);
        auto *other = new ElidedField(QStringLiteral("x"), TextStyle::body, StatusTone::none,
                                      Qt::ElideMiddle);
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QVERIFY(field->isReadOnly());
        QVERIFY(field->shownText().contains(ellipsis));
        QVERIFY(field->shownText().startsWith(QStringLiteral("/home")));
        QVERIFY(field->shownText().endsWith(QStringLiteral("deck.json")));

        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->shownText(), path);
        field->selectAll();
        QCOMPARE(field->selectedText(), path);

        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!field->hasFocus());
        QVERIFY(field->shownText().contains(ellipsis));
        QCOMPARE(field->fullText(), path);
    }

    // The multi-line field gives back what it was given, character for character, also after an
    // edit somewhere else in it. Its document stores several of these as other characters.
    void textFieldKeepsWhatItWasGiven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no-break space") << QStringLiteral("Say\u00A0Hello");
        QTest::newRow("line separator") << QStringLiteral("'ls\u2028x'");
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
        QTest::newRow("carriage return and line feed") << QStringLiteral("echo a\r\necho b\r\n");
        QTest::newRow("lone carriage return") << QStringLiteral("a\rb");
        QTest::newRow("line feeds") << QStringLiteral("\na\n\nb\n");
        QTest::newRow("every break in a row")
            << QStringLiteral("\r\n\r\u2028\u2029\n\n\r\r\n\u2029");
        QTest::newRow("frame marks") << QStringLiteral("a\uFDD0b\uFDD1c");
        QTest::newRow("NUL") << QStringLiteral("a%1b").arg(QChar(0));
        QTest::newRow("object replacement") << QStringLiteral("a\uFFFCb");
        QTest::newRow("direction override") << QStringLiteral("A\u202Eevil\u202CB");
        QTest::newRow("zero-width and byte order mark") << QStringLiteral("r\u200Bm\uFEFF");
        QTest::newRow("tab, escape, vertical tab") << QStringLiteral("\ta\u001B[0m\vb\f");
        QTest::newRow("beyond the first plane") << QStringLiteral("\U0001F600 \U000E0041");
        QTest::newRow("empty") << QString();
    }

    void textFieldKeepsWhatItWasGiven()
    {
        QFETCH(QString, text);
        PlainTextField field(text);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(field.text(), text);

        field.setText(QStringLiteral("replaced"));
        field.setText(text);
        QCOMPARE(field.text(), text);

        field.moveCursor(QTextCursor::Start);
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("x") + text);
        field.moveCursor(QTextCursor::End);
        QTest::keyClicks(&field, QStringLiteral("y"));
        QCOMPARE(field.text(), QStringLiteral("x") + text + QStringLiteral("y"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        field.moveCursor(QTextCursor::Start);
        QTest::keyClick(&field, Qt::Key_Delete);
        QCOMPARE(field.text(), text);
    }

    // Line breaks the field makes itself (Return, Shift+Return, a paste) are line feeds; those it
    // was given stay as they were, also where an edit takes one away and an undo brings it back.
    void textFieldWritesItsOwnBreaksAsLineFeeds()
    {
        PlainTextField field(QStringLiteral("a\r\nb\u2028c"));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.moveCursor(QTextCursor::Start);
        field.moveCursor(QTextCursor::Right);
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(field.text(), QStringLiteral("a\n\r\nb\u2028c"));
        field.moveCursor(QTextCursor::End);
        QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
        field.insertPlainText(QStringLiteral("d\r\ne\u2029f\u2028g\u00A0h"));
        QCOMPARE(field.text(), QStringLiteral("a\n\r\nb\u2028c\nd\ne\nf\ng\u00A0h"));

        field.setText(QStringLiteral("a\r\nb"));
        field.moveCursor(QTextCursor::End);
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("ab"));
        field.undo();
        QCOMPARE(field.text(), QStringLiteral("a\r\nb"));

        // Qt's own setter reads as Qt sets it: nothing of an earlier text is left behind.
        field.setPlainText(QStringLiteral("a\nb"));
        QCOMPARE(field.text(), QStringLiteral("a\nb"));
    }

    // What is copied out of the field is the text it holds, character for character, and
    // pasting it back over the whole text changes nothing. Qt's own copy wrote no-break spaces as
    // spaces and every break as a line feed, and its paste made every break a line feed. A lone
    // half of a surrogate pair, which the clipboard can't give other programs, goes as U+FFFD.
    void copyingOutAndPastingBackChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a command of three lines")
            << QStringLiteral("echo\u00A0hi\r\necho two\u2029three");
        QTest::newRow("line separator") << QStringLiteral("'ls\u2028x'");
        QTest::newRow("frame marks") << QStringLiteral("a\uFDD0b\uFDD1c");
        QTest::newRow("lone carriage returns") << QStringLiteral("\ra\rb\r");
        QTest::newRow("every break in a row")
            << QStringLiteral("\r\n\r\u2028\u2029\n\n\r\r\n\u2029\uFDD0\uFDD1");
        QTest::newRow("hidden spaces and marks")
            << QStringLiteral("x\u202F\u3000y\u200Bz\uFEFF\u202Eevil");
        QTest::newRow("NUL and escape") << QStringLiteral("a%1b\u001B[0m").arg(QChar(0));
        QTest::newRow("line feeds only") << QStringLiteral("\necho a\n\necho b\n");
        int n = 0;
        for (const QString &text : EveryCharacter::texts())
            QTest::addRow("drawn %d", n++) << text;
    }

    void copyingOutAndPastingBackChangesNothing()
    {
        QFETCH(QString, text);
        PlainTextField field(text);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keySequence(&field, QKeySequence::Copy);
        const QString carried = ClipboardText::carried(text);
        QCOMPARE(QGuiApplication::clipboard()->text(), carried);

        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keySequence(&field, QKeySequence::Paste);
        QCOMPARE(field.text(), carried);
        // Pasted into another field, it is the same text there.
        PlainTextField other;
        other.setFocus();
        QTest::keySequence(&other, QKeySequence::Paste);
        QCOMPARE(other.text(), carried);
    }

    // A part of the text copies with the breaks it holds, wherever it starts.
    void aSelectionCopiesItsOwnBreaks_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("copied");
        // In the field's own places: each of "\r\n", "\u2029" and "\uFDD0" is one.
        QTest::newRow("the second line with its break") << 4 << 8 << "two\u2029";
        QTest::newRow("from the first break to the end")
            << 3 << 19 << "\r\ntwo\u2029three\u2028four\uFDD0";
        QTest::newRow("one break") << 18 << 19 << "\uFDD0";
        QTest::newRow("no break") << 8 << 13 << "three";
    }

    void aSelectionCopiesItsOwnBreaks()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        PlainTextField field(QStringLiteral("one\r\ntwo\u2029three\u2028four\uFDD0"));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        QTextCursor selection = field.textCursor();
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        field.setTextCursor(selection);
        QTest::keySequence(&field, QKeySequence::Copy);
        QTEST(QGuiApplication::clipboard()->text(), "copied");
    }

    // A paste puts in the clipboard's text as it is: its own breaks (also where the text that
    // reads the same had others) and no Markdown read from a source that offers it first.
    void aPasteGivesTheTextAsCopied_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("into an empty field")
            << QString() << false << QStringLiteral("a\r\nb\rc\u2029d") << "a\r\nb\rc\u2029d";
        QTest::newRow("over the same text with other breaks") << "a\r\nb" << false << "a\nb"
                                                              << "a\nb";
        QTest::newRow("over the same text with its own breaks") << "a\r\nb" << false << "a\r\nb"
                                                                << "a\r\nb";
        QTest::newRow("Markdown offered first")
            << QString() << true << "**bold** and `code`\n- item"
            << "**bold** and `code`\n- item";
    }

    void aPasteGivesTheTextAsCopied()
    {
        QFETCH(QString, held);
        QFETCH(bool, markdown);
        QFETCH(QString, pasted);
        PlainTextField field(held);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        auto *copied = new QMimeData;
        if (markdown)
            copied->setData(QStringLiteral("text/markdown"), pasted.toUtf8());
        copied->setText(pasted);
        QGuiApplication::clipboard()->setMimeData(copied);
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keySequence(&field, QKeySequence::Paste);
        QTEST(field.text(), "expected");
        // An undo brings back what the field held.
        field.undo();
        QCOMPARE(field.text(), held);
    }

    // The field's byte count is the size Qt's encoder gives, for every kind of character and
    // for surrogate halves standing alone anywhere.
    void countsTheBytesQtWrites_data()
    {
        QTest::addColumn<QString>("text");
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        const QString a = QStringLiteral("a");
        QTest::newRow("empty") << QString();
        QTest::newRow("a pair") << QString(high) + low;
        QTest::newRow("high alone at the end") << a + high;
        QTest::newRow("high alone at the start") << QString(high) + a;
        QTest::newRow("low alone in the middle") << a + low + a;
        QTest::newRow("two highs, then a low") << QString(high) + high + low;
        QTest::newRow("a low, then a pair") << QString(low) + high + low;
        int n = 0;
        for (const QString &text : EveryCharacter::texts())
            QTest::addRow("drawn %d", n++) << text;
    }

    void countsTheBytesQtWrites()
    {
        QFETCH(QString, text);
        QCOMPARE(PlainTextField::utf8Size(text), text.toUtf8().size());
    }

    // A paste that would take the field past what one message to the host carries is turned
    // away at once, saying so where it was pasted, and what the field held stays; one that fits,
    // counted in the bytes it is sent as, goes in whole.
    void pastePastTheLimitIsTurnedAway_data()
    {
        const qsizetype typed = QStringLiteral("echo hi").size();
        const qsizetype room = PlainTextField::maximumBytes - typed;
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("says");
        QTest::newRow("just fits") << pasteOf(room, u'x') << false << true << QString();
        QTest::newRow("a byte too many with what is there")
            << pasteOf(room + 1, u'x') << false << false
            << "with what is already here, this field would hold more than 1.00\u00A0MiB.";
        QTest::newRow("ten times the limit")
            << pasteOf(10 * PlainTextField::maximumBytes, u'x') << false << false
            << "10.00\u00A0MiB is too long for this field, which holds at most 1.00\u00A0MiB.";
        QTest::newRow("two bytes a character")
            << pasteOf(room * 2 / 3, u'\u00E9') << false << false << "1.32\u00A0MiB is too long";
        QTest::newRow("a byte past the limit on its own")
            << pasteOf(PlainTextField::maximumBytes + 1, u'x') << false << false
            << "1,048,577\u00A0bytes is too long for this field, which holds at most "
               "1,048,576\u00A0bytes.";
        QTest::newRow("replacing what was selected")
            << pasteOf(PlainTextField::maximumBytes, u'x') << true << true << QString();
        QTest::newRow("replacing lines with a byte too many")
            << pasteOf(PlainTextField::maximumBytes + 1, u'x') << true << false
            << "1,048,577\u00A0bytes is too long";
    }

    void pastePastTheLimitIsTurnedAway()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, replacing);
        QFETCH(bool, taken);
        // Qt hands a selection's line breaks over as U+2029, three bytes where the field writes
        // one: the breaks must not make room that is not there.
        const QString typed =
            replacing ? QStringLiteral("echo hi\necho\nhi") : QStringLiteral("echo hi");
        PlainTextField field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        field.setText(typed);
        field.moveCursor(QTextCursor::End);
        if (replacing)
            field.selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        FieldNote::dismiss();
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text().size(),
                 taken ? (replacing ? 0 : typed.size()) + pasted.size() : typed.size());
        if (!taken) {
            QCOMPARE(field.text(), typed);
            QFETCH(QString, says);
            QVERIFY2(FieldNote::shownText().contains(says), qPrintable(FieldNote::shownText()));
            field.moveCursor(QTextCursor::End);
            QTest::keyClicks(&field, QStringLiteral("!"));
            QCOMPARE(field.text(), typed + u'!');
        }
    }

    void aLongRunIsWrappedAnywhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("anywhere");
        const qsizetype longest = PlainTextField::longestWrappedRun;
        const QString words = QStringLiteral("echo a long script of words ").repeated(2000);
        const QString blob = QString(longest + 1, u'x');
        const QString joined =
            QString(longest, u'x') + QChar(0x00A0) + QStringLiteral("x") + QStringLiteral(" end");
        for (const char *how : {"pasted", "set"}) {
            QTest::addRow("%s: a blob", how) << how << QStringLiteral("echo ") + blob << true;
            QTest::addRow("%s: as long as may be", how)
                << how << QString(longest, u'x') + QStringLiteral(" x") << false;
            QTest::addRow("%s: words, 50 kB", how) << how << words << false;
            QTest::addRow("%s: held by a no-break space", how) << how << joined << true;
        }
    }

    // A run of characters with nowhere to break it, longer than a line can be, is wrapped
    // anywhere: Qt took a minute to lay out a pasted run of a million characters at word
    // boundaries, and a minute more at each resize. Other text wraps at word boundaries, and
    // does again once the run is gone.
    void aLongRunIsWrappedAnywhere()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, anywhere);
        PlainTextField field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        if (how == QLatin1String("pasted")) {
            QGuiApplication::clipboard()->setText(text);
            field.setFocus();
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        } else {
            field.setText(text);
        }
        QCOMPARE(field.text(), text);
        QCOMPARE(field.wordWrapMode(),
                 anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        field.selectAll();
        QTest::keyClicks(&field, QStringLiteral("echo hi"));
        QCOMPARE(field.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Tab and Shift+Tab leave the multi-line field for its neighbours as they leave any other
    // field; the Tab key never types a tab into it, with Ctrl held either (wherever the focus
    // goes then). A tab that was there stays.
    void tabLeavesTheTextField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("reached");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "after";
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "before";
        QTest::newRow("shift+tab as a tab")
            << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "before";
        QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << QString();
        QTest::newRow("ctrl+shift+tab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << QString();
    }

    void tabLeavesTheTextField()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, reached);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        const QString text = QStringLiteral("\tsay hi");
        auto *field = new PlainTextField(text, &window);
        field->setObjectName(QStringLiteral("field"));
        auto *after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        field->moveCursor(QTextCursor::Start);
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(field->text(), text);
        if (reached.isEmpty())
            return;
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    }

    void aFieldGrowsLineByLine_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        for (const int points : {9, 14}) {
            const QString size = QStringLiteral(" at %1 pt").arg(points);
            QTest::newRow(qPrintable(QStringLiteral("empty") + size)) << points << QString() << 1;
            QTest::newRow(qPrintable(QStringLiteral("two lines") + size))
                << points << lines(2) << 2;
            QTest::newRow(qPrintable(QStringLiteral("four lines") + size))
                << points << lines(4) << 4;
            QTest::newRow(qPrintable(QStringLiteral("five lines") + size))
                << points << lines(5) << 5;
            QTest::newRow(qPrintable(QStringLiteral("one line that wraps") + size))
                << points << QStringLiteral("echo ").repeated(12) << 0;
        }
    }

    // The command field (Try It) was as tall as four of its font's lines and cut the fourth, with
    // a scroll bar beside it. It grows with its text from one line to four, each line whole, and
    // scrolls only past four.
    void aFieldGrowsLineByLine()
    {
        QFETCH(int, points);
        QFETCH(QString, text);
        QFETCH(int, expected);
        constexpr int most = 4;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new PlainTextField(&window);
        QFont font = field->font();
        font.setPointSize(points);
        field->setFont(font);
        FieldLines::keep(field, 1, most);
        layout->addWidget(field);
        layout->addStretch(1);
        window.resize(240, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setText(text);
        if (expected == 0) {
            // Wrapped at the field's width: more than one line, fewer than `most`.
            QTRY_VERIFY(FieldLines::linesOf(field) > 1);
            expected = FieldLines::linesOf(field);
            QVERIFY(expected <= most);
        }
        QTRY_COMPARE(field->height(), FieldLines::heightFor(field, std::min(expected, most)));
        QTRY_COMPARE(field->verticalScrollBar()->isVisible(), expected > most);
        if (expected > most)
            return;
        // Every line shows whole: the first starts and the last ends within what the field
        // shows.
        QTextCursor cursor(field->document());
        QVERIFY(field->cursorRect(cursor).top() >= 0);
        cursor.movePosition(QTextCursor::End);
        const QRect last = field->cursorRect(cursor);
        QVERIFY2(last.bottom() < field->viewport()->height(),
                 qPrintable(QStringLiteral("the last line ends at %1, the field shows %2")
                                .arg(last.bottom())
                                .arg(field->viewport()->height())));
    }
};

QUORVEL_WIDGET_TEST_MAIN(PlainTextWidgetsTest)
#include "PlainTextWidgetsTest.moc"
