/*
 * Builds a message box from an ApprovalQuestion and shows it without blocking, reporting the
 * answer once through the callback given to ask.
 */
#include "QuorvelOutside/LinkApprovalAlert.h"

#include "QuorvelWidgets/QuestionBox.h"

#include <QPushButton>

namespace Quorvel {

LinkApprovalAlert::LinkApprovalAlert(QObject *parent) : QObject(parent) {}

QMessageBox *LinkApprovalAlert::build(const ApprovalQuestion &question)
{
    QMessageBox *alert = QuestionBox::make(QMessageBox::Question, QStringLiteral("Quorvel"),
                                           question.message(), question.informativeText());
    QPushButton *yes = alert->addButton(question.yesButton(), QMessageBox::AcceptRole);
    alert->addButton(question.noButton(), QMessageBox::RejectRole);
    alert->setDefaultButton(yes);
    return alert;
}

void LinkApprovalAlert::ask(const ApprovalQuestion &question, std::function<void(bool)> onAnswer)
{
    QMessageBox *alert = build(question);
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Only a click on the accept-role button is a yes; the alert finishing any other way, with no
    // button or the other one, is a no. deleteLater still lets the alert be read below.
    connect(alert, &QMessageBox::finished, alert, [alert, onAnswer](int) {
        alert->deleteLater();
        onAnswer(alert->clickedButton() != nullptr &&
                 alert->buttonRole(alert->clickedButton()) == QMessageBox::AcceptRole);
    });
    alert->open();
    alert->raise();
    alert->activateWindow();
    emit shown(alert);
}

} // namespace Quorvel
