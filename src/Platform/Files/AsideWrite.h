#pragma once

#include "Platform/Files/PendingWrite.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

// A file written aside, on Qt's thread pool: making its bytes (from copies of what it shows) and
// putting them on disk through PrivateFile::replace (a temporary beside it, every write, sync and
// close checked, then the rename) never hold the event loop, however large the file: the list of a
// deck at the message limit took 0.5 s to make and 0.1 s to write on a loaded machine. One write
// is under way at a time; a newer one waits for it, in place of any that waited before, so the
// last bytes asked for are the file's in the end. A write that fails is tried again, as
// PendingWrite tries again (0.5 s, doubling to 8 s), unless a newer one comes first. Lives on the
// thread that uses it; its end waits for the write under way and makes the one that waits.
class AsideWrite : public QObject {
    Q_OBJECT
public:
    // The file's bytes, made aside from copies taken when the write was asked for; none when
    // nothing needs writing (the file already holds them).
    using Contents = std::function<std::optional<QByteArray>()>;
    // What writeHere answers when the contents needed no writing.
    static constexpr int nothingWritten = -1;

    explicit AsideWrite(PendingWrite::Folder folder, PendingWrite::Timings retry = {},
                        QObject *parent = nullptr);
    ~AsideWrite() override;

    // Makes the contents and writes them at path aside, once the write under way has ended.
    void write(const QString &path, Contents contents);
    // The same on this thread, now, after the write under way (at the quit, or when the caller
    // must know): 0, the errno of the failure, or nothingWritten. What waited is dropped.
    int writeHere(const QString &path, const Contents &contents);
    // Drops what waits and any attempt again, and waits for the write under way to end, so that
    // nothing asked for before reaches the file after this call (the file is to be removed).
    void cancel();
    // A write is under way or waits.
    bool isBusy() const { return m_running || m_waiting.has_value(); }

signals:
    // After each write made aside: 0, or the errno of the failure (it is then tried again).
    void written(int error);

private:
    struct Job {
        QString path;
        Contents contents;
    };
    struct Shared;

    void start(Job job);
    void finished(int result, Job job, quint64 generation);
    void waitForTheRunning() const;
    static int run(PendingWrite::Folder folder, const Job &job);

    PendingWrite::Folder m_folder;
    PendingWrite::Timings m_timings;
    // The write started last.
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    std::optional<Job> m_waiting;
    QTimer m_retry;
    std::chrono::milliseconds m_nextRetry;
    // Bumped when what was asked for is dropped: a write that ends later is not tried again.
    quint64 m_generation = 0;
};

} // namespace Quorvel
