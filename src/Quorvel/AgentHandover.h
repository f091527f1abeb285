#pragma once

#include "Platform/Clock.h"
#include "Platform/Session/BusNameWatch.h"
#include "Platform/Session/LoginAgentUnit.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

// A copy started by hand while start at login is on gives way to the login agent, so that the
// copy that runs is always the agent. It starts the agent's unit and waits until the agent owns
// the program's bus name; only then has the hand-over happened. An agent that does not come up
// (its unit names a program that is gone, it fails at once) leaves this copy running, and the
// guard keeps any copy from trying again within a minute. systemd and the bus are never waited
// for: every answer comes through the event loop.
class AgentHandover : public QObject {
    Q_OBJECT

public:
    // The time of the last hand-over that was tried.
    static inline const QString lastHandoverKey = QStringLiteral("Quorvel.lastAgentHandover");
    // No copy hands over twice within this time, so a failing agent cannot start a loop.
    static constexpr std::chrono::seconds guardInterval{60};
    // The agent starts in well under a second; a slower one counts as failed.
    static constexpr std::chrono::milliseconds defaultAgentWait{10000};

    struct Options {
        // When a hand-over is tried (its UTC time).
        Clock clock;
        std::chrono::milliseconds agentWait = defaultAgentWait;
        // Whether this process is the agent itself.
        bool isAgent = LoginAgentUnit::isRunningAsAgent();
    };

    AgentHandover(const LoginAgentUnit &unit, BusNameWatch &names, Options options,
                  QObject *parent = nullptr);
    ~AgentHandover() override;

    // Reads whether start at login is on, without waiting; `ready` is called once from the event
    // loop when shouldHandOver() can tell. The agent itself reads nothing.
    void readUnit(std::function<void()> ready);
    // Whether to hand over now: start at login was enabled when readUnit() asked (never when it
    // did not answer), this is not the agent, and no hand-over was tried within the guard
    // interval. When it says yes it records the time first, so a hand-over that then fails
    // blocks the next one too.
    bool shouldHandOver();
    // Starts the agent and waits for busName to get an owner. Ends with finished().
    void start(const QString &busName);

signals:
    // True once the agent owns the bus name; false when it could not be started or did not come
    // up in time (logged).
    void finished(bool handedOver);

private:
    void finish(bool handedOver, const QString &why = {});

    const LoginAgentUnit &m_unit;
    BusNameWatch &m_names;
    Options m_options;
    std::optional<LoginAgentUnit::Status> m_status;
    // What the answers of one hand-over belong to: gone when it finished, so that a late answer
    // (systemctl's, the bus's) goes nowhere.
    QPointer<QObject> m_attempt;
    QTimer m_timeout;
};

} // namespace Quorvel
