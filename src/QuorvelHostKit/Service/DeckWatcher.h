#pragma once

#include "Platform/Files/FileRead.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

// Notices when the deck file (or another file the host reads, such as its settings) is changed by
// something other than the host, typically a person in a text editor, and hands the new bytes to
// its owner. Two triggers run the same check: events
// on the file and its folder (debounced) and a steady poll, which keeps running even when the
// folder cannot be watched. It decodes nothing; it only reports bytes that differ from the last
// ones it knows. Every check reads through Platform's bounded reader: a file over the largest
// size, or anything but a regular file in its place (a device, a named pipe, a folder, also
// behind a link), is never read, and a check costs at most that many bytes. Lives on the thread
// that made it.
class DeckWatcher : public QObject {
    Q_OBJECT

public:
    struct Timings {
        // Editors save in bursts of events; one check after the burst settles is enough.
        std::chrono::milliseconds debounce{300};
        // Catches edits that the file-system events miss, such as a folder that cannot be watched.
        std::chrono::milliseconds poll{2000};
    };

    using ChangeHandler = std::function<void(const QByteArray &)>;
    // Hears of a file that can't be read as it stands (FileRead::lasts): why, in the read.
    using RefusalHandler = std::function<void(const FileRead &refused)>;

    // A file over largestBytes is never read.
    DeckWatcher(const QUrl &fileURL, qsizetype largestBytes, std::optional<QByteArray> initialData,
                ChangeHandler onChange, Timings timings, QObject *parent = nullptr);

    // From now on onRefused hears once of a file that can't be read as it stands, when it becomes
    // so (never when initiallyRefused says that the file was so when its owner last read it, and
    // told it itself), and the next file that can be read is reported whatever it holds. Without
    // a handler such a file is only logged. Called before start().
    void onRefused(RefusalHandler handler, bool initiallyRefused = false);
    // Arms the file-system watch and the poll. Called once, right after creation.
    void start();
    // The bytes the host itself has just written; a later check that reads them stays silent.
    // Call it in the same turn of the event loop as the write so that no check falls between.
    void noteSaved(const QByteArray &bytes);
    // Ends both triggers for good; nothing is reported afterwards.
    void stop();
    // The file's bytes as last reported or noted saved; none after a file that can't be read,
    // or when none were known at the start.
    const std::optional<QByteArray> &knownBytes() const { return m_lastData; }
    // The file can't be read as it stands, and its owner knows (told by the watcher, or when it
    // read the file before the watch).
    bool refused() const { return m_refused; }

signals:
    // A check ran (whether or not it found a change).
    void checked();

private:
    void armWatches();
    void check();
    void poll();

    QString m_filePath;
    QString m_folderPath;
    Timings m_timings;
    ChangeHandler m_onChange;
    std::optional<QByteArray> m_lastData;
    qsizetype m_largestBytes;
    RefusalHandler m_onRefused;
    // The last check found a file that can't be read as it stands.
    bool m_refused = false;
    bool m_started = false;
    bool m_stopped = false;
    QFileSystemWatcher m_watch;
    QTimer m_pending;
    QTimer m_pollTimer;
};

} // namespace Quorvel
