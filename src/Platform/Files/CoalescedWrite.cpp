#include "Platform/Files/CoalescedWrite.h"

namespace Quorvel {

CoalescedWrite::CoalescedWrite(std::function<void()> writer, std::chrono::milliseconds interval,
                               QObject *parent)
    : QObject(parent), m_write(std::move(writer))
{
    m_interval.setSingleShot(true);
    m_interval.callOnTimeout(this, [this, interval] {
        if (!m_due)
            return;
        m_interval.start(interval);
        this->write();
    });
}

void CoalescedWrite::changed()
{
    m_due = true;
    // At once, but not inside the change: the turn of the event loop that took the change in
    // (a deck at the message limit) does not make the file's contents too.
    if (!m_interval.isActive())
        m_interval.start(0);
}

void CoalescedWrite::flush()
{
    if (m_due)
        write();
}

void CoalescedWrite::cancel()
{
    m_due = false;
}

void CoalescedWrite::write()
{
    m_due = false;
    m_write();
}

} // namespace Quorvel
