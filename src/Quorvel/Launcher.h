#pragma once

#include "Platform/Session/SessionPresence.h"
#include "Quorvel/AgentHandover.h"
#include "Quorvel/LaunchRequest.h"
#include "QuorvelOutside/ActionsBusService.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

// Decides, before anything else is built, whether this copy is the one to run. Through the
// program's presence on the session bus (handed in) it exports the org.freedesktop.Application
// object and the actions' object and then asks for the program's bus name without queueing: a call
// that starts the program through the bus is read once the name is taken, and finds the object it
// names. Then it takes the home lock, which a copy on another bus (or without one) may hold. A copy
// that loses either passes its request to the one that won (through the other copy's bus when that
// is another one) and ends, or says why it can't. The winner gives way to the login agent when it
// should, passes its request on once the agent owns the name and ends; when the agent does not come
// up it takes the name back and runs. Everything that arrives on the bus later comes out of
// requested().
class Launcher : public QObject {
    Q_OBJECT

public:
    static inline const QString defaultBusName = QStringLiteral("com.vantrel.quorvel");

    struct Options {
        // How long a copy that found the lock held waits for the holder's word of where it is
        // reached: the holder writes it right after taking the lock.
        std::chrono::milliseconds holderWait{2000};
        LoginAgentUnit::Options loginAgent;
        AgentHandover::Options handover;
    };

    Launcher(LaunchRequest request, std::unique_ptr<SessionPresence> presence, Options options,
             QObject *parent = nullptr);
    ~Launcher() override;

    // Call once the event loop runs; ends with runHere(), endHere() or cannotRun().
    void start();

    const LaunchRequest &request() const { return m_request; }
    // On the bus from start(); the program gives it its runner when it runs here (serve), which
    // happens before any call to it is read.
    ActionsBusService &actions() { return m_actions; }

signals:
    // This copy is the one to run: build the application now.
    void runHere();
    // This copy ends with the status; its request went to the copy that runs.
    void endHere(int status);
    // This copy can't tell whether another one runs for its home (the home lock could not be
    // taken) and must not run: why says so and how to mend it, for the user to see. The
    // program ends once it is said.
    void cannotRun(const QString &why);
    // A request passed on by a later copy or a desktop launcher.
    void requested(const Quorvel::LaunchRequest &request);
    // The session bus of this copy, which runs here, is gone: its session ended. The copy quits,
    // so that its home lock does not keep the next session's copy from running.
    void sessionEnded();

private:
    void claimed(InstanceClaim::Outcome outcome);
    void handOverFinished(bool handedOver);
    void passOnAndEnd();
    // Passes the request to the copy that holds the home lock, on the bus its note names.
    void passOnElsewhere();
    void passOnTo(const HomeLock::Holder &holder);
    // Ends, saying why the request was not passed to the copy that holds the lock.
    void stopElsewhere(const QString &why);
    // The note of the copy that holds the lock, once it names a process that runs, or none when
    // holderWait passed first: at once when the note is there already, else later, from the
    // event loop, which runs meanwhile.
    void waitForHolder(std::function<void(std::optional<HomeLock::Holder>)> found);
    static LaunchRequest requestFrom(const QVariantMap &platformData);

    LaunchRequest m_request;
    Options m_options;
    std::unique_ptr<SessionPresence> m_presence;
    ActionsBusService m_actions;
    LoginAgentUnit m_unit;
    AgentHandover m_handover;
    bool m_runsHere = false;
};

} // namespace Quorvel
