#pragma once

#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelCore/Model/Control.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelOutside/ActionIntentError.h"
#include "QuorvelOutside/BusActions.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace Quorvel {

// The one road by which scripts and links reach the host's actions: wait for the remote's session
// with the host, find the action, check its kind against what is asked and run it. Nothing here
// opens a connection of its own. It takes the remote's front (the wait, the remembered host) and
// its session, not the model.
class ActionRunner : public QObject {
    Q_OBJECT
public:
    // How long a caller waits for the link to the host.
    static constexpr std::chrono::milliseconds defaultConnectionWait{std::chrono::seconds(10)};

    // How a caller's id names an action: as the deck holds it (links), or as a list on the bus
    // gave it, which writes out what the bus can't carry (see BusText).
    enum class IdForm { asHeld, asListedOnTheBus };

    // A found action, or why there is none.
    struct Found {
        std::optional<Control> control;
        std::optional<ControlState> state;
        std::optional<ActionIntentError> error;
    };
    // The text to show after a run, or why it did not work.
    struct Ran {
        QString text;
        std::optional<ActionIntentError> error;
    };

    // Waiting starts the front's search for hosts when it is not running, whatever the remote
    // role: a script or a link asks for the host now, while the role decides what the menu shows.
    // Without the front or the session (missing or gone) the host is never ready: nothing is
    // found and nothing runs.
    ActionRunner(RemoteFront *front, HostSession *session,
                 std::chrono::milliseconds connectionWait = defaultConnectionWait,
                 QObject *parent = nullptr);

    RemoteFront *front() const { return m_front; }
    HostSession *session() const { return m_session; }

    // The host's name for texts: the connected host, else the remembered one, else a phrase.
    QString hostNameForTexts() const;
    // Why the host can't be reached when the session waits for the host's pairing code.
    std::optional<ActionIntentError> notPaired() const;

    // Answers whether the link is ready (connected, deck and first states in), waiting at most the
    // connection wait.
    void waitForHost(QObject *context, std::function<void(bool)> onDone);
    // Finds the live deck's action with that id, with its last known state. An id that no action
    // can have (empty, or longer than the host takes) is refused at once, without waiting. Two
    // actions that one id names on the bus are not told apart: neither is found.
    void findAction(const QString &id, QObject *context, std::function<void(Found)> onDone,
                    IdForm form = IdForm::asHeld);
    // Runs the action: a button with no desired state, a switch on, off, or flipped from its last
    // known position when none is asked.
    void runAction(const QString &id, std::optional<bool> desiredState, QObject *context,
                   std::function<void(Ran)> onDone, IdForm form = IdForm::asHeld);

    // The text an action's value reads as: its detail, else "On" or "Off", else empty.
    static QString valueText(const std::optional<ControlState> &state);

private:
    // The live deck's action that id names, or why none is found (none: no action has it).
    std::variant<Control, std::optional<ActionIntentError>>
    actionNamed(const Deck &deck, const QString &id, IdForm form);
    void runFound(const Control &control, std::optional<bool> desiredState, QObject *context,
                  std::function<void(Ran)> onDone);

    QPointer<RemoteFront> m_front;
    QPointer<HostSession> m_session;
    std::chrono::milliseconds m_connectionWait;
    // The live deck as the bus lists it, made when a caller first names an action in it.
    std::optional<BusActions> m_listedLive;
};

} // namespace Quorvel
