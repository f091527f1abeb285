/*
 * Shuts the socket down before closing it, so copies held by started programs stop listening too.
 */
#include "Platform/Session/StopListening.h"

#include <QTcpServer>

#include <sys/socket.h>

namespace Quorvel {

void stopListening(QTcpServer &listener)
{
    if (const qintptr descriptor = listener.socketDescriptor(); descriptor >= 0)
        ::shutdown(int(descriptor), SHUT_RDWR);
    listener.close();
}

} // namespace Quorvel
