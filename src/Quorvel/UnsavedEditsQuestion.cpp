/*
 * Builds and shows the warning asked before quitting with unsaved edits, with one line per editor.
 * `ask` opens the box without blocking and reports true only when the destructive Quit button was
 * clicked.
 */
#include "Quorvel/UnsavedEditsQuestion.h"

#include "QuorvelWidgets/QuestionBox.h"
#include "QuorvelWidgets/ShownText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

namespace Quorvel {

namespace {

// All strings use the one fixed context "UnsavedEditsQuestion", so translations are looked up
// under it.
QString tr(const char *text)
{
    return QCoreApplication::translate("UnsavedEditsQuestion", text);
}

} // namespace

QString UnsavedEditsQuestion::title()
{
    return tr("Quit and lose your unsaved changes?");
}

QString UnsavedEditsQuestion::text(const QList<Editor> &editors)
{
    QStringList lines;
    for (const Editor &editor : editors) {
        // Host names are flattened to one line before they go into the text.
        const QString host = ShownText::oneLineShown(editor.hostName);
        // A count of 1 picks the singular sentence. For example, 3 changes on a host named "lab"
        // gives "Your 3 changes to the actions on lab aren't saved."
        lines.append(editor.changes == 1
                         ? tr("Your change to the actions on %1 isn't saved.").arg(host)
                         : tr("Your %1 changes to the actions on %2 aren't saved.")
                               .arg(editor.changes)
                               .arg(host));
    }
    return lines.join(u'\n');
}

QString UnsavedEditsQuestion::quitLabel()
{
    return tr("Quit Anyway");
}

QMessageBox *UnsavedEditsQuestion::make(const QList<Editor> &editors, QWidget *parent)
{
    // The hosts' names come from outside.
    QMessageBox *box =
        QuestionBox::make(QMessageBox::Warning, title(), title(), text(editors), parent);
    box->setStandardButtons(QMessageBox::Cancel);
    box->addButton(quitLabel(), QMessageBox::DestructiveRole);
    // Cancel is the default, so Enter does not quit.
    box->setDefaultButton(QMessageBox::Cancel);
    return box;
}

void UnsavedEditsQuestion::ask(const QList<Editor> &editors, QWidget *parent, QObject *context,
                               std::function<void(bool)> answer)
{
    // Asked without an event loop of its own: whatever runs meanwhile (links, hosts, timers) goes
    // on, and nothing the program is doing waits inside the question.
    QMessageBox *box = make(editors, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is answered if `context` is destroyed first. Closing the box in any way other than
    // the Quit button, including through Cancel, answers false.
    QObject::connect(box, &QDialog::finished, context, [box, answer = std::move(answer)] {
        QAbstractButton *clicked = box->clickedButton();
        answer(clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole);
    });
    box->open();
}

} // namespace Quorvel
