#pragma once

#include "QuorvelCore/Model/Message.h"

#include <QUuid>

#include <functional>
#include <map>

#include <qcoro/qcorotask.h>

namespace Quorvel {

// Which handler serves each kind of message a device sends, and whether that kind needs a
// paired device. Kinds the table does not hold are the ones the host sends, never serves.
class HostRequestTable {
public:
    using Handler = std::function<QCoro::Task<>(const Message &, const QUuid &)>;
    enum class Door {
        // Served whoever sent it: how a device gets paired.
        open,
        // Served only for a paired device, each holding a place among its link's requests in
        // flight until its handling has ended.
        paired,
    };
    struct Entry {
        Door door = Door::paired;
        Handler handler;
    };

    void add(Message::Kind kind, Door door, Handler handler);
    // None for a kind that no handler serves.
    const Entry *find(Message::Kind kind) const;

    // A handler that ends as soon as it is called: for work that waits for nothing.
    static Handler immediate(std::function<void(const Message &, const QUuid &)> work);

private:
    std::map<Message::Kind, Entry> m_entries;
};

} // namespace Quorvel
