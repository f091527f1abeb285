#include "QuorvelClientUI/RunMarks.h"

#include "Platform/Text/TextClip.h"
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
    // A notice shows a few lines: a host's megabyte of output or of an error's words is cut
    // before it is kept, so that no view lays out more than it can show.
    std::optional<RunNotice> kept = run;
    if (kept) {
        kept->title = clipWithEllipsis(kept->title, longestNotice);
        kept->output = clipWithEllipsis(kept->output, longestNotice);
    }
    const std::optional<QString> keptNotice =
        notice ? std::optional<QString>(clipWithEllipsis(*notice, longestNotice)) : std::nullopt;
    // The parts first, so that whoever hears of the change reads both as they now are.
    const bool runChanged = std::exchange(m_lastRunNotice, kept) != kept;
    if (!assignObserved(this, m_lastNotice, keptNotice, &RunMarks::lastNoticeChanged) &&
        runChanged)
        emit lastNoticeChanged();
}

void RunMarks::clearPending()
{
    assignObserved(this, m_pendingControls, QSet<QString>(), &RunMarks::pendingControlsChanged);
}

void RunMarks::insertPending(const QString &controlID)
{
    insertObserved(this, m_pendingControls, controlID, &RunMarks::pendingControlsChanged,
                   &RunMarks::pendingControlChanged);
}

void RunMarks::removePending(const QString &controlID)
{
    removeObserved(this, m_pendingControls, controlID, &RunMarks::pendingControlsChanged,
                   &RunMarks::pendingControlChanged);
}

} // namespace Quorvel
