#include "Platform/Files/AsideWrite.h"

#include "Platform/Files/PrivateFile.h"

#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace Quorvel {

// Whether one write is under way aside, told across threads. Each write has its own: the end of a
// write is told after its result was posted, so the loop may take that result and start the next
// write first, and the late end must not mark the next one ended (waitForTheRunning() then did not
// wait for it: a dropped write landed after cancel(), and this object's end left it running).
struct AsideWrite::Shared {
    QMutex mutex;
    QWaitCondition ended;
    bool running = false;
};

AsideWrite::AsideWrite(PendingWrite::Folder folder, PendingWrite::Timings retry, QObject *parent)
    : QObject(parent), m_folder(folder), m_timings(retry), m_shared(std::make_shared<Shared>()),
      m_nextRetry(retry.first)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (!m_running && m_waiting)
            start(*std::exchange(m_waiting, std::nullopt));
    });
}

AsideWrite::~AsideWrite()
{
    waitForTheRunning();
    // A result posted meanwhile goes with this object; what waited is written now, so nothing
    // asked for is lost at the quit.
    if (m_waiting)
        run(m_folder, *m_waiting);
}

void AsideWrite::write(const QString &path, Contents contents)
{
    m_retry.stop();
    m_nextRetry = m_timings.first;
    Job job{path, std::move(contents)};
    if (m_running) {
        m_waiting = std::move(job);
        return;
    }
    m_waiting.reset();
    start(std::move(job));
}

int AsideWrite::writeHere(const QString &path, const Contents &contents)
{
    cancel();
    return run(m_folder, Job{path, contents});
}

void AsideWrite::cancel()
{
    waitForTheRunning();
    ++m_generation;
    m_retry.stop();
    m_nextRetry = m_timings.first;
    m_waiting.reset();
}

void AsideWrite::start(Job job)
{
    m_running = true;
    // The write before may still be telling its end, on its own.
    m_shared = std::make_shared<Shared>();
    m_shared->running = true;
    QThreadPool::globalInstance()->start(
        [this, shared = m_shared, folder = m_folder, job = std::move(job),
         generation = m_generation]() mutable {
            const int result = run(folder, job);
            // Posted before the end is told: the owner, waiting for the end in its destructor,
            // is still whole, and drops the result with itself.
            QMetaObject::invokeMethod(
                this,
                [this, result, generation, job = std::move(job)]() mutable {
                    finished(result, std::move(job), generation);
                },
                Qt::QueuedConnection);
            QMutexLocker lock(&shared->mutex);
            shared->running = false;
            shared->ended.wakeAll();
        });
}

void AsideWrite::finished(int result, Job job, quint64 generation)
{
    m_running = false;
    // A write asked for before the last drop (writeHere, cancel) is neither told nor tried again.
    if (generation == m_generation) {
        if (result > 0 && !m_waiting) {
            // Tried again later, unless a newer write waits to replace it.
            m_waiting = std::move(job);
            m_retry.start(m_nextRetry);
            m_nextRetry = std::min(m_nextRetry * 2, m_timings.longest);
        } else if (result == 0) {
            m_nextRetry = m_timings.first;
        }
        if (result != nothingWritten)
            emit written(result);
    }
    if (!m_running && m_waiting && !m_retry.isActive())
        start(*std::exchange(m_waiting, std::nullopt));
}

void AsideWrite::waitForTheRunning() const
{
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running)
        m_shared->ended.wait(&m_shared->mutex);
}

int AsideWrite::run(PendingWrite::Folder folder, const Job &job)
{
    const std::optional<QByteArray> bytes = job.contents();
    if (!bytes)
        return nothingWritten;
    if (folder == PendingWrite::Folder::make) {
        if (const int error = PrivateFile::makeFolder(QFileInfo(job.path).path()))
            return error;
    }
    return PrivateFile::replace(job.path, *bytes);
}

} // namespace Quorvel
