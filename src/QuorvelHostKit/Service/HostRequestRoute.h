#pragma once

#include "QuorvelCore/Model/Message.h"

#include <QUuid>

#include <functional>

#include <qcoro/qcorotask.h>

namespace Quorvel {

// Where one kind of message a device sends goes: its handler, and whether that kind needs a
// paired device. HostCoordinator::route gives the route of each kind.
struct HostRequestRoute {
    using Handler = std::function<QCoro::Task<>(const Message &, const QUuid &)>;
    enum class Door {
        // Served whoever sent it: how a device gets paired.
        open,
        // Served only for a paired device, each holding a place among its link's requests in
        // flight until its handling has ended.
        paired,
    };

    Door door = Door::paired;
    Handler handler;

    // A handler that ends as soon as it is called: for work that waits for nothing.
    static Handler immediate(std::function<void(const Message &, const QUuid &)> work);
};

} // namespace Quorvel
