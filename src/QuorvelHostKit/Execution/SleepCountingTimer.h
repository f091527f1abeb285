#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace Quorvel {

// A single-shot timer whose time goes on while the computer sleeps: Qt's timers run on a clock
// that stops during sleep, so a wait of an hour spent half asleep ended an hour after waking.
// This one runs on the system's boot-time clock (a timerfd watched by DescriptorWatcher), and a
// wait that ended during sleep ends as the computer wakes. Should no descriptor be had (the
// process at its limit of open files), it waits on an ordinary timer rather than not at all.
// Main thread only.
class SleepCountingTimer : public QObject {
    Q_OBJECT

public:
    explicit SleepCountingTimer(QObject *parent = nullptr);
    ~SleepCountingTimer() override;

    // Starts the wait anew; one of zero ends on the next turn of the event loop.
    void start(std::chrono::milliseconds duration);
    void stop();
    bool isActive() const { return m_active; }
    // Whether the wait counts time asleep: false only on the ordinary timer.
    bool countsSleep() const { return m_fd >= 0; }

signals:
    void timeout();

private:
    void expired();

    int m_fd = -1;
    bool m_active = false;
    QTimer m_fallback;
};

} // namespace Quorvel
