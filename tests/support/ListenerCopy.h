#pragma once

#include <QDir>
#include <QStringList>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A copy of this process's descriptor that listens on `port` (IPv4 or IPv6), held as a program
// being started holds its copy of every descriptor from its clone until its exec; closed when
// this goes. Invalid when no descriptor of this process listens there.
class ListenerCopy {
public:
    explicit ListenerCopy(quint16 port)
    {
        const QStringList names =
            QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const int fd = name.toInt();
            if (listeningPort(fd) == port) {
                m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                return;
            }
        }
    }
    ~ListenerCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListenerCopy(const ListenerCopy &) = delete;
    ListenerCopy &operator=(const ListenerCopy &) = delete;

    bool isValid() const { return m_fd >= 0; }

private:
    // The port `fd` listens on; 0 when it is no listening TCP socket.
    static quint16 listeningPort(int fd)
    {
        int listening = 0;
        socklen_t length = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
            return 0;
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return 0;
        if (address.ss_family == AF_INET6)
            return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
        if (address.ss_family == AF_INET)
            return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        return 0;
    }

    int m_fd = -1;
};
