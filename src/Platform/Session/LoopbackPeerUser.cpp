#include "Platform/Session/LoopbackPeerUser.h"
#include "Platform/Files/FileRead.h"

#include <QAbstractSocket>
#include <QFile>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Quorvel::LoopbackPeerUser {

namespace {

// How long the kernel may take to answer a lookup; it answers within the request.
constexpr suseconds_t answerWaitMicroseconds = 100'000;
// A line of /proc/net/tcp6 is about 180 bytes; the tables are read a line at a time.
constexpr qint64 longestTableLine = 512;
// The socket table of a busy computer: some hundred thousand sockets of about 150 bytes each.
constexpr qsizetype socketTableBytes = 64 * 1024 * 1024;

// States in which a socket still has the owner that made it: not a listener, nor the bare
// remains of a closed connection (TIME_WAIT) or of one being accepted, which answer as root's.
// (The kernel's TCP_NEW_SYN_RECV, which no header outside the kernel's own names.)
constexpr int newSynReceived = 12;
constexpr quint32 ownedStates =
    ~((1U << TCP_LISTEN) | (1U << TCP_TIME_WAIT) | (1U << TCP_CLOSE) | (1U << newSynReceived));
// The same states as /proc/net/tcp writes them (hexadecimal, two digits).
bool ownedState(const QByteArray &state)
{
    bool read = false;
    const uint number = state.toUInt(&read, 16);
    return read && number < 32 && (ownedStates & (1U << number)) != 0;
}

// An address as the kernel holds it: four 32-bit words in network order (IPv4: the first).
struct KernelAddress {
    int family = AF_UNSPEC;
    std::array<quint32, 4> words{};
};

KernelAddress kernelAddress(const QHostAddress &address)
{
    KernelAddress result;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        result.family = AF_INET;
        result.words[0] = qToBigEndian(ipv4);
        return result;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return result;
    result.family = AF_INET6;
    const Q_IPV6ADDR ipv6 = address.toIPv6Address();
    std::memcpy(result.words.data(), ipv6.c, sizeof ipv6.c);
    return result;
}

// The closing descriptor of a netlink socket.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<uid_t> of(const QAbstractSocket &connection)
{
    const Ends ends{connection.localAddress(), connection.localPort(), connection.peerAddress(),
                    connection.peerPort()};
    if (const std::optional<uid_t> owner = fromSocketDiagnostics(ends))
        return owner;
    return fromProcTables(ends);
}

std::optional<uid_t> fromSocketDiagnostics(const Ends &ends)
{
    const KernelAddress peer = kernelAddress(ends.peer);
    const KernelAddress local = kernelAddress(ends.local);
    if (peer.family == AF_UNSPEC || peer.family != local.family)
        return std::nullopt;
    const Descriptor netlink{::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    if (netlink.fd < 0)
        return std::nullopt;
    const timeval wait{0, answerWaitMicroseconds};
    ::setsockopt(netlink.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    // The peer's socket: its own end is the peer's, its other end ours.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = quint8(peer.family);
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ownedStates;
    query.request.id.idiag_sport = qToBigEndian(ends.peerPort);
    query.request.id.idiag_dport = qToBigEndian(ends.localPort);
    std::memcpy(query.request.id.idiag_src, peer.words.data(), sizeof peer.words);
    std::memcpy(query.request.id.idiag_dst, local.words.data(), sizeof local.words);
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.fd, &query, sizeof query, 0, reinterpret_cast<sockaddr *>(&kernel),
                 sizeof kernel) != ssize_t(sizeof query))
        return std::nullopt;

    alignas(nlmsghdr) std::array<char, 8192> answer{};
    ssize_t length = 0;
    do {
        length = ::recv(netlink.fd, answer.data(), answer.size(), 0);
    } while (length < 0 && errno == EINTR);
    if (length < ssize_t(NLMSG_LENGTH(sizeof(inet_diag_msg))))
        return std::nullopt;
    const auto *header = reinterpret_cast<const nlmsghdr *>(answer.data());
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || !NLMSG_OK(header, quint32(length)) ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto *found = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
    // The lookup falls back to a socket listening on the peer's port when no connection
    // matches; only the connection itself answers.
    if (found->idiag_state >= 32 || (ownedStates & (1U << found->idiag_state)) == 0 ||
        found->id.idiag_sport != query.request.id.idiag_sport ||
        found->id.idiag_dport != query.request.id.idiag_dport ||
        std::memcmp(found->id.idiag_src, peer.words.data(), sizeof peer.words) != 0 ||
        std::memcmp(found->id.idiag_dst, local.words.data(), sizeof local.words) != 0)
        return std::nullopt;
    return uid_t(found->idiag_uid);
}

std::optional<uid_t> fromProcTables(const Ends &ends)
{
    const KernelAddress peer = kernelAddress(ends.peer);
    const KernelAddress local = kernelAddress(ends.local);
    if (peer.family == AF_UNSPEC || peer.family != local.family)
        return std::nullopt;
    // Each end as the table writes it: the address's words as the machine reads them, in hex,
    // then the port.
    const auto endText = [family = peer.family](const KernelAddress &address, quint16 port) {
        QByteArray text;
        const int words = family == AF_INET ? 1 : 4;
        for (int i = 0; i < words; ++i)
            text += QByteArray::number(address.words[size_t(i)], 16).rightJustified(8, '0');
        return (text + ':' + QByteArray::number(port, 16).rightJustified(4, '0')).toUpper();
    };
    const QByteArray peerEnd = endText(peer, ends.peerPort);
    const QByteArray localEnd = endText(local, ends.localPort);
    const FileRead table = FileRead::read(peer.family == AF_INET ? QStringLiteral("/proc/net/tcp")
                                                                 : QStringLiteral("/proc/net/tcp6"),
                                          socketTableBytes);
    if (!table.bytes)
        return std::nullopt;
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ...": the peer's socket is
    // the one whose own end is the peer's.
    const QList<QByteArray> lines = table.bytes->split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QList<QByteArray> fields =
            lines.at(index).left(longestTableLine).simplified().split(' ');
        if (fields.size() > 7 && fields[1] == peerEnd && fields[2] == localEnd &&
            ownedState(fields[3])) {
            bool read = false;
            const uint owner = fields[7].toUInt(&read);
            return read ? std::optional<uid_t>(uid_t(owner)) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace Quorvel::LoopbackPeerUser
