#pragma once

#include "QuorvelCore/Model/Message.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWebSocket;

namespace Quorvel {

// The negotiated version and suite as a user reads them, e.g. "TLS 1.2 / 0xA8".
QString tlsSummary(quint16 version, quint16 cipherSuite);
// The summary of a connection's TLS session; nothing before a session is negotiated.
std::optional<QString> tlsSummary(const QSslConfiguration &session);

// One message as the compact JSON text that travels in one WebSocket text message; nothing
// (with the reason in `error`) when it does not encode or when its encoding is larger than the
// peer accepts, which would close the link on its side.
std::optional<QString> encodeForLink(const Message &message, QString *error = nullptr);

// Where a link's messages are decoded: on the thread that reads the link, or aside, on Qt's
// thread pool. A message of the largest size takes tens of milliseconds to decode, hundreds on a
// loaded machine: a remote decodes aside, so that a host sending such messages one after another
// does not hold its event loop. Messages decoded aside still arrive in order, on the reading
// thread, and all of them before the end of the link. As reading goes on meanwhile, a peer that
// sends faster than its messages are decoded could make them wait without bound: past
// maxWaitingText bytes of text waiting the link ends, with an error. A message of at most
// maxDecodedInPlace bytes that comes when none waits is decoded at once even aside: it takes
// less than the two hand-offs between threads (a run's result or a state change, which every
// press waits for), and nothing is before it to pass.
enum class Decoding { inPlace, aside };
inline constexpr qint64 maxWaitingText = 8 * 1024 * 1024;
inline constexpr qint64 maxDecodedInPlace = 16 * 1024;

// Reads every WebSocket message of `socket`, text and binary alike, as one Message each:
// onMessage gets those that decode (the others are dropped and reading goes on), and onEnd is
// called exactly once when the link ends, with the error when it did not end cleanly. Pings and
// pongs are the socket's own business. Both callbacks stop when `context` is destroyed.
void receiveMessages(QWebSocket *socket, QObject *context,
                     std::function<void(Message &&)> onMessage,
                     std::function<void(const std::optional<QString> &error)> onEnd,
                     Decoding decoding = Decoding::inPlace);

} // namespace Quorvel
