/*
 * Keeps the stored wish apart from the sleep preventer's state: setWanted switches the preventer
 * only while hostRunning answers true, hostStarted applies the wish, and hostStopped always
 * releases it. The preventer's answers and activity changes are passed on as problemChanged and
 * heldChanged.
 */
#include "QuorvelHostKit/Service/HostKeepAwake.h"

#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/Service/HostSettings.h"

namespace Quorvel {

HostKeepAwake::HostKeepAwake(std::vector<std::unique_ptr<IdleInhibitor>> inhibitors,
                             std::function<bool()> hostRunning, QObject *parent)
    : QObject(parent), m_hostRunning(std::move(hostRunning)),
      m_wanted(HostSettings::stored(setting)), m_preventer(std::move(inhibitors))
{
    connect(&m_preventer, &SleepPreventer::answerArrived, this, &HostKeepAwake::problemChanged);
    connect(&m_preventer, &SleepPreventer::activeChanged, this, &HostKeepAwake::heldChanged);
}

void HostKeepAwake::setWanted(bool wanted)
{
    assignObserved(this, m_wanted, wanted, &HostKeepAwake::wantedChanged);
    HostSettings::store(settingKey, wanted);
    // While stopped only the wish is stored; hostStarted puts it in force later.
    if (m_hostRunning()) {
        m_preventer.setActive(wanted);
    }
}

void HostKeepAwake::hostStarted()
{
    m_preventer.setActive(m_wanted);
}

void HostKeepAwake::hostStopped()
{
    m_preventer.setActive(false);
}

QString HostKeepAwake::problem() const
{
    return m_hostRunning() ? m_preventer.problem() : QString();
}

QString HostKeepAwake::detail() const
{
    // Checked in order: held locks, then a pending request, else the preventer's reason; nothing
    // while stopped or not wanted.
    if (!m_hostRunning() || !m_wanted) {
        return QString();
    }
    if (held()) {
        return QStringLiteral("lock held by ") + m_preventer.heldLocks().join(QStringLiteral(", "));
    }
    if (m_preventer.isAsking()) {
        return QStringLiteral("asking for a lock");
    }
    return QStringLiteral("no lock held: ") + m_preventer.problem();
}

} // namespace Quorvel
