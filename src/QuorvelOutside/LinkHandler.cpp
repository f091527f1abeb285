/*
 * Takes each incoming action link through its steps: admission under a cap on links under way,
 * parsing, the stored answer for its opener, waiting for the host, finding the control, asking for
 * approval, and running it. A Token from m_underWay is captured by each later step, so the link
 * counts as under way until its last callback is gone. Approval questions queue in m_questions and
 * are shown one at a time. Notices pass through notify, which limits how many show in each spell
 * of the timer.
 */
#include "QuorvelOutside/LinkHandler.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/ActionLink.h"
#include "QuorvelOutside/ActionRunner.h"
#include "QuorvelOutside/LinkApprovals.h"
#include "QuorvelOutside/OutsideLogging.h"

#include <QPointer>

#include <utility>

namespace Quorvel {

namespace {

// Links of an opener waiting for the answer to its one question: the questions open at once
// share the links that may be under way.
constexpr int maxWaitingPerQuestion = LinkHandler::maxLinksUnderWay / LinkHandler::maxOpenQuestions;

QString couldNotRun(const QString &what)
{
    return QStringLiteral("Couldn't run ") + what;
}

} // namespace

LinkHandler::LinkHandler(ActionRunner *runner, LinkApprovals *approvals, LinkNotices *notices,
                         LinkApprovalAsker *asker, std::chrono::milliseconds noticeSpell,
                         QObject *parent)
    : QObject(parent), m_runner(runner), m_approvals(approvals), m_notices(notices), m_asker(asker)
{
    m_spell.setSingleShot(true);
    m_spell.setInterval(noticeSpell);
    connect(&m_spell, &QTimer::timeout, this, &LinkHandler::endSpell);
}

QString LinkHandler::shownUrl(const QString &url)
{
    // A longer URL keeps its first longestShownUrl − 1 characters plus an ellipsis, so the result
    // is exactly longestShownUrl long.
    if (url.size() <= longestShownUrl)
        return url;
    return url.left(longestShownUrl - 1) + QStringLiteral("\u2026");
}

void LinkHandler::handleLink(const QUrl &url, const std::optional<LinkSender> &sender)
{
    handleLink(url, [sender] { return sender; });
}

void LinkHandler::handleLink(const QUrl &url, const SenderLookup &findSender)
{
    // Held by every step of the link, until its last one is done.
    const Token token = m_underWay.admit();
    // A link turned away is told of but not logged or parsed, and its sender is never looked up.
    if (!token) {
        notify(QStringLiteral("Too many links at once"),
               QStringLiteral("Quorvel follows at most %1 links at a time, so it didn't follow "
                              "the ones that came meanwhile.")
                   .arg(maxLinksUnderWay));
        return;
    }
    const std::optional<LinkSender> sender = findSender();
    qCInfo(lcOutside).noquote() << "Link received:" << OutsideText::forLog(url.toString()) << "from"
                                << (sender ? OutsideText::forLog(sender->appID)
                                           : QStringLiteral("an unknown opener"));
    const std::optional<ActionLink> link = ActionLink::fromUrl(url);
    if (!link) {
        notify(QStringLiteral("Quorvel doesn't know this link"),
               shownUrl(url.toString(QUrl::FullyEncoded)));
        return;
    }
    // Only a stored no stops the link here; a stored yes or no answer at all goes on, and
    // askToAllow applies the answer once the host is ready.
    if (sender && m_approvals->decision(sender->appID) == false) {
        notify(QStringLiteral("Links from ") + sender->name + QStringLiteral(" are turned off"),
               QStringLiteral("Allow them in Quorvel's settings (General → Links)."));
        return;
    }
    // The host's name is taken now, for the notice if the host never becomes ready.
    const QString waitingHostName = m_runner->hostNameForTexts();
    m_runner->waitForHost(this, [this, link = *link, sender, waitingHostName, token](bool ready) {
        HostSession *session = m_runner ? m_runner->session() : nullptr;
        // A host that isn't ready, no session, or a session without a deck all end the link with
        // one notice.
        if (!ready || !session || !session->deck()) {
            // A host that waits for its code is not away: the notice says what it needs.
            const std::optional<ActionIntentError> unpaired =
                m_runner ? m_runner->notPaired() : std::nullopt;
            notify(couldNotRun(link.action),
                   unpaired ? unpaired->text
                            : QStringLiteral("Couldn't reach ") + waitingHostName +
                                  QStringLiteral(". It may be asleep or turned off, or on a "
                                                 "different network from this computer."));
            return;
        }
        const QString hostName =
            session->facts().hostInfo() ? session->facts().hostInfo()->hostName : waitingHostName;
        const std::optional<Control> control = link.findControl(*session->deck());
        if (!control) {
            notify(couldNotRun(link.action),
                   hostName + QStringLiteral(" has no action called ") + link.action + u'.');
            return;
        }
        // Only the fields the later steps need are copied into the callback, which may run long
        // after, when the alert is answered.
        const QString id = control->id;
        const QString title = control->title;
        const ControlType type = control->type;
        const ActionLink::Verb verb = link.verb;
        askToAllow(
            {sender, title, hostName}, id, [this, id, title, type, verb, token](bool allowed) {
                if (!allowed)
                    return;
                // Type and verb are checked after approval, so an opener is asked even for a
                // readout or a verb that doesn't fit.
                if (type == ControlType::metric) {
                    notify(couldNotRun(title),
                           QStringLiteral("It's a readout, so there's nothing to run."));
                    return;
                }
                // A button only runs: a link asking to turn one on or off gets a notice with the
                // run link to use instead.
                if (type == ControlType::button && verb != ActionLink::Verb::run) {
                    const QString runLink =
                        ActionLink{ActionLink::Verb::run, id}.url().toString(QUrl::FullyEncoded);
                    notify(couldNotRun(title),
                           QStringLiteral("It's a button, so it can't be turned on or "
                                          "off. Use ") +
                               shownUrl(runLink) + u'.');
                    return;
                }
                runFound(id, title, ActionLink::desiredState(verb), token);
            });
    });
}

void LinkHandler::askToAllow(const ApprovalQuestion &question, const QString &actionID,
                             std::function<void(bool)> onAnswer)
{
    // A stored answer for a known application is used at once, without a question.
    if (question.sender) {
        if (const std::optional<bool> decision = m_approvals->decision(question.sender->appID)) {
            onAnswer(*decision);
            return;
        }
    }
    // One question per application, whose answer holds for all its links; an opener the desktop
    // doesn't name is asked about each action, and its answer holds for the links waiting.
    const QString key = question.sender ? u'a' + question.sender->appID : u'l' + actionID;
    for (OpenQuestion &open : m_questions) {
        if (open.key != key)
            continue;
        // A question past its share of waiting links turns further ones away instead of growing.
        if (open.waiting.size() >= maxWaitingPerQuestion) {
            notify(couldNotRun(question.actionTitle),
                   QStringLiteral("Many links to it are already waiting for your answer."));
            return;
        }
        open.waiting.append(std::move(onAnswer));
        return;
    }
    // A new question past maxOpenQuestions is refused; the link has to be opened again later.
    if (m_questions.size() >= maxOpenQuestions) {
        notify(couldNotRun(question.actionTitle),
               QStringLiteral("Other questions are waiting for your answer: answer them, then "
                              "open the link again."));
        return;
    }
    m_questions.append({key, question, {std::move(onAnswer)}});
    askNext();
}

void LinkHandler::askNext()
{
    // One question on screen at a time: the next comes once it is answered, never on top of it.
    if (m_asking || m_questions.isEmpty())
        return;
    m_asking = true;
    // An alert is a window of its own and can outlive this handler: a late answer is dropped.
    m_asker->ask(m_questions.first().question, [self = QPointer<LinkHandler>(this)](bool allowed) {
        if (self)
            self->answered(allowed);
    });
}

void LinkHandler::answered(bool allowed)
{
    m_asking = false;
    if (m_questions.isEmpty())
        return;
    // The answer belongs to the first question, the one on screen; a known sender's answer is
    // recorded before its waiting links run, so its later links find the decision.
    const OpenQuestion open = m_questions.takeFirst();
    if (const std::optional<LinkSender> &sender = open.question.sender)
        m_approvals->record(sender->appID, sender->name, allowed);
    for (const std::function<void(bool)> &waiting : open.waiting)
        waiting(allowed);
    askNext();
}

void LinkHandler::runFound(const QString &id, const QString &title,
                           std::optional<bool> desiredState, const Token &token)
{
    // Without a runner the link ends without a notice.
    if (!m_runner)
        return;
    // Only a failed run is told of; a success shows nothing.
    m_runner->runAction(id, desiredState, this, [this, title, token](const ActionRunner::Ran &ran) {
        if (ran.error)
            notify(couldNotRun(title), ran.error->text);
    });
}

void LinkHandler::notify(const QString &title, const QString &body)
{
    // The first notice starts a spell; within it at most maxNoticesPerSpell different notices
    // show, and repeats or extras are only counted.
    if (!m_spell.isActive())
        m_spell.start();
    std::pair<QString, QString> notice{title, body};
    if (m_shownInSpell.size() >= maxNoticesPerSpell || m_shownInSpell.contains(notice)) {
        ++m_untoldInSpell;
        return;
    }
    m_shownInSpell.append(std::move(notice));
    m_notices->postNotice(title, body);
}

void LinkHandler::endSpell()
{
    m_shownInSpell.clear();
    // At the spell's end the count resets and one summary tells the rest: 3 untold gives "3 more
    // links didn't run". That notice starts a new spell itself.
    const int untold = std::exchange(m_untoldInSpell, 0);
    if (untold == 0)
        return;
    qCInfo(lcOutside) << untold << "more links didn't run, not told one by one";
    notify(untold == 1 ? QStringLiteral("1 more link didn't run")
                       : QStringLiteral("%1 more links didn't run").arg(untold),
           QStringLiteral("They came too fast to tell of each: a program may be opening "
                          "Quorvel's links without end."));
}

} // namespace Quorvel
