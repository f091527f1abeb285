#pragma once

#include "Platform/Session/HomeLock.h"

#include <QDBusConnection>
#include <QString>

namespace Quorvel {

// One running copy per home. On the session bus the copy that owns the well-known name is the
// one that runs; the name is asked for without queueing, so of two copies started together
// exactly one gets it and the other learns at once that it lost. Copies on different buses (two
// logins, a copy started without the session's bus) each get their bus's name, so the home lock
// in the data folder decides between them: the copy that owns its bus's name, or has no bus,
// runs only when it also holds the lock, and leaves a note there saying on which bus it answers.
class InstanceClaim {
public:
    enum class Outcome {
        // This copy holds the lock (and the name on its bus, when it has one): it runs.
        primary,
        // Another copy owns the name on this bus: this one hands its request over there and ends.
        secondary,
        // Another copy holds the lock, on another bus or none: this one hands its request over
        // where the holder's note says, or says why it can't, and ends.
        elsewhere,
        // This copy holds the lock, but its bus would not give it the name: it runs alone.
        unavailable,
        // The lock could not be taken (lockProblem() says why and what to do): whether another
        // copy runs for this home can't be told, so this one gives up the name and does not
        // run. Two copies of one home would host from one deck and write one code file.
        lockUnavailable,
    };

    // homeFolder: the program's data folder. busAddress: where this copy's bus is reached, for
    // the note (sessionBusAddress() for the session bus).
    InstanceClaim(QDBusConnection bus, QString busName, QString homeFolder, QString busAddress);
    ~InstanceClaim();

    Outcome claim();
    // Gives the lock and the name up, so that another copy can take them.
    void release();
    // Whether this copy owns the name on its bus.
    bool ownsName() const { return m_ownsName; }
    bool hasBus() const { return m_bus.isConnected(); }
    const QString &busName() const { return m_busName; }
    // Why the lock could not be taken and how to mend it, after lockUnavailable.
    QString lockProblem() const { return m_lock.problem(); }
    // The note of the copy that holds the lock.
    std::optional<HomeLock::Holder> holder() const { return m_lock.readHolder(); }

    // Where a program reaches the session bus this process connects to: DBUS_SESSION_BUS_ADDRESS,
    // else the bus socket in the runtime folder (where D-Bus looks next); empty when neither.
    static QString sessionBusAddress();

private:
    QDBusConnection m_bus;
    QString m_busName;
    QString m_busAddress;
    HomeLock m_lock;
    bool m_ownsName = false;
};

} // namespace Quorvel
