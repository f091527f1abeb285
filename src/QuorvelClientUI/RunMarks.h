#pragma once

#include "QuorvelClientUI/RunNotice.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace Quorvel {

// What the remote shows of its runs beside the deck: the actions that wait for their result
// (their rows stay disabled meanwhile) and the last notice, with the result it tells of.
//
// Every field notifies only when an assignment changes it, and so does every single change
// inside pendingControls.
class RunMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> lastNotice READ lastNotice WRITE setLastNotice NOTIFY
                   lastNoticeChanged)
    Q_PROPERTY(QSet<QString> pendingControls READ pendingControls NOTIFY pendingControlsChanged)

public:
    // Characters of a notice, and of each part of the result it tells of, kept: more than the
    // lines a notice shows hold.
    static constexpr qsizetype longestNotice = 2048;

    explicit RunMarks(QObject *parent = nullptr);

    const std::optional<QString> &lastNotice() const { return m_lastNotice; }
    // Each cut to longestNotice, ending in "…" when cut.
    void setLastNotice(const std::optional<QString> &notice);
    // The notice, and the result it tells of when it tells of one.
    void showNotice(const std::optional<QString> &notice, const std::optional<RunNotice> &run);
    // The result the last notice tells of; none when it tells of something else.
    const std::optional<RunNotice> &lastRunNotice() const { return m_lastRunNotice; }

    const QSet<QString> &pendingControls() const { return m_pendingControls; }
    // No action waits any more: the link that would answer is gone.
    void clearPending();
    void insertPending(const QString &controlID);
    void removePending(const QString &controlID);

signals:
    void lastNoticeChanged();
    void pendingControlsChanged();
    // Before pendingControlsChanged, when one control joined or left the set.
    void pendingControlChanged(const QString &controlID);

private:
    std::optional<QString> m_lastNotice;
    std::optional<RunNotice> m_lastRunNotice;
    QSet<QString> m_pendingControls;
};

} // namespace Quorvel
