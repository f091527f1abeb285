// Pasting into every multi-line field of the editor on a real X server (scripts/sandbox-x11.sh):
// the offscreen platform's clipboard never hands out the empty source that X11 does.

#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/MetricSourcePopover.h"
#include "QuorvelWidgets/PlainTextField.h"

#include "HeldValue.h"
#include "OtherProgramClipboard.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace Quorvel;
using namespace ::EditorTest;

namespace {

enum class TextPlace { actionCommand, addActionCommand, readoutSource, jsonEditor };
enum class TextGesture { ctrlV, middleClick };

const QString typed = QStringLiteral("echo hi");

// Every multi-line field of the editor, named for the tests' rows.
const QList<std::pair<TextPlace, const char *>> places{
    {TextPlace::actionCommand, "action's command"},
    {TextPlace::addActionCommand, "add-action sheet's command"},
    {TextPlace::readoutSource, "readout's command"},
    {TextPlace::jsonEditor, "JSON editor"}};

// One of the editor's views, shown, with the multi-line field that it holds, and the command it
// edits to begin with (the JSON editor: a document holding it).
struct TextShown {
    Held<Action> action;
    Held<StatusCheck> check;
    std::unique_ptr<QWidget> view;
    QPlainTextEdit *field = nullptr;
    AddActionSheet *sheet = nullptr;
    JSONEditor *json = nullptr;

    TextShown(TextPlace place, DeckEditorClient &client, const QString &command = QString())
        : action{::EditorTest::action(Action::Kind::shell, command)},
          check{::EditorTest::check(StatusCheck::Kind::shellOutput, command)}
    {
        switch (place) {
        case TextPlace::actionCommand: {
            auto *popover = new ActionPopover("Pressing it…", action.binding(), client);
            view.reset(popover);
            field = popover->editor()->findChild<QPlainTextEdit *>("code");
            break;
        }
        case TextPlace::addActionCommand: {
            sheet =
                new AddActionSheet(client, {}, std::nullopt, AddActionFlow::Intent::command, {});
            view.reset(sheet);
            field = sheet->stepView()->findChild<QPlainTextEdit *>("command");
            // As typed: the step's field is made before the command is known.
            static_cast<PlainTextField *>(field)->setText(command);
            break;
        }
        case TextPlace::readoutSource: {
            auto *popover = new MetricSourcePopover(check.binding(), client);
            view.reset(popover);
            field = popover->findChild<QPlainTextEdit *>("command");
            break;
        }
        case TextPlace::jsonEditor: {
            json = new JSONEditor("Edit the Deck as JSON");
            view.reset(json);
            if (!command.isEmpty())
                json->setText(QStringLiteral("{\n    \"target\": \"%1\"\n}\n").arg(command));
            field = json->findChild<QPlainTextEdit *>();
            break;
        }
        }
        view->show();
    }

    // What the view holds now: the command it writes, or the JSON editor's text.
    QString held() const
    {
        if (json)
            return json->text();
        if (sheet)
            return sheet->flow().details().command();
        return field->objectName() == QLatin1String("code") ? action.value.target
                                                            : check.value.target;
    }
};

} // namespace

Q_DECLARE_METATYPE(TextPlace)
Q_DECLARE_METATYPE(TextGesture)

class TextFieldPasteTest : public QObject {
    Q_OBJECT

private:
    ScriptedEditorClient m_client;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), "xcb");
        m_client.connectTo("Studio", Deck{"Deck", {}});
        m_client.setCatalog(studioCatalog());
    }

    void pasteKeepsTheTextAndTheProgram_data()
    {
        QTest::addColumn<TextPlace>("place");
        QTest::addColumn<TextGesture>("gesture");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("expected");
        for (const auto &[place, name] : places) {
            // Nothing copied since the X server started, or the copying program has quit.
            QTest::addRow("%s, Ctrl+V, empty clipboard", name)
                << place << TextGesture::ctrlV << QString() << typed;
            QTest::addRow("%s, middle click, empty selection", name)
                << place << TextGesture::middleClick << QString() << typed;
            QTest::addRow("%s, Ctrl+V, copied text", name)
                << place << TextGesture::ctrlV << "; date" << typed + "; date";
            QTest::addRow("%s, middle click, selected text", name)
                << place << TextGesture::middleClick << "; date" << typed + "; date";
        }
    }

    void pasteKeepsTheTextAndTheProgram()
    {
        QFETCH(TextPlace, place);
        QFETCH(TextGesture, gesture);
        QFETCH(QString, copied);
        const QClipboard::Mode mode =
            gesture == TextGesture::ctrlV ? QClipboard::Clipboard : QClipboard::Selection;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (copied.isEmpty()) {
            clipboard->clear(mode);
            // X11 hands out a source even for an empty clipboard: the case that ended the program.
            QTRY_VERIFY(clipboard->mimeData(mode) &&
                        clipboard->mimeData(mode)->formats().isEmpty());
        } else {
            clipboard->setText(copied, mode);
            QTRY_COMPARE(clipboard->text(mode), copied);
        }

        TextShown shown(place, m_client);
        QVERIFY(shown.field);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.field->setFocus();
        QTest::keyClicks(shown.field, typed);
        QCOMPARE(shown.field->toPlainText(), typed);
        if (gesture == TextGesture::ctrlV) {
            QTest::keyClick(shown.field, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Below the one line of text: the cursor goes to its end.
            QWidget *viewport = shown.field->viewport();
            QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier,
                              QPoint(viewport->width() - 2, viewport->height() - 2));
        }
        QTEST(shown.field->toPlainText(), "expected");
    }

    void copiedOutAndPastedBackByAnotherProgram_data()
    {
        QTest::addColumn<TextPlace>("place");
        QTest::addColumn<QString>("command");
        for (const auto &[place, name] : places) {
            QTest::addRow("%s, three lines", name)
                << place << QStringLiteral("echo\u00A0hi\r\necho two\u2029three");
            QTest::addRow("%s, separators and frame marks", name)
                << place << QStringLiteral("a\u2028b\uFDD0c\uFDD1d\r\n");
        }
    }

    // Copied out of each multi-line field with the keys and read by another program, the text is
    // the one the field holds, from the clipboard and from the selection; the same bytes copied
    // by that program and pasted over the whole text leave the view holding what it held.
    void copiedOutAndPastedBackByAnotherProgram()
    {
        QFETCH(TextPlace, place);
        QFETCH(QString, command);
        TextShown shown(place, m_client, command);
        QVERIFY(shown.field);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        const QString held = shown.held();
        const QString text = static_cast<PlainTextField *>(shown.field)->text();
        shown.field->setFocus();
        QTest::keySequence(shown.field, QKeySequence::SelectAll);
        QTest::keySequence(shown.field, QKeySequence::Copy);
        QCOMPARE(readElsewhere(QStringLiteral("clipboard")), text.toUtf8());
        QCOMPARE(readElsewhere(QStringLiteral("primary")), text.toUtf8());

        QVERIFY(copyElsewhere(text.toUtf8()));
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), text);
        QTest::keySequence(shown.field, QKeySequence::SelectAll);
        QTest::keySequence(shown.field, QKeySequence::Paste);
        QCOMPARE(static_cast<PlainTextField *>(shown.field)->text(), text);
        QCOMPARE(shown.held(), held);
        if (!shown.json)
            QCOMPARE(held, command);
    }
};

QUORVEL_WIDGET_TEST_MAIN(TextFieldPasteTest)
#include "TextFieldPasteTest.moc"
