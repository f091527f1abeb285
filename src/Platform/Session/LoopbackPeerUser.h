#pragma once

#include <QHostAddress>

#include <optional>

#include <sys/types.h>

class QAbstractSocket;

// Who owns the other end of a TCP connection made on this computer: the kernel keeps each
// socket's owner, which tells a connection from another user's program apart from one of our
// own on the loopback address, where anyone may connect. None when the other end is gone
// (its socket closed), is not on this computer, or neither way of asking answers.
namespace Quorvel::LoopbackPeerUser {

// One TCP connection by its two ends, as seen from our side.
struct Ends {
    QHostAddress local;
    quint16 localPort = 0;
    QHostAddress peer;
    quint16 peerPort = 0;
};

// Our connected socket's peer's owner: the socket diagnostics first, then the tables in /proc.
std::optional<uid_t> of(const QAbstractSocket &connection);

// The two ways of asking, for tests. The socket diagnostics (netlink's sock_diag) look the
// peer's socket up by its exact ends; the tables /proc/net/tcp and tcp6 list every socket.
std::optional<uid_t> fromSocketDiagnostics(const Ends &ends);
std::optional<uid_t> fromProcTables(const Ends &ends);

} // namespace Quorvel::LoopbackPeerUser
