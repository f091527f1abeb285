#pragma once

#include "Platform/Session/BusConnectionLimits.h"
#include "Platform/Session/CallArgumentLimits.h"
#include "Platform/Session/SessionPresence.h"
#include "Platform/Session/UnderWayLimit.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelOutside/ActionEntity.h"
#include "QuorvelOutside/ActionRunner.h"
#include "QuorvelOutside/BusActions.h"
#include "QuorvelOutside/BusText.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Quorvel {

// The host's actions for scripts, on the session bus: run, turn on or off, read, and list them.
// Calls that reach the host answer late (they wait for the link and the host's result), so
// callers give a long time-out, for example `gdbus call --timeout 110`. Failures are D-Bus
// errors named com.vantrel.quorvel.Error.<Case> whose message is the text to show.
//
// The interface is described by hand: Qt's own description leaves answers unnamed and marks the
// lists with its C++ type, which means nothing to a script. It must name every slot and signal
// below with its D-Bus types.
class ActionsBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.vantrel.quorvel.Actions")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"com.vantrel.quorvel.Actions\">\n"
                "    <method name=\"Run\">\n"
                "      <arg name=\"id\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"text\" type=\"s\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"TurnOn\">\n"
                "      <arg name=\"id\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"text\" type=\"s\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"TurnOff\">\n"
                "      <arg name=\"id\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"text\" type=\"s\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"IsOn\">\n"
                "      <arg name=\"id\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"state\" type=\"b\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"GetValue\">\n"
                "      <arg name=\"id\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"value\" type=\"s\" direction=\"out\"/>\n"
                "      <arg name=\"dialog\" type=\"s\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"ListActions\">\n"
                "      <arg name=\"actions\" type=\"a(ssss)\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"ActionsByIds\">\n"
                "      <arg name=\"ids\" type=\"as\" direction=\"in\"/>\n"
                "      <arg name=\"actions\" type=\"a(ssss)\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"SearchActions\">\n"
                "      <arg name=\"text\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"actions\" type=\"a(ssss)\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <signal name=\"ActionsChanged\"/>\n"
                "  </interface>\n")
public:
    // Beside the application's own object at /com/vantrel/quorvel.
    static inline const QString objectPath = QStringLiteral("/com/vantrel/quorvel/Actions");
    static inline const QString interfaceName = QStringLiteral("com.vantrel.quorvel.Actions");
    // Calls waiting for their answer (for the link, then for the host's result) that are kept at
    // once; each holds its message and its wait. Far beyond what scripts ask in parallel; past it
    // a call is refused at once with org.freedesktop.DBus.Error.LimitsExceeded.
    static constexpr int maxWaitingCalls = 64;
    // The ids one ActionsByIds may name: far beyond the few a script keeps, while each call stays
    // a moment's work. A longer list is refused whole (LimitsExceeded) before an id is read.
    static constexpr int maxIdsPerCall = 256;
    // The longest text a search may be: the longest title a host's message can carry, as the bus
    // lists it (every character a NUL, six bytes in the message and written out on the bus). A
    // longer text is in no title, and is refused before it is read.
    static constexpr qsizetype longestSearch =
        LinkParameters::maxMessageSize / 6 * BusText::longestWrittenOut;
    // Every member that takes a text, with the longest it may be (an id however written out,
    // a search), and the most ids a list may hold. Each call is checked against it before
    // anything else is done with it.
    static const CallArgumentLimits &argumentLimits();

    // The most this program's answers may hold that the bus has not taken yet when a call comes:
    // a few lists of a deck at the message limit. Past it the bus has fallen behind (a flood of
    // calls whose callers, or the daemon, read their answers more slowly than they ask), and
    // every call is refused at once with LimitsExceeded, whose answer is small, until it has
    // caught up; else the answers would wait here without bound.
    static constexpr qint64 mostUnsentBytes = 8 * 1024 * 1024;
    // How much of a connection's answers the bus has yet to take.
    using UnsentBytes = std::function<qint64(const QDBusConnection &)>;

    // Without a runner the object may go on the bus before the program is built (see serve).
    explicit ActionsBusService(ActionRunner *runner = nullptr, QObject *parent = nullptr,
                               UnsentBytes unsent = BusConnectionLimits::unsentBytes);

    // Puts the object on the connection's object path; false when the path is taken.
    bool registerOn(QDBusConnection connection);
    // The same through the program's presence on the bus (the launcher's, before the name is
    // claimed); false without a bus too.
    bool registerOn(SessionPresence &presence);
    // Whether registerOn succeeded.
    bool registered() const { return m_registered; }
    // Answers calls with runner's host. Until then calls are refused: the program exports this
    // object before it takes its bus name, so that the call that started it through the bus
    // finds it, and gives it the runner before that call is read.
    void serve(ActionRunner *runner);

    // The calls whose answer is still to come.
    int waitingCalls() const { return m_waiting.count(); }

public slots:
    // Runs a button or flips a switch; answers the text to show.
    QString Run(const QString &id);
    QString TurnOn(const QString &id);
    QString TurnOff(const QString &id);
    // Whether the action's last known state is on.
    bool IsOn(const QString &id);
    // The action's value, and the sentence that says it.
    QString GetValue(const QString &id, QString &dialog);

    // The host's actions (the last deck while no host is connected), in deck order.
    QList<Quorvel::ActionEntity> ListActions();
    QList<Quorvel::ActionEntity> ActionsByIds(const QStringList &ids);
    QList<Quorvel::ActionEntity> SearchActions(const QString &text);

signals:
    // The host's deck changed: listed actions may have come or gone.
    void ActionsChanged();

private:
    QString runLater(const QString &id, std::optional<bool> desiredState);
    // Finds the action the current call names and answers the call with reply, later; or with
    // the error that kept it from being found.
    void answerFound(
        const QString &id,
        std::function<QDBusMessage(const QDBusMessage &call, const ActionRunner::Found &found)>
            reply);
    // Counts the current call among the waiting ones for as long as its handler holds the token;
    // none, and the call answered with an error, when too many wait already.
    std::shared_ptr<const void> admitCall();
    // The visible deck as the bus lists it, made again only after the deck changed.
    const BusActions &listed();
    // Takes over the reply of the current call.
    QDBusMessage delayReply();
    // Answers the current call with an error while there is no runner yet, while the bus has yet
    // to take more than mostUnsentBytes of the answers, or when it carries more than
    // argumentLimits allows. Every member goes through it first.
    bool refusedAtOnce();

    ActionRunner *m_runner = nullptr;
    UnsentBytes m_unsent;
    bool m_registered = false;
    UnderWayLimit m_waiting{maxWaitingCalls};
    // The list answered until the deck shown (the live one, else the one kept) changes.
    std::optional<BusActions> m_listed;
};

} // namespace Quorvel
