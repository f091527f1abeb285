#pragma once

#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/Message.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>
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
// thread, and all of them before the end of the link. Past holdReadingAbove bytes of text
// waiting, the link is not read until less than readAgainBelow waits: a peer that sends faster
// than its messages are decoded and handed on waits in TCP, and the link stays. Past
// maxWaitingText (reached only when decoding stops for many seconds) the link ends, with an
// error. A message of at most maxDecodedInPlace bytes that comes when none waits is decoded at
// once even aside: it takes less than the two hand-offs between threads (a run's result or a
// state change, which every press waits for), and nothing is before it to pass.
enum class Decoding { inPlace, aside };
// The text (two bytes a character) of two of the largest messages, and of one: enough for the
// next to be decoded while one is handed on.
inline constexpr qint64 holdReadingAbove = 2 * 2 * LinkParameters::maxMessageSize;
inline constexpr qint64 readAgainBelow = 2 * LinkParameters::maxMessageSize;
// What waits when reading is held, what the socket's buffers held then, and a few more taken in
// each time a hold reaches its time limit.
inline constexpr qint64 maxWaitingText = 16 * 1024 * 1024;
inline constexpr qint64 maxDecodedInPlace = 16 * 1024;

// What reading a link keeps back, as its owner sees it.
struct LinkReading {
    // Bytes of text waiting to be decoded aside or handed on.
    qint64 waitingText = 0;
    // The link is not read now: what the peer sends waits in TCP.
    bool held = false;
    // Times reading was held since the link was up: a peer the remote did not read meanwhile
    // was not silent, whatever it sent.
    quint64 holds = 0;
};

// Reads every WebSocket message of `socket`, text and binary alike, as one Message each:
// onMessage gets those that decode (the others are dropped and reading goes on), and onEnd is
// called exactly once when the link ends, with the error when it did not end cleanly. Pings and
// pongs are the socket's own business. Both callbacks stop when `context` is destroyed. The
// result tells what the reading keeps back, for as long as the link lasts.
std::shared_ptr<const LinkReading>
receiveMessages(QWebSocket *socket, QObject *context, std::function<void(Message &&)> onMessage,
                std::function<void(const std::optional<QString> &error)> onEnd,
                Decoding decoding = Decoding::inPlace);

} // namespace Quorvel
