#pragma once

#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/PendingRequests.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/Message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Quorvel {

class HostSession;
class RunMarks;

// The runs, tries, status checks and deck updates sent to the session's host, each waiting in
// PendingRequests for its reply, and the host's results of runs and deck updates: handed to the
// request that waits for one, or else shown as the notice.
//
// Every asynchronous operation calls its handler exactly once on the event loop (reply, time-out
// or the end of the link), unless the handler's context object is gone by then.
class HostRequests : public QObject {
    Q_OBJECT

public:
    using TestOutcome = ClientTestOutcome;

    // The outcome of a run that someone waits on.
    struct RunOutcome {
        bool ok = false;
        QString message;
        friend bool operator==(const RunOutcome &a, const RunOutcome &b) = default;
    };

    // What a request ends with when the host did not answer in time or the link dropped first;
    // the host may still have acted on it.
    static inline const QString noAnswerFromTheHost = QStringLiteral("No answer from the host.");

    // A request goes out through sendOnLink; a run nobody waits on goes through the session, whose
    // deck and facts name the actions and the host in notices. The session and the marks outlive
    // the requests.
    HostRequests(HostSession &session, RunMarks &marks, ClientTimings timings,
                 PendingRequests::Sender sendOnLink, QObject *parent = nullptr);

    // The requests that wait for the host's reply.
    PendingRequests &pending() { return m_pending; }
    const PendingRequests &pending() const { return m_pending; }

    // Runs a button's action, or turns a switch's on or off (desiredState). The handler hears
    // how the run ended: the host's result, its refusal, or no answer within the run time-out.
    // A run nobody waits on (a view's press or flip: no handler) has no time-out; its result
    // shows as the notice, and without a link the notice says "Not connected".
    void runControl(const QString &controlID, std::optional<bool> desiredState,
                    QObject *context = nullptr, std::function<void(RunOutcome)> onDone = {});
    void runControl(const Control &control, std::optional<bool> desiredState,
                    QObject *context = nullptr, std::function<void(RunOutcome)> onDone = {})
    {
        runControl(control.id, desiredState, context, std::move(onDone));
    }
    // Tries an action on the host.
    void test(const Action &action, QObject *context, std::function<void(TestOutcome)> onDone);
    // Tries a status check on the host.
    void check(const StatusCheck &statusCheck, QObject *context,
               std::function<void(TestOutcome)> onDone);
    // Sends a whole deck; the handler gets the host's problems, empty when it took the deck. A
    // deck too large for one message is not sent: the handler hears so at once.
    void updateDeck(const Deck &deck, QObject *context, std::function<void(QStringList)> onDone);

    // The host's result of a run, and of a deck update.
    void takeActionResult(const Message &message);
    void takeDeckUpdateResult(const Message &message);

private:
    HostSession &m_session;
    RunMarks &m_marks;
    const ClientTimings m_timings;
    PendingRequests m_pending;
};

} // namespace Quorvel
