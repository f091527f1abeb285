// Pasting and dropping several lines into every one-line field of the editor on a real X server
// (scripts/sandbox-x11.sh), where Ctrl+V, Shift+Insert, the context menu, a middle click and a
// drop each reach the field by their own path.

#include "../QuorvelClientUI/EditorFixture.h"
#include "../QuorvelClientUI/EditorTestSupport.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/ScriptedEditorClient.h"
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AdvancedSection.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckTitleButton.h"
#include "QuorvelEditorViews/FixedLiveStates.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/RenamePopover.h"
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainTextField.h"

#include "HeldValue.h"
#include "OtherProgramClipboard.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Quorvel;
using namespace ::EditorTest;
using Quorvel::EditorTest::threeActions;

namespace {

enum class Place {
    deckTitle,
    rename,
    addActionName,
    actionID,
    scriptPath,
    addActionScriptPath,
    checkCommand,
    search
};
enum class Gesture { ctrlV, shiftInsert, contextMenu, middleClick, drop };

// One of the editor's views, shown, with the one-line field that it holds.
struct Shown {
    ScriptedEditorClient &client;
    FixedLiveStates live{true};
    std::unique_ptr<DeckEditorModel> model;
    Held<Action> action{::EditorTest::action(Action::Kind::script, QString())};
    Held<StatusCheck> check{::EditorTest::check(StatusCheck::Kind::shellExitCode, QString())};
    std::unique_ptr<QWidget> view;
    QLineEdit *field = nullptr;

    Shown(Place place, ScriptedEditorClient &scripted) : client(scripted)
    {
        switch (place) {
        case Place::deckTitle: {
            model = std::make_unique<DeckEditorModel>(client);
            auto *editor = new DeckEditorView(*model, live);
            view.reset(editor);
            editor->show();
            QTest::mouseClick(editor->titleButton(), Qt::LeftButton);
            field = editor->titleField();
            break;
        }
        case Place::rename: {
            auto *popover = new RenamePopover(QStringLiteral("Say Hello"), QString());
            view.reset(popover);
            field = popover->nameField();
            break;
        }
        case Place::addActionName: {
            auto *sheet =
                new AddActionSheet(client, {}, std::nullopt, AddActionFlow::Intent::command, {});
            view.reset(sheet);
            sheet->flow().details().setCommand(QStringLiteral("echo hi"));
            sheet->flow().continueToReview();
            field = sheet->stepView()->findChild<QLineEdit *>(QStringLiteral("name"));
            break;
        }
        case Place::addActionScriptPath: {
            auto *sheet =
                new AddActionSheet(client, {}, std::nullopt, AddActionFlow::Intent::command, {});
            view.reset(sheet);
            sheet->flow().details().setCommandKind(Action::Kind::script);
            field = sheet->stepView()->findChild<QLineEdit *>(QStringLiteral("command"));
            break;
        }
        case Place::actionID: {
            auto *section = new AdvancedSection;
            view.reset(section);
            field = section->idField();
            break;
        }
        case Place::scriptPath: {
            auto *popover = new ActionPopover("Pressing it…", action.binding(), client);
            view.reset(popover);
            field = popover->editor()->findChild<QLineEdit *>(QStringLiteral("code"));
            break;
        }
        case Place::checkCommand: {
            auto *popover = new StatusPopover(check.binding(), client);
            view.reset(popover);
            field = popover->findChild<QLineEdit *>(QStringLiteral("command"));
            break;
        }
        case Place::search: {
            auto *picker = new IconPicker(QString());
            view.reset(picker);
            field = picker->searchField();
            break;
        }
        }
        view->show();
    }
};

void perform(Gesture gesture, QLineEdit *field, const QString &copied)
{
    switch (gesture) {
    case Gesture::ctrlV:
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
    case Gesture::shiftInsert:
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Gesture::contextMenu: {
        QContextMenuEvent event(QContextMenuEvent::Mouse, field->rect().center(),
                                field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &event);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *paste = nullptr;
        for (QAction *item : menu->actions())
            paste = item->text().contains(QStringLiteral("Paste")) ? item : paste;
        QVERIFY(paste);
        paste->trigger();
        menu->close();
        break;
    }
    case Gesture::middleClick:
        QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier,
                          QPoint(field->width() - 2, field->height() / 2));
        break;
    case Gesture::drop: {
        QMimeData dropped;
        dropped.setText(copied);
        // A drop reaches the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(field->width() - 2, field->height() / 2), Qt::CopyAction,
                              &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(field->width() - 2, field->height() / 2.0), Qt::CopyAction,
                         &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
        QVERIFY(event.isAccepted());
        break;
    }
    }
}

// Runs xdotool, acting as the user's pointer and keys do; true when it did.
bool xdotool(const QStringList &arguments)
{
    QProcess input;
    input.start(QStringLiteral("xdotool"), arguments);
    return input.waitForFinished() && input.exitCode() == 0;
}

// Notes when the program is handed an input event that matches, in any of its windows.
class InputWatch : public QObject {
public:
    explicit InputWatch(std::function<bool(const QEvent *)> matches) : m_matches(std::move(matches))
    {
        qApp->installEventFilter(this);
    }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen = m_seen || m_matches(event);
        return false;
    }

private:
    std::function<bool(const QEvent *)> m_matches;
    bool m_seen = false;
};

std::function<bool(const QEvent *)> keyLetGo(int key)
{
    return [key](const QEvent *event) {
        return event->type() == QEvent::KeyRelease &&
               static_cast<const QKeyEvent *>(event)->key() == key &&
               !static_cast<const QKeyEvent *>(event)->isAutoRepeat();
    };
}

std::function<bool(const QEvent *)> pointerAt(QPoint at)
{
    return [at](const QEvent *event) {
        return event->type() == QEvent::MouseMove &&
               static_cast<const QMouseEvent *>(event)->globalPosition().toPoint() == at;
    };
}

} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Gesture)

class LineFieldPasteTest : public QObject {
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

    void severalLinesComeInOnOneLine_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("expected");
        const QList<std::pair<Place, const char *>> places{
            {Place::deckTitle, "deck title"},
            {Place::rename, "action's name"},
            {Place::addActionName, "add-action sheet's name"},
            {Place::actionID, "action id"},
            {Place::scriptPath, "script path"},
            {Place::addActionScriptPath, "add-action sheet's script path"},
            {Place::checkCommand, "status check's command"},
            {Place::search, "icon search"}};
        const QList<std::pair<Gesture, const char *>> gestures{
            {Gesture::ctrlV, "Ctrl+V"},
            {Gesture::shiftInsert, "Shift+Insert"},
            {Gesture::contextMenu, "context menu"},
            {Gesture::middleClick, "middle click"},
            {Gesture::drop, "drop"}};
        for (const auto &[place, placeName] : places) {
            for (const auto &[gesture, gestureName] : gestures) {
                QTest::addRow("%s, %s, line feed", placeName, gestureName)
                    << place << gesture << "Studio\nControls"
                    << "Studio Controls";
                QTest::addRow("%s, %s, every kind of break", placeName, gestureName)
                    << place << gesture << QStringLiteral("a\r\nb\rc\vd\fe\u0085f\u2028g\u2029h")
                    << "a b c d e f g h";
                QTest::addRow("%s, %s, a line copied from a terminal", placeName, gestureName)
                    << place << gesture << "/path/to/script\n"
                    << "/path/to/script";
                QTest::addRow("%s, %s, breaks at both ends", placeName, gestureName)
                    << place << gesture << QStringLiteral("\r\n\u2029 Studio \nControls\r\n\n")
                    << " Studio  Controls";
                QTest::addRow("%s, %s, NUL", placeName, gestureName)
                    << place << gesture << QStringLiteral("a%1b\n").arg(QChar(0)) << "ab";
            }
        }
    }

    void severalLinesComeInOnOneLine()
    {
        QFETCH(Place, place);
        QFETCH(Gesture, gesture);
        QFETCH(QString, copied);
        const QClipboard::Mode mode =
            gesture == Gesture::middleClick ? QClipboard::Selection : QClipboard::Clipboard;
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(copied, mode);
        QTRY_COMPARE(clipboard->text(mode), copied);

        Shown shown(place, m_client);
        QVERIFY(shown.field);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        QVERIFY(shown.field->isVisible());
        shown.field->setFocus();
        shown.field->clear();
        perform(gesture, shown.field, copied);
        QTEST(shown.field->text(), "expected");
        if (shown.model)
            QTEST(shown.model->deckName(), "expected");
    }

    void aMiddleClickPastesWhatAnotherProgramSelected_data()
    {
        QTest::addColumn<bool>("inPopover");
        QTest::newRow("in a window") << false;
        QTest::newRow("in a popover") << true;
    }

    // Text another program selected comes in with a middle click of the mouse itself (the X
    // server's own events, not ones made in this process), in a popover's field as in a window's.
    void aMiddleClickPastesWhatAnotherProgramSelected()
    {
        QFETCH(bool, inPopover);
        // Text selected here first: the selection then passes from this program to another.
        QGuiApplication::clipboard()->setText(QStringLiteral("ours"), QClipboard::Selection);
        QWidget window;
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *content = new RenamePopover(QString(), QString());
        QPointer<Popover> popover;
        if (inPopover) {
            popover = new Popover(&window, content);
            popover->showBy(Popover::Side::below);
            QVERIFY(QTest::qWaitForWindowExposed(popover));
        } else {
            content->setParent(&window);
            content->show();
        }
        QLineEdit *field = content->nameField();
        QTRY_VERIFY(field->isVisible());
        // Taken by another program once the field shows, as the user selects elsewhere.
        QVERIFY(copyElsewhere("Studio", QStringLiteral("primary")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                     QStringLiteral("Studio"));
        const QPoint at = field->mapToGlobal(field->rect().center());
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("2")}));
        QTRY_COMPARE(field->text(), QStringLiteral("Studio"));
        if (inPopover)
            QVERIFY(popover && popover->isVisible());
    }

    void aPopoverClosesOnlyForThisProgram_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("closes");
        QTest::newRow("a press in another program's window") << "press elsewhere" << false;
        QTest::newRow("a click in this program's window") << "click the window" << true;
        QTest::newRow("Escape") << "Escape" << true;
    }

    // A press elsewhere on the screen belongs to that program: it may start a drag of a file
    // onto the popover's field, or select text to paste there, and leaves the popover open. A
    // click in this program's own window outside the popover, or Escape, closes it.
    void aPopoverClosesOnlyForThisProgram()
    {
        QFETCH(QString, gesture);
        QWidget window;
        window.setGeometry(0, 0, 900, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *anchor = new QPushButton(QStringLiteral("Name"), &window);
        anchor->show();
        auto *content = new RenamePopover(QString(), QString());
        QPointer<Popover> popover = new Popover(anchor, content);
        popover->showBy(Popover::Side::below);
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QVERIFY(popover->isVisible());
        QStringList arguments;
        const QPoint inWindow = window.mapToGlobal(QPoint(window.width() - 5, 5));
        if (gesture == "press elsewhere") {
            // Below and right of both windows: the screen's own background.
            const QRect both = window.frameGeometry().united(popover->frameGeometry());
            arguments = {"mousemove",
                         QString::number(both.right() + 40),
                         QString::number(both.bottom() + 40),
                         "mousedown",
                         "1",
                         "mouseup",
                         "1"};
        } else if (gesture == "click the window") {
            arguments = {"mousemove", QString::number(inWindow.x()), QString::number(inWindow.y()),
                         "click", "1"};
        } else {
            arguments = {"key", "Escape"};
        }
        QVERIFY(xdotool(arguments));
        QFETCH(bool, closes);
        if (closes) {
            QTRY_VERIFY(!popover);
            return;
        }
        // The other program selected text there; a middle click in the field, which the server
        // delivers after the press, pastes it.
        QVERIFY(copyElsewhere("Studio", QStringLiteral("primary")));
        const QPoint field =
            content->nameField()->mapToGlobal(content->nameField()->rect().center());
        QVERIFY(xdotool(
            {"mousemove", QString::number(field.x()), QString::number(field.y()), "click", "2"}));
        QTRY_VERIFY(!popover || content->nameField()->text() == QStringLiteral("Studio"));
        QVERIFY(popover);
        QCOMPARE(content->nameField()->text(), QStringLiteral("Studio"));
        popover->close();
    }

    void keysTypedInAnotherProgramReachIt_data()
    {
        QTest::addColumn<bool>("backInPopover");
        QTest::newRow("back in the popover, then Escape") << true;
        QTest::newRow("then a click in this program's window") << false;
    }

    // Keys follow the user: once they press in another program's window and it takes the focus
    // (as the window manager gives it), what they type reaches that program, not the popover
    // still open here. A press back in the popover's field brings the keys back to it, and
    // Escape then closes it; a click in this program's window closes it at once.
    void keysTypedInAnotherProgramReachIt()
    {
        QFETCH(bool, backInPopover);
        QWidget window;
        window.setGeometry(0, 0, 600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == window.windowHandle());
        auto *content = new RenamePopover(QString(), QString());
        QPointer<Popover> popover = new Popover(&window, content);
        popover->showBy(Popover::Side::below);
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QLineEdit *field = content->nameField();
        // Another program: it reports the keys it gets, its window right of this program's.
        QProcess other;
        // Its lines come at once rather than when its output buffer fills.
        other.start(QStringLiteral("stdbuf"),
                    {"-oL", "xev", "-geometry", "200x200+900+400", "-event", "keyboard"});
        QVERIFY(other.waitForStarted());
        const auto stopOther = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });
        // Its window on the screen (named before it is mapped, and the focus can't be given to
        // a window not yet shown); the press in it, then the focus the window manager would give
        // the window pressed.
        const QStringList otherWindow{"search", "--sync", "--onlyvisible", "--name",
                                      "^Event Tester$"};
        QVERIFY(xdotool(otherWindow));
        QVERIFY(xdotool({"mousemove", "1000", "500", "mousedown", "1", "mouseup", "1"}));
        QVERIFY(xdotool(otherWindow + QStringList{"windowfocus", "--sync"}));
        QTRY_VERIFY(QGuiApplication::applicationState() != Qt::ApplicationActive);
        // A round trip to the X server (it answers where the pointer is): what this program asked
        // of it before, as it noticed the user left, is done before the keys are typed.
        QCursor::pos();
        QVERIFY(xdotool({"type", "abc"}));
        QByteArray typed;
        QTRY_VERIFY((typed += other.readAllStandardOutput()).contains("keysym 0x63, c"));
        QVERIFY(popover);
        QCOMPARE(field->text(), QString());
        if (!backInPopover) {
            QVERIFY(xdotool({"mousemove", "590", "10", "click", "1"}));
            QTRY_VERIFY(!popover);
            return;
        }
        const QPoint inField = field->mapToGlobal(field->rect().center());
        QVERIFY(xdotool({"mousemove", QString::number(inField.x()), QString::number(inField.y()),
                         "mousedown", "1"}));
        QTRY_VERIFY(QGuiApplication::mouseButtons() == Qt::LeftButton);
        QVERIFY(xdotool({"mouseup", "1", "type", "Studio"}));
        QTRY_COMPARE(field->text(), QStringLiteral("Studio"));
        QVERIFY(popover);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!popover);
    }

    // A file dropped on a script's path gives the file's path; a drop of several files or of an
    // address elsewhere is turned away, so the field keeps what it held. Other fields take the
    // text the drag offers.
    void aDroppedFileGivesItsPath_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        const QUrl script = QUrl::fromLocalFile(QStringLiteral("/home/me/bin/back up.sh"));
        const QUrl other = QUrl::fromLocalFile(QStringLiteral("/home/me/bin/other.sh"));
        const QUrl web(QStringLiteral("https://example.com/backup.sh"));
        const QList<std::pair<Place, const char *>> places{
            {Place::scriptPath, "script path"},
            {Place::addActionScriptPath, "add-action sheet's script path"}};
        for (const auto &[place, placeName] : places) {
            QTest::addRow("%s, one file", placeName)
                << place << QList<QUrl>{script} << true << "kept/home/me/bin/back up.sh";
            QTest::addRow("%s, two files", placeName)
                << place << QList<QUrl>{script, other} << false << "kept";
            QTest::addRow("%s, an address elsewhere", placeName)
                << place << QList<QUrl>{web} << false << "kept";
        }
        QTest::newRow("action's name, one file")
            << Place::rename << QList<QUrl>{script} << true << "kept" + script.toString();
    }

    void aDroppedFileGivesItsPath()
    {
        QFETCH(Place, place);
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        Shown shown(place, m_client);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.field->setText(QStringLiteral("kept"));
        // As a file manager offers files: their addresses, also as text.
        QMimeData dragged;
        dragged.setUrls(urls);
        dragged.setText(QUrl::toStringList(urls).join(u'\n'));
        // After the text, which a drop puts its text at.
        const QPoint at(shown.field->width() - 2, shown.field->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown.field, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown.field, &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown.field, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QTEST(shown.field->text(), "expected");
        if (place == Place::scriptPath && accepted)
            QTEST(shown.action.value.target, "expected");
    }

    // A file copied in a file manager and pasted on a script's path gives its path, as a drop
    // does, not its "file://" address; other fields take the text the copy offers.
    void aCopiedFileGivesItsPath_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("expected");
        const QString path = QStringLiteral("/home/me/bin/back up.sh");
        const QString address = QUrl::fromLocalFile(path).toString();
        for (const Gesture gesture : {Gesture::ctrlV, Gesture::middleClick}) {
            const char *gestureName = gesture == Gesture::ctrlV ? "Ctrl+V" : "middle click";
            QTest::addRow("script path, %s", gestureName)
                << Place::scriptPath << gesture << "kept" + path;
            QTest::addRow("add-action sheet's script path, %s", gestureName)
                << Place::addActionScriptPath << gesture << "kept" + path;
            QTest::addRow("action's name, %s", gestureName)
                << Place::rename << gesture << "kept" + address;
        }
    }

    void aCopiedFileGivesItsPath()
    {
        QFETCH(Place, place);
        QFETCH(Gesture, gesture);
        const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/home/me/bin/back up.sh"))};
        const QClipboard::Mode mode =
            gesture == Gesture::ctrlV ? QClipboard::Clipboard : QClipboard::Selection;
        // As a file manager copies a file: its address, also as text.
        auto *copied = new QMimeData;
        copied->setUrls(urls);
        copied->setText(urls.first().toString());
        QGuiApplication::clipboard()->setMimeData(copied, mode);
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData(mode)->hasUrls());
        Shown shown(place, m_client);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.field->setFocus();
        shown.field->setText(QStringLiteral("kept"));
        perform(gesture, shown.field, QString());
        QTEST(shown.field->text(), "expected");
    }

    // The title as the user sees it after a paste is the title the host is sent; a title that
    // holds a break from a hand-edited deck file is shown on one line and, typed at, sent back
    // with its break.
    void theDeckTitleIsSavedAsTheUserMeantIt_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("saved");
        QTest::newRow("typed at its end") << false << "Studio\nat night!";
        QTest::newRow("pasted over") << true << "Studio Controls";
    }

    void theDeckTitleIsSavedAsTheUserMeantIt()
    {
        QFETCH(bool, paste);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("Studio\nControls"));
        QTRY_COMPARE(clipboard->text(), QStringLiteral("Studio\nControls"));
        ScriptedEditorClient client;
        client.connectTo("Studio", threeActions(QStringLiteral("Studio\nat night")));
        client.setUpdateAnswer(QStringList());
        FixedLiveStates live(true);
        DeckEditorModel model(client);
        DeckEditorView view(model, live);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.titleButton()->shownTitle(), QStringLiteral("Studio at night"));

        QTest::mouseClick(view.titleButton(), Qt::LeftButton);
        QLineEdit *field = view.titleField();
        if (paste) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, QStringLiteral("!"));
        }
        QTest::keyClick(field, Qt::Key_Return);
        QTEST(model.deckName(), "saved");
        QVERIFY(view.saveButton()->isEnabled());
        QTest::mouseClick(view.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(client.sentDecks().size(), size_t(1));
        QTEST(client.sentDecks().back().deckName, "saved");
    }

    void aPasteTooLongSaysSoUnderTheUsersKeys_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("copied");
        QTest::newRow("command, a popover's multi-line field")
            << true << int(PlainTextField::maximumBytes) + 1;
        QTest::newRow("deck title, a one-line field") << false << 40000;
    }

    // Ctrl+V pressed and let go as the user does, by the X server's own key events, with the
    // pointer resting on the field the user clicked: the note on what was not pasted appears and
    // is still there once the keys are up and everything they brought has been handled.
    void aPasteTooLongSaysSoUnderTheUsersKeys()
    {
        QFETCH(bool, multiLine);
        QFETCH(int, copied);
        QWidget *field = nullptr;
        std::unique_ptr<QWidget> window;
        std::unique_ptr<Shown> shown;
        QPointer<Popover> popover;
        Held<Action> action{::EditorTest::action(Action::Kind::shell, QStringLiteral("echo hi"))};
        if (multiLine) {
            window = std::make_unique<QWidget>();
            window->setGeometry(0, 0, 900, 300);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            auto *content = new ActionPopover("Pressing it…", action.binding(), m_client);
            popover = new Popover(window.get(), content);
            popover->showBy(Popover::Side::below);
            QVERIFY(QTest::qWaitForWindowExposed(popover));
            field = content->editor()->findChild<PlainTextField *>();
        } else {
            shown = std::make_unique<Shown>(Place::deckTitle, m_client);
            QVERIFY(QTest::qWaitForWindowExposed(shown->view.get()));
            field = shown->field;
        }
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        const auto text = [&] {
            if (auto *plain = qobject_cast<PlainTextField *>(field))
                return plain->text();
            return qobject_cast<QLineEdit *>(field)->text();
        };
        const QString before = text();
        QVERIFY(copyElsewhere(QByteArray(copied, 'x')));
        QTRY_COMPARE(QGuiApplication::clipboard()->text().size(), copied);
        // At the end of the first line, where the keys then type.
        const QPoint at = field->mapToGlobal(QPoint(field->width() - 20, 10));
        QVERIFY(
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        QTRY_VERIFY(field->hasFocus());
        if (auto *plain = qobject_cast<PlainTextField *>(field))
            QTRY_COMPARE(plain->textCursor().position(), before.size());
        // The pointer left resting where the note comes up, under the place being typed at.
        const QPoint noteAt = [&] {
            if (auto *plain = qobject_cast<PlainTextField *>(field))
                return plain->viewport()->mapToGlobal(plain->cursorRect().bottomLeft());
            return field->mapToGlobal(QPoint(0, field->height()));
        }() + QPoint(12, 20);
        QVERIFY(xdotool({"mousemove", QString::number(noteAt.x()), QString::number(noteAt.y())}));

        // Ctrl is let go last, so once it is seen every key event of the press has come in.
        InputWatch released(keyLetGo(Qt::Key_Control));
        QVERIFY(xdotool({"key", "ctrl+v"}));
        QTRY_VERIFY(released.seen());
        QTRY_VERIFY(!FieldNote::shownText().isEmpty());
        // What the note's coming up under the pointer brings (the X server's enter and motion
        // events; a tip of Qt's own went on them) is handled before a pointer move asked for
        // after it: the server sends its events in order. The pointer stays on the note.
        const QPoint nudged = noteAt + QPoint(1, 0);
        InputWatch moved(pointerAt(nudged));
        QVERIFY(xdotool({"mousemove", QString::number(nudged.x()), QString::number(nudged.y())}));
        QTRY_VERIFY(moved.seen());
        QCoreApplication::sendPostedEvents();
        if (multiLine) {
            QVERIFY2(FieldNote::shownText().contains(QStringLiteral("too long")),
                     qPrintable(FieldNote::shownText()));
            QCOMPARE(text(), before);
        } else {
            const int fits = qobject_cast<QLineEdit *>(field)->maxLength();
            QCOMPARE(FieldNote::shownText(), LineField::cutText(fits));
            QCOMPARE(text().size(), fits);
        }
        if (popover)
            popover->close();
    }

    void anUndoTakesAwayOnlyThePaste_data()
    {
        QTest::addColumn<bool>("qtsOwn");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("replacing");
        QTest::newRow("Qt's own field, Ctrl+V") << true << Gesture::ctrlV << false;
        const QList<std::pair<Gesture, const char *>> gestures{
            {Gesture::ctrlV, "Ctrl+V"},
            {Gesture::shiftInsert, "Shift+Insert"},
            {Gesture::contextMenu, "context menu"},
            {Gesture::middleClick, "middle click"}};
        for (const auto &[gesture, name] : gestures) {
            QTest::addRow("%s after typing", name) << false << gesture << false;
            // A middle click places the cursor where it is pressed, taking a selection away.
            if (gesture != Gesture::middleClick)
                QTest::addRow("%s over a selection", name) << false << gesture << true;
        }
    }

    // A paste is an undo step of its own, as in Qt's own field: Ctrl+Z after typing "KEEP" and
    // pasting takes only the paste away, a second one the typing; typing after the paste is a
    // step of its own again, and redo brings each back.
    void anUndoTakesAwayOnlyThePaste()
    {
        QFETCH(bool, qtsOwn);
        QFETCH(Gesture, gesture);
        QFETCH(bool, replacing);
        const QClipboard::Mode mode =
            gesture == Gesture::middleClick ? QClipboard::Selection : QClipboard::Clipboard;
        QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"), mode);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(mode), QStringLiteral("PASTED"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        const QString name = QStringLiteral("Safe & Sound");
        QLineEdit *field = qtsOwn ? new QLineEdit(name) : new LineField(name);
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("KEEP"));
        // The selection, "KEEP", is made from the keyboard, so that the paste replaces it.
        if (replacing) {
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        }
        perform(gesture, field, QStringLiteral("PASTED"));
        const QString pasted = name + (replacing ? QString() : QStringLiteral("KEEP")) + "PASTED";
        QCOMPARE(field->text(), pasted);
        QTest::keyClicks(field, QStringLiteral("MORE"));
        QTest::keySequence(field, QKeySequence::Undo);
        QCOMPARE(field->text(), pasted);
        QTest::keySequence(field, QKeySequence::Undo);
        QCOMPARE(field->text(), name + QStringLiteral("KEEP"));
        QTest::keySequence(field, QKeySequence::Undo);
        QCOMPARE(field->text(), name);
        QTest::keySequence(field, QKeySequence::Redo);
        QCOMPARE(field->text(), name + QStringLiteral("KEEP"));
        QTest::keySequence(field, QKeySequence::Redo);
        QCOMPARE(field->text(), pasted);
    }

    // A paste of megabytes neither hangs the field nor keeps a break: it stops at the field's
    // length, all on one line, and a note under the field says that the rest was left out.
    void aHugePasteComesInOnOneLine()
    {
        const QString line = QStringLiteral("Studio Controls\n");
        constexpr qsizetype fiveMegabytes = 5 * 1024 * 1024;
        const QString huge = line.repeated(fiveMegabytes / line.size());
        QGuiApplication::clipboard()->setText(huge);
        QTRY_COMPARE(QGuiApplication::clipboard()->text().size(), huge.size());
        Shown shown(Place::deckTitle, m_client);
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.get()));
        shown.field->setFocus();
        shown.field->clear();
        QTest::keyClick(shown.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown.field->text().size(), shown.field->maxLength());
        QVERIFY(!shown.field->text().contains(u'\n'));
        QVERIFY(shown.field->text().startsWith(QStringLiteral("Studio Controls Studio Controls ")));
        QCOMPARE(shown.model->deckName(), shown.field->text());
        QCOMPARE(FieldNote::shownText(), LineField::cutText(shown.field->maxLength()));
    }
};

QUORVEL_WIDGET_TEST_MAIN(LineFieldPasteTest)
#include "LineFieldPasteTest.moc"
