/*
 * Keeps one entry per message kind in a map: add replaces any entry the kind already had, find
 * gives a pointer into the map or null, and immediate wraps synchronous work as a task.
 */
#include "QuorvelHostKit/Service/HostRequestTable.h"

namespace Quorvel {

namespace {

QCoro::Task<> ended()
{
    co_return;
}

} // namespace

void HostRequestTable::add(Message::Kind kind, Door door, Handler handler)
{
    m_entries.insert_or_assign(kind, Entry{door, std::move(handler)});
}

const HostRequestTable::Entry *HostRequestTable::find(Message::Kind kind) const
{
    const auto it = m_entries.find(kind);
    return it == m_entries.end() ? nullptr : &it->second;
}

HostRequestTable::Handler
HostRequestTable::immediate(std::function<void(const Message &, const QUuid &)> work)
{
    return [work = std::move(work)](const Message &message, const QUuid &client) {
        work(message, client);
        // The work has already run here, so the returned task only completes.
        return ended();
    };
}

} // namespace Quorvel
