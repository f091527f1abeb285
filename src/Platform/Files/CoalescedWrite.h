#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace Quorvel {

// The write of a file that follows what a peer or another program says (a host's deck, its
// states, its name): at most one write per interval, each of the state of its moment. A change is
// written at the next turn of the event loop when no write was made within the interval before
// it; changes within the interval after a write are written together when it ends. So a peer that changes something ten
// thousand times a second costs one write a second, and the file is never more than an interval
// behind (a quiet time restarted by every change would never end under such a peer, and the file
// would fall behind without bound). Whether something changed is the owner's to tell; the write
// itself, its checks and its retries are the owner's too (PrivateFile, PendingWrite,
// SettingsFile). Lives on the thread that uses it.
class CoalescedWrite : public QObject {
    Q_OBJECT
public:
    // What a file written for a peer's messages waits at most.
    static constexpr std::chrono::milliseconds defaultInterval{1000};

    explicit CoalescedWrite(std::function<void()> write,
                            std::chrono::milliseconds interval = defaultInterval,
                            QObject *parent = nullptr);

    // Something the file holds changed: it is written soon, or when the interval ends.
    void changed();
    // Writes now when a write waits (at the quit, before the owner goes).
    void flush();
    // The write that waits is not needed any more.
    void cancel();
    // A change waits for the interval to end.
    bool isDue() const { return m_due; }

private:
    void write();

    std::function<void()> m_write;
    QTimer m_interval;
    bool m_due = false;
};

} // namespace Quorvel
