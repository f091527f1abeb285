#pragma once

#include "QuorvelHostKit/Service/HostActivity.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Quorvel {

// What the host did and was asked, newest first, kept in memory for this run only; and the last
// run or change, as the host's menu shows it in one line. Observed fields notify only when their
// value changes; every added entry notifies.
class HostActivityLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastLog READ lastLog NOTIFY lastLogChanged)

public:
    // The log keeps the newest entries only.
    static constexpr int maxEntries = 200;

    using QObject::QObject;

    // Newest first.
    const QList<HostActivity> &entries() const { return m_entries; }
    // Puts the entry first; the oldest beyond maxEntries go.
    void add(const HostActivity &entry);

    const QString &lastLog() const { return m_lastLog; }
    void setLastLog(const QString &log);

signals:
    void changed();
    void lastLogChanged();

private:
    QList<HostActivity> m_entries;
    QString m_lastLog;
};

} // namespace Quorvel
