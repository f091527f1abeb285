/*
 * Sends runs, tries, status checks and deck updates to the host and routes the results back. A
 * waited request goes to PendingRequests as a build function (request id to message), a time-out
 * and a reply handler, with the caller's handler wrapped in CallerReply with its context. Results
 * the host sends are passed by takeActionResult and takeDeckUpdateResult to the request waiting on
 * that id, or otherwise shown as notices through RunMarks. RunMarks also records which controls
 * have a run outstanding: a mark is set when a run goes out and cleared by its result or by no
 * answer.
 */
#include "QuorvelClientUI/HostRequests.h"

#include "QuorvelClientUI/CallerReply.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RunMarks.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Quorvel {

namespace {

// The longest wait a Qt timer can hold (its interval is an int of milliseconds).
constexpr double longestWaitMs = double(INT_MAX);

const QString unexpectedReply = QStringLiteral("Unexpected reply.");

// The action's time-out is in seconds, and the margin's count is added as milliseconds: 2.5 with a
// 500 margin gives 3000 ms. A missing, infinite or NaN time-out takes the default. A negative sum
// clamps to 0, and a huge one clamps to INT_MAX so it fits a Qt timer.
std::chrono::milliseconds testTimeout(const Action &action, const ClientTimings &timings)
{
    if (!action.timeout || !std::isfinite(*action.timeout))
        return timings.testDefaultTimeout;
    const double total = std::clamp(*action.timeout * 1000.0 + double(timings.testMargin.count()),
                                    0.0, longestWaitMs);
    return std::chrono::milliseconds(qint64(total));
}

// What a try (or a status check) ends with, from the host's reply or its absence.
ClientTestOutcome testOutcome(const std::optional<Message> &reply, bool isCheck)
{
    // No reply means the request timed out or the link ended first.
    if (!reply)
        return ClientTestOutcome::failed(HostRequests::noAnswerFromTheHost);
    const auto *result = reply->as<Message::TestResult>();
    if (!result)
        return ClientTestOutcome::failed(unexpectedReply);
    // For a try, ok and output pass straight through, with empty text if there is no output. For a
    // check, a failing result becomes a failure showing the host's output or "failed", and only a
    // passing check reports isOn.
    if (!isCheck)
        return ClientTestOutcome::action(result->ok, result->output.value_or(QString()));
    if (!result->ok)
        return ClientTestOutcome::failed(result->output.value_or(QStringLiteral("failed")));
    return ClientTestOutcome::statusCheck(result->isOn, result->output.value_or(QString()));
}

// What a deck update ends with, at once, when it is larger than one message on the link.
QString tooLargeToSend(qint64 size, qint64 limit)
{
    // The default locale groups the digits, so an English locale shows 1048577 as 1,048,577.
    const QLocale locale;
    return QStringLiteral("These actions are too large to send: %1 bytes, more than the %2 bytes "
                          "the host takes in one message.")
        .arg(locale.toString(size), locale.toString(limit));
}

} // namespace

HostRequests::HostRequests(HostSession &session, RunMarks &marks, ClientTimings timings,
                           PendingRequests::Sender sendOnLink, QObject *parent)
    : QObject(parent), m_session(session), m_marks(marks), m_timings(timings),
      m_pending(std::move(sendOnLink))
{}

void HostRequests::runControl(const QString &controlID, std::optional<bool> desiredState,
                              QObject *context, std::function<void(RunOutcome)> onDone)
{
    // PendingRequests calls build with the id it assigns; the unwaited path calls it with a fresh
    // id. Both values are captured by copy, so the lambda can outlive this call.
    const auto build = [controlID, desiredState](const QString &requestID) {
        return Message(Message::TriggerAction{requestID, controlID, desiredState});
    };
    if (!onDone) {
        // Nobody waits: the host's result shows as the notice, whenever it comes. A control
        // waits for its result only when the request went out; otherwise nothing would ever
        // answer it and it would stay disabled.
        if (m_session.send(build(Message::newRequestID())))
            m_marks.insertPending(controlID);
        return;
    }
    // The caller's handler is bound to context; per the header, it is not called once context is
    // gone.
    const CallerReply answer(context, std::move(onDone));
    // Built before the deck check, so the local refusal and the host's unknownControl error give
    // the same text.
    const QString unknownAction = QStringLiteral("There's no action ") + controlID +
                                  QStringLiteral(" on ") + m_session.facts().hostNameForNotices() +
                                  QStringLiteral(".");
    // The host answers an id its deck lacks with an error, never with a result: answer from
    // the deck in hand instead of waiting for a reply that cannot come.
    if (const std::optional<Deck> &deck = m_session.deck(); deck && !deck->control(controlID)) {
        // Answered at once, with no pending mark set and nothing sent.
        answer(RunOutcome{false, unknownAction});
        return;
    }
    // The mark is set before the request goes out. A missing reply clears it below, and an
    // ActionResult clears it in takeActionResult.
    m_marks.insertPending(controlID);
    m_pending.request(
        build, m_timings.runTimeout,
        [this, controlID, unknownAction, answer](const std::optional<Message> &reply) {
            // Starts as "Unexpected reply.", so any reply that is neither an ActionResult nor an
            // unknownControl error ends with that text.
            RunOutcome outcome{false, unexpectedReply};
            if (!reply) {
                // Only the no-answer case clears the mark here. An ActionResult passes through
                // takeActionResult first, which clears the mark before resuming this handler.
                m_marks.removePending(controlID);
                outcome.message = QStringLiteral("No answer from ") +
                                  m_session.facts().hostNameForNotices() + QStringLiteral(".");
            } else if (const auto *result = reply->as<Message::ActionResult>()) {
                outcome.ok = result->ok;
                // With no output, the message is "ok" or "failed" according to the host's verdict.
                outcome.message = result->output.value_or(result->ok ? QStringLiteral("ok")
                                                                     : QStringLiteral("failed"));
            } else if (const auto *error = reply->as<Message::Error>();
                       error && error->code == Message::ErrorCode::unknownControl) {
                outcome.message = unknownAction;
            }
            answer(outcome);
        },
        controlID);
}

void HostRequests::test(const Action &action, QObject *context,
                        std::function<void(TestOutcome)> onDone)
{
    // A Test message carries either an action or a status check, with the other left empty.
    const auto build = [action](const QString &requestID) {
        return Message(Message::Test{requestID, action, std::nullopt});
    };
    m_pending.request(
        build, testTimeout(action, m_timings),
        [answer = CallerReply(context, std::move(onDone))](const std::optional<Message> &reply) {
            answer(testOutcome(reply, false));
        });
}

void HostRequests::check(const StatusCheck &statusCheck, QObject *context,
                         std::function<void(TestOutcome)> onDone)
{
    const auto build = [statusCheck](const QString &requestID) {
        return Message(Message::Test{requestID, std::nullopt, statusCheck});
    };
    // A status check waits the fixed check time-out; unlike a try, it does not use a time-out of
    // its own.
    m_pending.request(
        build, m_timings.checkTimeout,
        [answer = CallerReply(context, std::move(onDone))](const std::optional<Message> &reply) {
            answer(testOutcome(reply, true));
        });
}

void HostRequests::updateDeck(const Deck &deck, QObject *context,
                              std::function<void(QStringList)> onDone)
{
    const auto build = [deck](const QString &requestID) {
        return Message(Message::UpdateDeck{requestID, deck});
    };
    const CallerReply answer(context, std::move(onDone));
    // The link would refuse to send it and the host would never answer: say so now. Every
    // request id has the same length, so this one measures the message that would go.
    if (const std::optional<QByteArray> bytes = WireCodec::encode(build(Message::newRequestID()));
        bytes && bytes->size() > LinkParameters::maxMessageSize) {
        // The handler hears a single problem, the size message, and nothing goes out on the link.
        answer(QStringList{tooLargeToSend(bytes->size(), LinkParameters::maxMessageSize)});
        return;
    }
    m_pending.request(build, m_timings.deckUpdateTimeout,
                      [answer](const std::optional<Message> &reply) {
                          // A reply of another type leaves "Unexpected reply.". A refused update
                          // with no listed problems still yields one line, so an empty list comes
                          // only from an ok result.
                          QStringList problems{unexpectedReply};
                          if (!reply) {
                              problems = {noAnswerFromTheHost};
                          } else if (const auto *result = reply->as<Message::DeckUpdateResult>()) {
                              if (result->ok)
                                  problems.clear();
                              else if (!result->problems.isEmpty())
                                  problems = result->problems;
                              else
                                  problems = {QStringLiteral("The host refused the changes.")};
                          }
                          answer(problems);
                      });
}

void HostRequests::takeActionResult(const Message &message)
{
    // Precondition: message holds an ActionResult, since the pointer is dereferenced without a
    // check.
    const Message::ActionResult &result = *message.as<Message::ActionResult>();
    // The mark is cleared before routing, whether or not a request waits on this result.
    m_marks.removePending(result.controlID);
    // A waiting request takes the result, and no notice is shown.
    if (m_pending.isWaiting(result.requestID)) {
        m_pending.resume(result.requestID, message);
        return;
    }
    // The notice names the control by its title when the deck has that control, and otherwise by
    // its id.
    QString name = result.controlID;
    if (const std::optional<Deck> &deck = m_session.deck()) {
        if (const std::optional<Control> control = deck->control(result.controlID))
            name = control->title;
    }
    // A success without output reads "name: ok". A failure without output ends in " failed: " with
    // nothing after it.
    if (result.ok) {
        const QString output = result.output.value_or(QStringLiteral("ok"));
        m_marks.showNotice(name + QStringLiteral(": ") + output, RunNotice{name, true, output});
    } else {
        const QString output = result.output.value_or(QString());
        m_marks.showNotice(name + QStringLiteral(" failed: ") + output,
                           RunNotice{name, false, output});
    }
}

void HostRequests::takeDeckUpdateResult(const Message &message)
{
    const Message::DeckUpdateResult &result = *message.as<Message::DeckUpdateResult>();
    // Routed like a run's result: a waiting updateDeck handler gets it, and otherwise a notice
    // says so, with the problems joined by "; ".
    if (m_pending.isWaiting(result.requestID)) {
        m_pending.resume(result.requestID, message);
        return;
    }
    if (result.ok)
        m_marks.setLastNotice(QStringLiteral("Actions updated"));
    else
        m_marks.setLastNotice(QStringLiteral("Actions not updated: ") +
                              result.problems.join(QStringLiteral("; ")));
}

} // namespace Quorvel
