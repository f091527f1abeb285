/*
 * Holds each sent request's handler under a fresh id until it is answered. The answer comes from
 * resume with the host's reply, from the timer that resumes it with none, from failAll, or from
 * endRunsOf. Each path takes the entry out of the map before calling its handler, so a later
 * answer for the same id finds nothing and does nothing.
 */
#include "QuorvelClientUI/PendingRequests.h"

#include <QTimer>

namespace Quorvel {

PendingRequests::PendingRequests(Sender send, QObject *parent)
    : QObject(parent), m_send(std::move(send))
{}

QStringList PendingRequests::ids() const
{
    QStringList ids;
    for (const auto &entry : m_pending)
        ids.append(entry.first);
    return ids;
}

void PendingRequests::request(const std::function<Message(const QString &requestID)> &build,
                              std::chrono::milliseconds timeout, ReplyHandler onReply,
                              const std::optional<QString> &runControlID)
{
    const QString requestID = Message::newRequestID();
    // Without a link that takes the request nothing can answer it: no reply, at once.
    if (!m_send(build(requestID))) {
        onReply(std::nullopt);
        return;
    }
    m_pending.emplace(requestID, Pending{std::move(onReply), runControlID});
    emit changed();
    // Precise: a coarse timer of this length may fire a few seconds before the promised time.
    QTimer::singleShot(timeout, Qt::PreciseTimer, this,
                       [this, requestID] { resume(requestID, std::nullopt); });
}

void PendingRequests::resume(const QString &requestID, const std::optional<Message> &reply)
{
    const auto found = m_pending.find(requestID);
    if (found == m_pending.end())
        return;
    // The entry is out of the map before the handler runs. The handler may send or resume other
    // requests, and changed already shows this one gone.
    const ReplyHandler handler = std::move(found->second.handler);
    m_pending.erase(found);
    emit changed();
    handler(reply);
}

void PendingRequests::failAll()
{
    if (m_pending.empty())
        return;
    std::map<QString, Pending> taken;
    // The map is swapped out whole, so requests a handler sends meanwhile join the empty map and
    // are not failed along with these.
    taken.swap(m_pending);
    emit changed();
    for (auto &entry : taken)
        entry.second.handler(std::nullopt);
}

bool PendingRequests::endRunsOf(const QString &controlID, const Message &refusal)
{
    // The ids are gathered first, because resume erases from the map that is being walked.
    QStringList ended;
    for (const auto &entry : m_pending) {
        if (entry.second.runControlID == controlID)
            ended.append(entry.first);
    }
    for (const QString &requestID : std::as_const(ended))
        resume(requestID, refusal);
    return !ended.isEmpty();
}

} // namespace Quorvel
