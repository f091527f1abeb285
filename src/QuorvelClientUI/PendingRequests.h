#pragma once

#include "QuorvelCore/Model/Message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace Quorvel {

// The requests sent on the link that wait for the host's reply: each is answered exactly once,
// by its reply, its time-out or the end of the link, on the event loop.
class PendingRequests : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)

public:
    using ReplyHandler = std::function<void(std::optional<Message>)>;
    // Hands a message to the link; whether it went out.
    using Sender = std::function<bool(const Message &)>;

    explicit PendingRequests(Sender send, QObject *parent = nullptr);

    // The ids of the requests waiting, in order.
    QStringList ids() const;
    bool isWaiting(const QString &requestID) const { return m_pending.count(requestID) != 0; }

    // Sends the message built for a new request id and waits up to timeout for its reply; none
    // when the link did not take it, at once. A run names its control, so that the host's
    // refusal of an unknown id can end it.
    void request(const std::function<Message(const QString &requestID)> &build,
                 std::chrono::milliseconds timeout, ReplyHandler onReply,
                 const std::optional<QString> &runControlID = std::nullopt);
    // Answers the request with the reply (none: no answer); nothing when it no longer waits.
    void resume(const QString &requestID, const std::optional<Message> &reply);
    // Answers every waiting request with no reply: the link ended.
    void failAll();
    // Ends every run of that control with the refusal; whether any was waiting.
    bool endRunsOf(const QString &controlID, const Message &refusal);

signals:
    void changed();

private:
    struct Pending {
        ReplyHandler handler;
        std::optional<QString> runControlID;
    };

    const Sender m_send;
    // Ordered by request id; a plain map keeps iteration stable while handlers run.
    std::map<QString, Pending> m_pending;
};

} // namespace Quorvel
