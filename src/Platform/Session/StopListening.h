#pragma once

class QTcpServer;

namespace Quorvel {

// Ends `listener` for every copy of its socket, then closes it. A program being started holds a
// copy of every descriptor of this process from its clone until its exec, the listener's too:
// closed only, the socket goes on listening in that copy, keeps its port taken and lets
// connections queue there that nobody takes. Shut down first, it stops listening at once, so
// the port is free again and a connection is refused. Every listener the program lets go ends
// this way.
void stopListening(QTcpServer &listener);

} // namespace Quorvel
