#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

// Programs of another user of this computer, for tests of what tells users apart. Only root can
// become another user; the account "nobody", which every Linux system has, is used, so no
// account is made or left behind.
namespace Quorvel::OtherUser {

// The user "nobody" of Debian and most systems.
inline constexpr uid_t nobody = 65534;

// Whether this test can run programs as nobody: it runs as root and setpriv is installed.
inline bool available()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// A program of nobody's that opens a TCP connection to address:port and holds it, reading, until
// the other end closes it; then it ends. Started, not yet connected.
inline std::unique_ptr<QProcess> holdingConnection(const QHostAddress &address, quint16 port)
{
    auto process = std::make_unique<QProcess>();
    const QString id = QString::number(nobody);
    // bash opens the connection itself; cat reads until the other end closes it.
    process->start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                    QStringLiteral("--clear-groups"), QStringLiteral("bash"), QStringLiteral("-c"),
                    QStringLiteral("exec 3<>/dev/tcp/\"$1\"/\"$2\" && exec cat <&3"),
                    QStringLiteral("bash"), address.toString(), QString::number(port)});
    return process;
}

} // namespace Quorvel::OtherUser
