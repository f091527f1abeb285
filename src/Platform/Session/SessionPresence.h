#pragma once

#include "Platform/Session/ApplicationCalls.h"
#include "Platform/Session/BusNameWatch.h"
#include "Platform/Session/InstanceClaim.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace Quorvel {

// The program's presence on the desktop's session bus, for the launcher: its objects there
// (org.freedesktop.Application, whose calls come out as the signals below, and the program's own
// objects), the claim of its well-known name together with the home lock, the watch for another
// program's name, and passing a start's request to the copy that runs, on this bus or on the bus
// the lock holder's note names. Nothing here waits for another program: answers come later,
// from the event loop, never after the context given is gone.
class SessionPresence : public QObject {
    Q_OBJECT

public:
    // How passing a request to the lock holder's bus ended.
    enum class Passed {
        // Every call arrived.
        yes,
        // Its bus could not be reached; `error` says why.
        busUnreachable,
        // The name there is not the holder's, or a call did not arrive.
        notTaken,
    };
    struct PassedElsewhere {
        Passed passed = Passed::notTaken;
        QString error;
    };

    using QObject::QObject;

    // The name the program claims on the bus.
    virtual QString busName() const = 0;
    // Puts org.freedesktop.Application on the bus at the path made from the name: before the
    // name is claimed, so that a call queued for it while the program was started by the bus
    // finds its object. Nothing without a bus.
    virtual void exportApplication() = 0;
    // Puts one of the program's objects (its slots and signals) on the bus at `path`; false
    // without a bus or when the path is taken.
    virtual bool exportObject(const QString &path, QObject *object) = 0;

    virtual InstanceClaim::Outcome claim() = 0;
    virtual void release() = 0;
    virtual bool ownsName() const = 0;
    // The note of the copy that holds the home lock, as it stands.
    virtual std::optional<HomeLock::Holder> holder() const = 0;
    // Why the home lock could not be taken and how to mend it, after a claim that could not
    // take it.
    virtual QString lockProblem() const = 0;

    virtual BusNameWatch &names() = 0;

    // Sends the calls to the copy that owns the name on this bus, one after the other; `done`
    // says whether every one arrived.
    virtual void passOn(const ApplicationCalls &calls, QObject *context,
                        std::function<void(bool)> done) = 0;
    // Sends the calls to the lock holder on the bus its note names, once the bus says the name
    // there is the holder's.
    virtual void passOnElsewhere(const HomeLock::Holder &holder, const ApplicationCalls &calls,
                                 QObject *context, std::function<void(PassedElsewhere)> done) = 0;

signals:
    void activated(const QVariantMap &platformData);
    void opened(const QStringList &uris, const QVariantMap &platformData);
    void actionActivated(const QString &actionName, const QVariantList &parameter,
                         const QVariantMap &platformData);
    // The bus this copy was on is gone: its session ended (or its daemon did), and with it the
    // name and every object the copy had there. Once, and only for a copy that had a bus.
    void busEnded();
};

} // namespace Quorvel
