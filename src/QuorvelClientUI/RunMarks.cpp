#include "QuorvelClientUI/RunMarks.h"

#include "QuorvelCore/ObservedField.h"

#include <utility>

namespace Quorvel {

RunMarks::RunMarks(QObject *parent) : QObject(parent) {}

void RunMarks::setLastNotice(const std::optional<QString> &notice)
{
    showNotice(notice, std::nullopt);
}

void RunMarks::showNotice(const std::optional<QString> &notice, const std::optional<RunNotice> &run)
{
    // The parts first, so that whoever hears of the change reads both as they now are.
    const bool runChanged = std::exchange(m_lastRunNotice, run) != run;
    if (!assignObserved(this, m_lastNotice, notice, &RunMarks::lastNoticeChanged) && runChanged)
        emit lastNoticeChanged();
}

void RunMarks::clearPending()
{
    assignObserved(this, m_pendingControls, QSet<QString>(), &RunMarks::pendingControlsChanged);
}

void RunMarks::insertPending(const QString &controlID)
{
    if (insertObserved(this, m_pendingControls, controlID, &RunMarks::pendingControlsChanged))
        emit pendingControlChanged(controlID);
}

void RunMarks::removePending(const QString &controlID)
{
    if (removeObserved(this, m_pendingControls, controlID, &RunMarks::pendingControlsChanged))
        emit pendingControlChanged(controlID);
}

} // namespace Quorvel
