/*
 * Lets scripts and links find and run the host's actions through the remote's existing front and
 * session. findAction checks the id, refuses at once when the host waits for pairing, then waits
 * through the front for a ready link and looks the id up in the session's live deck. runAction
 * finds the action first, then runFound checks its kind and sends the request through the session.
 * Each answer goes to the caller's onDone as a Found or Ran value, where a set error means nothing
 * was found or run. m_listedLive caches the bus listing of the live deck until the session reports
 * a new deck.
 */
#include "QuorvelOutside/ActionRunner.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/CallerReply.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelOutside/BusText.h"

#include <variant>

namespace Quorvel {

namespace {

// Used only when neither a connected host nor a remembered one gives a name.
const QString unknownHostName = QStringLiteral("your Quorvel host");
const QString unnamedConnectedHost = QStringLiteral("The host");

} // namespace

ActionRunner::ActionRunner(RemoteFront *front, HostSession *session,
                           std::chrono::milliseconds connectionWait, QObject *parent)
    : QObject(parent), m_front(front), m_session(session), m_connectionWait(connectionWait)
{
    // Dropping the cached listing on every new deck keeps the positions that actionNamed takes
    // from it pointing into the deck it was built from.
    if (session)
        connect(session, &HostSession::deckChanged, this, [this] { m_listedLive.reset(); });
}

std::variant<Control, std::optional<ActionIntentError>>
ActionRunner::actionNamed(const Deck &deck, const QString &id, IdForm form)
{
    // An id as the deck holds it needs no bus listing: the deck's own lookup decides, and a miss
    // yields an empty error so that the caller reports it as no such action.
    if (form == IdForm::asHeld) {
        if (std::optional<Control> control = deck.control(id))
            return *control;
        return std::nullopt;
    }
    // The listing is built from the first deck it is asked about and kept until deckChanged resets
    // it.
    if (!m_listedLive)
        m_listedLive.emplace(deck);
    const QList<qsizetype> named = m_listedLive->named(id);
    if (named.isEmpty())
        return std::nullopt;
    // Two or more entities under one bus id are refused, and the error names the ids of the first
    // two.
    if (named.size() > 1)
        return ActionIntentError::alikeOnTheBus(m_listedLive->entities().at(named.at(0)).id,
                                                m_listedLive->entities().at(named.at(1)).id);
    // The position in the listing is used directly as an index into deck.controls.
    return deck.controls.at(size_t(named.first()));
}

QString ActionRunner::hostNameForTexts() const
{
    // The session's connected host comes before the name the front remembers.
    if (m_session && m_session->facts().hostInfo())
        return m_session->facts().hostInfo()->hostName;
    if (m_front && m_front->rememberedHostName())
        return *m_front->rememberedHostName();
    return unknownHostName;
}

std::optional<ActionIntentError> ActionRunner::notPaired() const
{
    if (!m_session)
        return std::nullopt;
    const ClientConnectionStatus &status = m_session->status();
    // Only the needs-pairing state with a known host counts; any other status, or no session,
    // returns no error.
    if (status.kind() != ClientConnectionStatus::Kind::needsPairing || !status.host())
        return std::nullopt;
    return ActionIntentError::notPaired(OutsideText::forShowing(status.host()->name),
                                        status.reason());
}

void ActionRunner::waitForHost(QObject *context, std::function<void(bool)> onDone)
{
    // Without the front or the session, the caller hears "not ready" rather than never hearing
    // anything.
    if (!m_front || !m_session) {
        CallerReply(context, std::move(onDone))(false);
        return;
    }
    m_front->waitUntilReady(m_connectionWait, context, std::move(onDone));
}

void ActionRunner::findAction(const QString &id, QObject *context,
                              std::function<void(Found)> onDone, IdForm form)
{
    // Read no further than an id written out can go: a longer text is refused by its length.
    const QString meant = form == IdForm::asHeld ? id : BusText::meant(id);
    if (const std::optional<ActionIntentError> refused = ActionIntentError::unusableID(meant)) {
        CallerReply(context, std::move(onDone))(Found{std::nullopt, std::nullopt, refused});
        return;
    }
    // A host that asks for its code answers nothing until the user enters it: waiting for it
    // would only end in a wrong guess at why.
    if (const std::optional<ActionIntentError> unpaired = notPaired()) {
        CallerReply(context, std::move(onDone))(Found{std::nullopt, std::nullopt, unpaired});
        return;
    }
    // The name is taken before the wait, so the not-connected text still names a host even if the
    // runner is gone by the time the wait ends.
    const QString hostName = hostNameForTexts();
    // The wait is held by the front, which may outlive this runner.
    waitForHost(
        context, [self = QPointer<ActionRunner>(this), id, form, hostName, onDone](bool ready) {
            // A runner destroyed during the wait leaves no session, so it is treated like a link
            // that never became ready. A pairing request that arrived during the wait is still
            // reported in preference to "not connected".
            HostSession *session = self ? self->session() : nullptr;
            if (!ready || !session) {
                const std::optional<ActionIntentError> unpaired =
                    self ? self->notPaired() : std::nullopt;
                onDone({std::nullopt, std::nullopt,
                        unpaired.value_or(ActionIntentError::notConnected(hostName))});
                return;
            }
            // The link can drop between the answer and this turn: no deck is no action.
            const std::optional<Deck> &deck = session->deck();
            if (!deck) {
                onDone({std::nullopt, std::nullopt, ActionIntentError::notConnected(hostName)});
                return;
            }
            const auto named = self->actionNamed(*deck, id, form);
            if (const auto *control = std::get_if<Control>(&named)) {
                onDone({*control, session->hostStates().state(*control), std::nullopt});
                return;
            }
            // Here the link is up, so when the host gives no name the text falls back to a phrase
            // that can open a sentence.
            const QString name = session->facts().hostInfo() ? session->facts().hostInfo()->hostName
                                                             : unnamedConnectedHost;
            onDone({std::nullopt, std::nullopt,
                    std::get<std::optional<ActionIntentError>>(named).value_or(
                        ActionIntentError::noSuchAction(id, name))});
        });
}

void ActionRunner::runAction(const QString &id, std::optional<bool> desiredState, QObject *context,
                             std::function<void(Ran)> onDone, IdForm form)
{
    // A QPointer is used so that, if the context is destroyed while the find is under way,
    // runFound receives null and sends no request.
    QPointer<QObject> guard(context);
    // An action is found only while this runner lives: found, it still does.
    findAction(
        id, context,
        [self = QPointer<ActionRunner>(this), desiredState, guard, onDone](const Found &found) {
            if (found.error) {
                onDone({QString(), found.error});
                return;
            }
            self->runFound(*found.control, desiredState, guard.data(), onDone);
        },
        form);
}

void ActionRunner::runFound(const Control &control, std::optional<bool> desiredState,
                            QObject *context, std::function<void(Ran)> onDone)
{
    const QString &title = control.title;
    // For a toggle with no desired state, a state is chosen below. A button keeps none, which
    // selects the "Done:" text.
    std::optional<bool> wanted = desiredState;
    switch (control.type) {
    case ControlType::button:
        // Only a call on the bus asks a button for a state: it names the bus method to use.
        if (desiredState) {
            onDone({QString(),
                    ActionIntentError::wrongKind(
                        title, QStringLiteral("is a button, so it can't be turned on or off: "
                                              "use Run"))});
            return;
        }
        break;
    case ControlType::toggle:
        if (!wanted) {
            const std::optional<ControlState> state = m_session->hostStates().state(control);
            // An unknown state, or one with no isOn, counts as off. So a toggle whose state has
            // not come in is turned on, and one last known as on is turned off.
            wanted = !(state && state->isOn.value_or(false));
        }
        break;
    case ControlType::metric:
        onDone({QString(), ActionIntentError::wrongKind(
                               title, QStringLiteral("is a readout, so there's nothing to run"))});
        return;
    }
    // The kind checks above answer even when the context is gone; from here on, a destroyed
    // context means no request and no answer.
    if (!context)
        return;
    m_session->requests().runControl(
        control, wanted, context, [title, wanted, onDone](const HostRequests::RunOutcome &outcome) {
            if (!outcome.ok) {
                onDone({QString(), ActionIntentError::failed(title, outcome.message)});
                return;
            }
            // A flipped switch says where it went, as one turned on or off does.
            if (!wanted)
                onDone({QStringLiteral("Done: ") + title + u'.', std::nullopt});
            else if (*wanted)
                onDone({title + QStringLiteral(" is on."), std::nullopt});
            else
                onDone({title + QStringLiteral(" is off."), std::nullopt});
        });
}

QString ActionRunner::valueText(const std::optional<ControlState> &state)
{
    if (!state)
        return QString();
    // A detail text takes precedence over the on/off flag; for example, a state with detail "21
    // °C" and isOn true reads "21 °C".
    if (state->detail)
        return *state->detail;
    if (state->isOn)
        return *state->isOn ? QStringLiteral("On") : QStringLiteral("Off");
    return QString();
}

} // namespace Quorvel
