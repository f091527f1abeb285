/*
 * Turns host values into the words the set-up and settings show. Each overload that takes a
 * coordinator reads the values and passes them to the plain overload, so each rule is written once
 * and can be checked with plain values.
 */
#include "QuorvelSetup/HostSettingsWording.h"

#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelOutside/DiagnosticReport.h"

namespace Quorvel {

namespace {

// A failed listener's status line begins with this prefix, and the rest of the line is the error.
const QString failedPrefix = QStringLiteral("failed: ");

} // namespace

QString HostSettingsWording::connectedText(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("No devices") : names.join(QStringLiteral(", "));
}

QString HostSettingsWording::savedInText(const QString &path, const QString &home)
{
    return DiagnosticReport::homeRelative(path, home);
}

// For example, "failed: port taken" gives "port taken"; any line without the prefix, empty ones
// included, gives none.
std::optional<QString> HostSettingsWording::listenerFailure(const QString &listenerStatus)
{
    if (!listenerStatus.startsWith(failedPrefix))
        return std::nullopt;
    return listenerStatus.mid(failedPrefix.size());
}

QString HostSettingsWording::listenerFailureText(const QString &error)
{
    return QStringLiteral(
               "Devices can't reach this computer: the host couldn't start listening (") +
           error + QStringLiteral(").");
}

// A listener failure is reported before a missing port. An empty result, from a working listener
// that has a port, means the editor can open.
QString HostSettingsWording::editUnavailableReason(const QString &listenerStatus, bool hasPort)
{
    if (const std::optional<QString> error = listenerFailure(listenerStatus))
        return QStringLiteral("Can't edit: the host isn't listening (") + *error +
               QStringLiteral(").");
    if (!hasPort)
        return QStringLiteral("The host is starting…");
    return {};
}

// Example: wished, running, no lock held and problem "denied" gives the warning; the same with an
// empty problem gives nothing, because the lock is still being asked for.
QString HostSettingsWording::keepAwakeWarning(bool wished, bool running, bool lockHeld,
                                              const QString &problem)
{
    // No reason yet means a lock is still being asked for. The reason itself is the services'
    // own error texts, which say nothing to a reader of the settings; the log has them.
    if (!wished || !running || lockHeld || problem.isEmpty())
        return {};
    return QStringLiteral("Nothing keeps this computer awake now: the system didn't let Quorvel "
                          "hold off sleep. The details are in Quorvel's log.");
}

QString HostSettingsWording::editUnavailableReason(const HostCoordinator &host)
{
    return editUnavailableReason(host.listenerStatus().text(), host.port().has_value());
}

QString HostSettingsWording::keepAwakeWarning(const HostCoordinator &host)
{
    // Wanted, held and problem all come from the coordinator's keep-awake state, and running from
    // the coordinator itself.
    return keepAwakeWarning(host.keepAwake().wanted(), host.running(), host.keepAwake().held(),
                            host.keepAwake().problem());
}

} // namespace Quorvel
