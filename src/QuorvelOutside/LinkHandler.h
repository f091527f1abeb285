#pragma once

#include "Platform/Session/UnderWayLimit.h"
#include "QuorvelOutside/ApprovalQuestion.h"
#include "QuorvelOutside/LinkSender.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class ActionRunner;
class LinkApprovals;

// Tells the user how a link ended, as one desktop notification.
class LinkNotices {
public:
    virtual ~LinkNotices() = default;
    virtual void postNotice(const QString &title, const QString &body) = 0;
};

// Shows the approval alert and answers once the user chose.
class LinkApprovalAsker {
public:
    virtual ~LinkApprovalAsker() = default;
    virtual void ask(const ApprovalQuestion &question, std::function<void(bool)> onAnswer) = 0;
};

// The road of one opened "quorvel://" link: parse it, honour the opener's stored answer, wait for
// the host, find the action, ask when needed, check its kind against the verb and run it; every
// failure ends in one notice.
//
// Any program can open links without end, so what they can make Quorvel keep and show is
// bounded: links under way at once are capped, the rest refused at once; one question is open
// per application (for an opener the desktop doesn't name, per action), and links that need the
// same answer wait for it and all get it; only one question is on screen at a time, the few
// others waiting their turn, past which a link is refused; and notices come at most a few per
// spell, the rest counted in one.
class LinkHandler : public QObject {
    Q_OBJECT
public:
    // Longer URLs are shortened in notices, so one odd link cannot fill the screen.
    static constexpr qsizetype longestShownUrl = 200;
    // Links followed at once, from their arrival to their end (waiting for the host, for an
    // answer, for the run): far beyond what a person clicks. Each holds a wait and a little text.
    static constexpr int maxLinksUnderWay = 64;
    // Questions open at once: the one on screen and those waiting their turn.
    static constexpr int maxOpenQuestions = 4;
    // Notices shown in one spell; others in it are counted and told in one notice at its end.
    static constexpr int maxNoticesPerSpell = 3;
    static constexpr std::chrono::milliseconds defaultNoticeSpell{std::chrono::seconds(10)};

    // Finds who opened a link, once the link is taken (it may read every installed application).
    using SenderLookup = std::function<std::optional<LinkSender>()>;

    LinkHandler(ActionRunner *runner, LinkApprovals *approvals, LinkNotices *notices,
                LinkApprovalAsker *asker,
                std::chrono::milliseconds noticeSpell = defaultNoticeSpell,
                QObject *parent = nullptr);

    // Handles one link; several may be in flight at once.
    void handleLink(const QUrl &url, const std::optional<LinkSender> &sender);
    void handleLink(const QUrl &url, const SenderLookup &findSender);

    // The links under way now.
    int linksUnderWay() const { return m_underWay.count(); }

    // The URL as shown in a notice: at most longestShownUrl characters.
    static QString shownUrl(const QString &url);

private:
    using Token = std::shared_ptr<const void>;
    // One question on screen or waiting its turn, with the links waiting for its answer.
    struct OpenQuestion {
        QString key;
        ApprovalQuestion question;
        QList<std::function<void(bool)>> waiting;
    };

    // Asks the question, or joins the open one it shares an answer with; actionID tells apart the
    // questions about an opener the desktop doesn't name.
    void askToAllow(const ApprovalQuestion &question, const QString &actionID,
                    std::function<void(bool)> onAnswer);
    void askNext();
    void answered(bool allowed);
    void runFound(const QString &id, const QString &title, std::optional<bool> desiredState,
                  const Token &token);
    // Shows a notice unless the spell has shown its share, or the same one.
    void notify(const QString &title, const QString &body);
    void endSpell();

    // Asked again when the host is ready, which may be after the runner went.
    QPointer<ActionRunner> m_runner;
    LinkApprovals *m_approvals;
    LinkNotices *m_notices;
    LinkApprovalAsker *m_asker;
    UnderWayLimit m_underWay{maxLinksUnderWay};
    // In the order asked; the first is on screen while m_asking.
    QList<OpenQuestion> m_questions;
    bool m_asking = false;
    QTimer m_spell;
    // The notices shown in this spell, as title and body.
    QList<std::pair<QString, QString>> m_shownInSpell;
    int m_untoldInSpell = 0;
};

} // namespace Quorvel
