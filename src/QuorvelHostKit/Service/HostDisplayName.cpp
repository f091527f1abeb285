/*
 * Each candidate is trimmed before its emptiness test, so a whitespace-only name falls through to
 * the next; the name chosen is clipped by UTF-8 bytes.
 */
#include "QuorvelHostKit/Service/HostDisplayName.h"

#include <QSysInfo>

namespace Quorvel {

QString hostDisplayName(const QString &prettyName)
{
    QString name = prettyName.trimmed();
    if (name.isEmpty()) {
        name = QSysInfo::machineHostName().trimmed();
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Quorvel");
    }
    return clipToUtf8Bytes(name, serviceNameMaxBytes);
}

} // namespace Quorvel
