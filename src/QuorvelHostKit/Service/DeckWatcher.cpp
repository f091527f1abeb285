#include "QuorvelHostKit/Service/DeckWatcher.h"

#include "QuorvelHostKit/HostKitLogging.h"

#include <QFileInfo>
#include <QPointer>

namespace Quorvel {

DeckWatcher::DeckWatcher(const QUrl &fileURL, qsizetype largestBytes,
                         std::optional<QByteArray> initialData, ChangeHandler onChange,
                         Timings timings, QObject *parent)
    : QObject(parent), m_filePath(fileURL.toLocalFile()),
      m_folderPath(QFileInfo(m_filePath).absolutePath()), m_timings(timings),
      m_onChange(std::move(onChange)), m_lastData(std::move(initialData)),
      m_largestBytes(largestBytes)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(m_timings.debounce);
    connect(&m_pending, &QTimer::timeout, this, &DeckWatcher::check);
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(m_timings.poll);
    connect(&m_pollTimer, &QTimer::timeout, this, &DeckWatcher::poll);
    const auto debounce = [this] {
        if (!m_stopped) {
            m_pending.start();
        }
    };
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, debounce);
    connect(&m_watch, &QFileSystemWatcher::fileChanged, this, debounce);
}

void DeckWatcher::onRefused(RefusalHandler handler, bool initiallyRefused)
{
    m_onRefused = std::move(handler);
    m_refused = initiallyRefused;
}

void DeckWatcher::start()
{
    if (m_started || m_stopped) {
        return;
    }
    m_started = true;
    if (!QFileInfo(m_folderPath).isDir() || !m_watch.addPath(m_folderPath)) {
        qCCritical(lcDeckWatcher, "Can't watch %s", qUtf8Printable(m_folderPath));
    }
    armWatches();
    m_pollTimer.start();
}

void DeckWatcher::noteSaved(const QByteArray &bytes)
{
    m_lastData = bytes;
}

void DeckWatcher::stop()
{
    m_stopped = true;
    m_pending.stop();
    m_pollTimer.stop();
    const auto watched = m_watch.files() + m_watch.directories();
    if (!watched.isEmpty()) {
        m_watch.removePaths(watched);
    }
}

// A folder created after start, or a deck file replaced by a rename, drops out of the watch;
// putting it back keeps edits quick to notice. Only paths that exist are tried, so nothing is
// logged for a file that is briefly missing.
void DeckWatcher::armWatches()
{
    if (!m_watch.directories().contains(m_folderPath) && QFileInfo(m_folderPath).isDir()) {
        m_watch.addPath(m_folderPath);
    }
    if (!m_watch.files().contains(m_filePath) && QFileInfo(m_filePath).isFile()) {
        m_watch.addPath(m_filePath);
    }
}

void DeckWatcher::check()
{
    if (m_stopped) {
        return;
    }
    armWatches();
    const FileRead read = FileRead::read(m_filePath, m_largestBytes);
    const QPointer<DeckWatcher> self(this);
    if (read.lasts()) {
        if (!m_refused) {
            m_refused = true;
            // Whatever the file holds once it can be read again is news to the owner, which
            // has been told of a file it did not take.
            m_lastData.reset();
            // Why is the owner's to tell, with what it does about it.
            qCInfo(lcDeckWatcher, "%s changed on disk and can't be read as it stands",
                   qUtf8Printable(QFileInfo(m_filePath).fileName()));
            if (m_onRefused) {
                m_onRefused(read);
            }
        }
        if (self) {
            emit checked();
        }
        return;
    }
    const std::optional<QByteArray> &bytes = read.bytes;
    if (read.missing()) {
        // A file that can't be read put there next is news again.
        m_refused = false;
    }
    if (!bytes || (m_lastData && *m_lastData == *bytes)) {
        emit checked();
        return;
    }
    m_refused = false;
    m_lastData = bytes;
    qCInfo(lcDeckWatcher, "%s changed on disk", qUtf8Printable(QFileInfo(m_filePath).fileName()));
    m_onChange(*bytes);
    if (self) {
        emit checked();
    }
}

void DeckWatcher::poll()
{
    const QPointer<DeckWatcher> self(this);
    check();
    if (self && !m_stopped) {
        m_pollTimer.start();
    }
}

} // namespace Quorvel
