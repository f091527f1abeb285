/*
 * Serves the runner's actions on the session bus and guards every call before it reaches the host.
 * Each slot first passes refusedAtOnce, which checks for a runner, for bus backlog and for
 * argument sizes. Calls that wait for the host are then counted through admitCall, their reply is
 * delayed, and the runner's callback sends the answer on the bus later. Listing calls answer at
 * once from m_listed, the cached bus listing of the front's visible deck. That cache is rebuilt
 * lazily after the session's deck or the front's remembered or preferred host changes.
 */
#include "QuorvelOutside/ActionsBusService.h"

#include "QuorvelOutside/ActionRunner.h"
#include "QuorvelOutside/BusText.h"

#include <QDBusError>
#include <QDBusMetaType>

#include <algorithm>

namespace Quorvel {

namespace {

// The error text goes through BusText::outgoing like every other text this service sends.
QDBusMessage errorReply(const QDBusMessage &call, const ActionIntentError &error)
{
    return call.createErrorReply(error.dbusName(), BusText::outgoing(error.text));
}

// Every id that comes in over the bus is read in its listed form, so findAction first turns it
// back into what it means before looking it up.
constexpr auto listedID = ActionRunner::IdForm::asListedOnTheBus;

} // namespace

ActionsBusService::ActionsBusService(ActionRunner *runner, QObject *parent, UnsentBytes unsent)
    : QObject(parent), m_unsent(std::move(unsent))
{
    // Both the struct and the list type are registered so that the a(ssss) answers can be
    // marshalled.
    qDBusRegisterMetaType<ActionEntity>();
    qDBusRegisterMetaType<QList<ActionEntity>>();
    if (runner)
        serve(runner);
}

bool ActionsBusService::registerOn(QDBusConnection connection)
{
    m_registered = connection.registerObject(
        objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    return m_registered;
}

bool ActionsBusService::registerOn(SessionPresence &presence)
{
    m_registered = presence.exportObject(objectPath, this);
    return m_registered;
}

void ActionsBusService::serve(ActionRunner *runner)
{
    m_runner = runner;
    // The first deck of a session is no change; every later one is.
    if (HostSession *session = runner->session()) {
        // A deck change always drops the cached listing, but the signal fires only when the
        // session has a deck afterwards, so losing the deck is not announced.
        connect(session, &HostSession::deckChanged, this, [this, session] {
            m_listed.reset();
            if (session->deck())
                emit ActionsChanged();
        });
    }
    // Another host waited for: the deck kept is that host's, or none.
    if (RemoteFront *front = runner->front()) {
        for (auto changed :
             {&RemoteFront::rememberedHostNameChanged, &RemoteFront::preferredHostKeyChanged})
            connect(front, changed, this, [this] { m_listed.reset(); });
    }
}

const BusActions &ActionsBusService::listed()
{
    // Without a visible deck the listing is built from an empty optional, which then answers with
    // no actions.
    if (!m_listed) {
        const RemoteFront *front = m_runner->front();
        m_listed.emplace(front ? front->visibleDeck() : std::optional<Deck>());
    }
    return *m_listed;
}

const CallArgumentLimits &ActionsBusService::argumentLimits()
{
    // The table is built once, on the first call, and shared by every instance.
    static const CallArgumentLimits table = [] {
        const ActionIntentError overlong = ActionIntentError::overlongID();
        const CallArgumentLimits::Refusal overlongID{overlong.dbusName(), overlong.text};
        const QString exceeded = QDBusError::errorString(QDBusError::LimitsExceeded);
        QList<CallArgumentLimits::Limit> limits;
        for (const char *member : {"Run", "TurnOn", "TurnOff", "IsOn", "GetValue"})
            limits.append({QString::fromLatin1(member), BusText::longestSentID, overlongID, 1, {}});
        limits.append(
            {QStringLiteral("ActionsByIds"),
             BusText::longestSentID,
             overlongID,
             maxIdsPerCall,
             {exceeded,
              QStringLiteral("ActionsByIds takes at most %1 ids at a time.").arg(maxIdsPerCall)}});
        limits.append({QStringLiteral("SearchActions"),
                       longestSearch,
                       {exceeded, QStringLiteral("No title is that long: a search holds at most "
                                                 "%1 characters.")
                                      .arg(longestSearch)},
                       1,
                       {}});
        return CallArgumentLimits(limits);
    }();
    return table;
}

bool ActionsBusService::refusedAtOnce()
{
    // This check comes before the one for bus callers, so a direct call without a runner is also
    // refused.
    if (!m_runner) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Quorvel is still starting: try again."));
        return true;
    }
    // A call that did not come over the bus has no message or connection to check against.
    if (!calledFromDBus())
        return false;
    if (m_unsent(connection()) > mostUnsentBytes) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("The session bus is behind with Quorvel's answers: try "
                                      "again in a moment."));
        return true;
    }
    const QDBusMessage call = message();
    // A member missing from the table is presumably not checked; the refusal is sent as given.
    if (const auto refused = argumentLimits().refusal(call.member(), call.arguments())) {
        sendErrorReply(refused->errorName, refused->text);
        return true;
    }
    return false;
}

std::shared_ptr<const void> ActionsBusService::admitCall()
{
    if (refusedAtOnce())
        return nullptr;
    // A null token means maxWaitingCalls tokens are held already; once a handler drops its copy,
    // the slot frees again.
    std::shared_ptr<const void> token = m_waiting.admit();
    if (!token)
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("Too many calls are waiting for the host (%1): try again "
                                      "once some have been answered.")
                           .arg(maxWaitingCalls));
    return token;
}

QDBusMessage ActionsBusService::delayReply()
{
    // After this the slot's return value is ignored, and the copied message is kept so that the
    // reply can be created from it later.
    setDelayedReply(true);
    return message();
}

QString ActionsBusService::runLater(const QString &id, std::optional<bool> desiredState)
{
    const std::shared_ptr<const void> waiting = admitCall();
    if (!waiting)
        return QString();
    const QDBusMessage call = delayReply();
    QDBusConnection bus = connection();
    // The handler holds the token: the call counts as waiting until the handler is done.
    m_runner->runAction(
        id, desiredState, this,
        [call, bus, waiting](const ActionRunner::Ran &ran) mutable {
            bus.send(ran.error ? errorReply(call, *ran.error)
                               : call.createReply(BusText::outgoing(ran.text)));
        },
        listedID);
    // The value returned here never reaches the caller: either the reply was delayed or an error
    // was already sent.
    return QString();
}

QString ActionsBusService::Run(const QString &id)
{
    return runLater(id, std::nullopt);
}

QString ActionsBusService::TurnOn(const QString &id)
{
    return runLater(id, true);
}

QString ActionsBusService::TurnOff(const QString &id)
{
    return runLater(id, false);
}

void ActionsBusService::answerFound(
    const QString &id,
    std::function<QDBusMessage(const QDBusMessage &call, const ActionRunner::Found &found)> reply)
{
    const std::shared_ptr<const void> waiting = admitCall();
    if (!waiting)
        return;
    const QDBusMessage call = delayReply();
    QDBusConnection bus = connection();
    m_runner->findAction(
        id, this,
        [call, bus, waiting, reply](const ActionRunner::Found &found) mutable {
            // The reply callback runs only when no error was found, so it can rely on
            // found.control being set.
            bus.send(found.error ? errorReply(call, *found.error) : reply(call, found));
        },
        listedID);
}

bool ActionsBusService::IsOn(const QString &id)
{
    answerFound(id, [](const QDBusMessage &call, const ActionRunner::Found &found) {
        // An action with no known state, or whose state has no isOn, answers false.
        return call.createReply(found.state && found.state->isOn.value_or(false));
    });
    return false;
}

QString ActionsBusService::GetValue(const QString &id, QString &dialog)
{
    answerFound(id, [](const QDBusMessage &call, const ActionRunner::Found &found) {
        const QString value = ActionRunner::valueText(found.state);
        const QString said = ActionEntity::from(*found.control).title + QStringLiteral(": ") +
                             (value.isEmpty() ? QStringLiteral("no value yet") : value);
        // The real answer carries both out arguments, the value and the sentence built from the
        // title, so the placeholders returned below are never seen.
        return call.createReply({BusText::outgoing(value), BusText::outgoing(said)});
    });
    dialog.clear();
    return QString();
}

QList<ActionEntity> ActionsBusService::ListActions()
{
    if (refusedAtOnce())
        return {};
    return listed().entities();
}

QList<ActionEntity> ActionsBusService::ActionsByIds(const QStringList &ids)
{
    if (refusedAtOnce())
        return {};
    const BusActions &actions = listed();
    QList<qsizetype> positions;
    for (const QString &id : ids)
        positions.append(actions.named(id));
    // Matches from every id are merged, sorted and deduplicated. The answer is therefore in
    // listing order, with each entity at most once. For example, ids naming positions [3], [1] and
    // [3] answer the entities at 1 and 3. An unknown id adds nothing, and an id naming two
    // entities adds both.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QList<ActionEntity> named;
    named.reserve(positions.size());
    for (const qsizetype position : std::as_const(positions))
        named.append(actions.entities().at(position));
    return named;
}

QList<ActionEntity> ActionsBusService::SearchActions(const QString &text)
{
    if (refusedAtOnce())
        return {};
    const BusActions &actions = listed();
    QList<ActionEntity> found;
    // The listing decides which titles match; the answer keeps the order of the positions it
    // returns.
    for (const qsizetype position : actions.titled(text))
        found.append(actions.entities().at(position));
    return found;
}

} // namespace Quorvel
