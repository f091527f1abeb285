#pragma once

#include "Platform/Session/ApplicationCalls.h"
#include "Platform/Session/CallArgumentLimits.h"
#include "Platform/Session/UnderWayLimit.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>

namespace Quorvel {

// The program's side of org.freedesktop.Application: how desktop launchers, links and later
// copies of the program hand their requests to the copy that runs. Exported at the object path
// made from the bus name; each call becomes a signal.
class ApplicationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr char interfaceName[] = "org.freedesktop.Application";
    static constexpr const char *callerProcessKey = ApplicationCalls::callerProcessKey;
    // Calls waiting for the bus to name their caller, each holding its arguments: far beyond
    // what a desktop sends at once. Past it a call is refused at once (LimitsExceeded), so a
    // program calling without end makes this one keep only so much.
    static constexpr int maxWaitingCalls = 64;
    // The links one Open may carry, and the longest: a desktop passes the one link opened, and a
    // link names an action by an id of at most 128 characters or by its title. A call beyond
    // either is refused whole before a link of it is read.
    static constexpr int maxLinksPerCall = 16;
    static constexpr int longestLink = 8192;
    // The limits above, by member.
    static const CallArgumentLimits &argumentLimits();

    // Who is asked for a caller's process id (org.freedesktop.DBus's
    // GetConnectionUnixProcessID): the bus daemon, or a stand-in in tests.
    struct CallerLookup {
        QString service = QStringLiteral("org.freedesktop.DBus");
        QString path = QStringLiteral("/org/freedesktop/DBus");
        // QtDBus's own default when negative.
        std::chrono::milliseconds timeout{-1};
    };

    explicit ApplicationService(QObject *parent = nullptr);
    explicit ApplicationService(CallerLookup lookup, QObject *parent = nullptr);

    // "/com/vantrel/quorvel" for "com.vantrel.quorvel", as freedesktop.org desktop entries make
    // it.
    static QString objectPath(const QString &busName);

public slots:
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &actionName, const QVariantList &parameter,
                        const QVariantMap &platformData);

private:
    // Tells the call with the caller's process id added. A call from the bus is answered late,
    // once the bus has said who called (or failed to), right after it was told: the event loop
    // runs meanwhile, and the caller learns its request arrived only once it was taken.
    void withCaller(QVariantMap platformData, std::function<void(const QVariantMap &)> tell);
    // Answers the call with the refusal's error.
    void refuse(const CallArgumentLimits::Refusal &refusal);

    CallerLookup m_lookup;
    UnderWayLimit m_waiting{maxWaitingCalls};

signals:
    void activated(const QVariantMap &platformData);
    void opened(const QStringList &uris, const QVariantMap &platformData);
    void actionActivated(const QString &actionName, const QVariantList &parameter,
                         const QVariantMap &platformData);
};

} // namespace Quorvel
