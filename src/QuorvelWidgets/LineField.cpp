#include "QuorvelWidgets/LineField.h"

#include "QuorvelWidgets/ClipboardText.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/ShownText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace Quorvel {

LineField::LineField(QWidget *parent) : QLineEdit(parent) {}

LineField::LineField(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

void LineField::pasteOnOneLine(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // A file copied in a file manager comes as its address: a path field takes its path, as
    // from a drop.
    if (const std::optional<QString> path = filePath(clipboard->mimeData(mode))) {
        insertAsOneStep(*path);
        return;
    }
    const QString text = clipboard->text(mode);
    if (text.isEmpty() && !hasSelectedText())
        return;
    const QString pasted = pastedText(text);
    const qsizetype room = maxLength() - (this->text().size() - selectedText().size());
    insertAsOneStep(pasted);
    if (pasted.size() > room)
        tellCut();
}

void LineField::insertAsOneStep(const QString &text)
{
    endUndoStep();
    insert(text);
    endUndoStep();
}

void LineField::endUndoStep()
{
    // Taking a selection away ends the step by itself; an empty field has nothing to keep apart.
    if (hasSelectedText() || text().isEmpty())
        return;
    const int at = cursorPosition();
    setCursorPosition(at > 0 ? at - 1 : at + 1);
    setCursorPosition(at);
}

QString LineField::cutText(int maxLength)
{
    return tr("Only the first %L1 characters fit in this field; the rest of the paste was left "
              "out.")
        .arg(maxLength);
}

void LineField::tellCut()
{
    FieldNote::show(this, mapToGlobal(QPoint(0, height() + 2)), cutText(maxLength()));
}

QString LineField::pastedText(const QString &text)
{
    QString kept = text;
    kept.remove(QChar(0));
    qsizetype start = 0;
    while (start < kept.size() && ShownText::isLineBreak(kept.at(start).unicode()))
        ++start;
    qsizetype end = kept.size();
    while (end > start && ShownText::isLineBreak(kept.at(end - 1).unicode()))
        --end;
    return ShownText::oneLine(kept.sliced(start, end - start));
}

void LineField::copySelection()
{
    if (hasSelectedText() && echoMode() == Normal)
        ClipboardText::copy(selectedText());
}

void LineField::cutSelection()
{
    if (!hasSelectedText() || echoMode() != Normal || isReadOnly())
        return;
    copySelection();
    del();
}

void LineField::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Paste && !isReadOnly()) {
        pasteOnOneLine();
        event->accept();
        return;
    }
    if (event == QKeySequence::Copy && hasSelectedText()) {
        copySelection();
        event->accept();
        return;
    }
    if (event == QKeySequence::Cut && hasSelectedText() && !isReadOnly()) {
        cutSelection();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineField::mouseReleaseEvent(QMouseEvent *event)
{
    // X11's middle click pastes the selection; the line edit would take it as it is.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        // The press has already placed the cursor where the click was.
        pasteOnOneLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste, copy and cut items are found by their connections, as their texts are
    // translated and Qt gives them no names. Qt makes those connections by the slots' names.
    for (QAction *item : menu->actions()) {
        if (disconnect(item, SIGNAL(triggered()), this, SLOT(paste())))
            connect(item, &QAction::triggered, this, [this] { pasteOnOneLine(); });
        else if (disconnect(item, SIGNAL(triggered()), this, SLOT(copy())))
            connect(item, &QAction::triggered, this, &LineField::copySelection);
        else if (disconnect(item, SIGNAL(triggered()), this, SLOT(cut())))
            connect(item, &QAction::triggered, this, &LineField::cutSelection);
    }
    menu->popup(event->globalPos());
}

std::optional<QString> LineField::filePath(const QMimeData *offered) const
{
    if (!m_takesFilePath || !offered || !offered->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = offered->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

std::optional<QString> LineField::droppedText(const QMimeData *dropped) const
{
    if (!dropped)
        return std::nullopt;
    if (m_takesFilePath && dropped->hasUrls())
        return filePath(dropped);
    // As a line edit takes a drag: when it offers plain text (a file's address alone is not).
    if (!dropped->hasFormat(QStringLiteral("text/plain")))
        return std::nullopt;
    return pastedText(dropped->text());
}

namespace {

// The line edit takes a drag that offers text; a file manager's may offer only its address. The
// drag is told to the line edit again offering the text this field takes from it, or refused.
template<typename Event, typename Handle>
void retell(Event *event, const std::optional<QString> &text, Handle handle)
{
    if (!text) {
        event->ignore();
        return;
    }
    QMimeData offered;
    offered.setText(*text);
    Event retold(event->position().toPoint(), event->possibleActions(), &offered, event->buttons(),
                 event->modifiers());
    retold.setDropAction(event->dropAction());
    handle(&retold);
    event->setDropAction(retold.dropAction());
    event->setAccepted(retold.isAccepted());
}

} // namespace

void LineField::dragEnterEvent(QDragEnterEvent *event)
{
    retell(event, droppedText(event->mimeData()),
           [this](QDragEnterEvent *retold) { QLineEdit::dragEnterEvent(retold); });
}

void LineField::dragMoveEvent(QDragMoveEvent *event)
{
    retell(event, droppedText(event->mimeData()),
           [this](QDragMoveEvent *retold) { QLineEdit::dragMoveEvent(retold); });
}

void LineField::dropEvent(QDropEvent *event)
{
    retell(event, droppedText(event->mimeData()),
           [this](QDropEvent *retold) { QLineEdit::dropEvent(retold); });
}

} // namespace Quorvel
