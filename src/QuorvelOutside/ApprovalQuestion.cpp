#include "QuorvelOutside/ApprovalQuestion.h"

#include "QuorvelWidgets/ShownText.h"

namespace Quorvel {

namespace {

// The outside words of the question (the app's name, the action's title, the host's name) on
// one line with what doesn't show written out: the user decides on what they read.
QString shown(const QString &text)
{
    return ShownText::oneLineShown(text);
}

QString quotedAction(const ApprovalQuestion &question)
{
    return QStringLiteral("\u201C") + shown(question.actionTitle) + QStringLiteral("\u201D on ") +
           shown(question.hostName);
}

} // namespace

QString ApprovalQuestion::message() const
{
    if (sender)
        return QStringLiteral("Let ") + shown(sender->name) + QStringLiteral(" run your actions?");
    return QStringLiteral("Run ") + quotedAction(*this) + u'?';
}

QString ApprovalQuestion::informativeText() const
{
    if (sender)
        return shown(sender->name) + QStringLiteral(" opened a link to run ") +
               quotedAction(*this) + QStringLiteral(".\n\nIf you allow it, ") +
               shown(sender->name) +
               QStringLiteral(" can run any of your actions with links from now on, without "
                              "asking. You can change this in Quorvel's settings.");
    return QStringLiteral("A link asked to run ") + quotedAction(*this) +
           QStringLiteral(", but the desktop didn't say which app opened it, so Quorvel asks each "
                          "time.");
}

QString ApprovalQuestion::yesButton() const
{
    return sender ? QStringLiteral("Allow") : QStringLiteral("Run");
}

QString ApprovalQuestion::noButton() const
{
    return sender ? QStringLiteral("Don't Allow") : QStringLiteral("Don't Run");
}

} // namespace Quorvel
