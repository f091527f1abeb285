/*
 * Wraps synchronous work as a Handler: the work runs at once and the returned coroutine task has
 * already finished.
 */
#include "QuorvelHostKit/Service/HostRequestRoute.h"

namespace Quorvel {

namespace {

QCoro::Task<> ended()
{
    co_return;
}

} // namespace

HostRequestRoute::Handler
HostRequestRoute::immediate(std::function<void(const Message &, const QUuid &)> work)
{
    return [work = std::move(work)](const Message &message, const QUuid &client) {
        work(message, client);
        return ended();
    };
}

} // namespace Quorvel
