/*
 * Every answer goes through finish(), whose m_done flag lets only the first one count: the limit's
 * expiry, begin() with no time, recheck(), and the destructor's false after all of them.
 */
#include "QuorvelClientUI/ConnectionWait.h"

namespace Quorvel {

ConnectionWait::ConnectionWait(std::function<bool()> isReady, std::function<bool()> isHopeless,
                               std::chrono::milliseconds timeout, QObject *context,
                               std::function<void(bool)> onDone, QObject *owner)
    : QObject(owner), m_isReady(std::move(isReady)), m_isHopeless(std::move(isHopeless)),
      m_timeout(timeout), m_answer(context, std::move(onDone))
{
    m_limit.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the caller was promised the whole time.
    m_limit.setTimerType(Qt::PreciseTimer);
    // At the limit the answer is the condition as it stands then, so a wait that became ready just
    // before still answers true.
    connect(&m_limit, &QTimer::timeout, this, [this] {
        finish(m_isReady());
        deleteLater();
    });
}

ConnectionWait::~ConnectionWait()
{
    finish(false);
}

void ConnectionWait::begin()
{
    // A timeout of zero or less starts no timer and answers from the condition now.
    if (m_timeout <= std::chrono::milliseconds::zero()) {
        finish(m_isReady());
        deleteLater();
        return;
    }
    m_limit.start(m_timeout);
    recheck();
}

void ConnectionWait::recheck()
{
    if (m_done)
        return;
    if (m_isReady())
        finish(true);
    else if (m_isHopeless())
        finish(false);
    else
        return;
    deleteLater();
}

void ConnectionWait::finish(bool result)
{
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    m_answer(result);
}

} // namespace Quorvel
