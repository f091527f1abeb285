/*
 * Counts, by file name, the files renamed into a set of watched folders, using Linux inotify. The
 * constructor opens one non-blocking inotify descriptor and watches each folder for IN_MOVED_TO
 * only. A QSocketNotifier on that descriptor calls take from the event loop, and tests may also
 * call take directly. take drains every pending event into m_writes. of, total, most and summary
 * only read that map, and reset clears it.
 */
#include "FileWrites.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace Quorvel::ClientTest {

FileWrites::FileWrites(const QStringList &folders)
    : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_notifier(m_descriptor, QSocketNotifier::Read)
{
    for (const QString &folder : folders)
        inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { take(); });
}

FileWrites::~FileWrites()
{
    ::close(m_descriptor);
}

void FileWrites::take()
{
    // Aligned so the bytes can be read in place as inotify_event records; one read may return
    // several records.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so once it is drained read returns -1 instead of
        // waiting, and the loop ends.
        const ssize_t got = ::read(m_descriptor, buffer, sizeof buffer);
        if (got <= 0)
            return;
        // Records vary in length, a header followed by len bytes of padded name; a record with len
        // 16 moves at by sizeof(inotify_event) + 16.
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // An event without a name (len 0) gives an empty name, which is skipped below.
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (!name.isEmpty() && !name.startsWith(u'.'))
                ++m_writes[name];
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    }
}

int FileWrites::of(const QString &name) const
{
    const auto found = m_writes.find(name);
    // find, unlike operator[], adds no entry, so asking about an unseen name returns 0 and leaves
    // the map unchanged.
    return found == m_writes.end() ? 0 : found->second;
}

int FileWrites::total() const
{
    int sum = 0;
    for (const auto &[name, count] : m_writes)
        sum += count;
    return sum;
}

int FileWrites::most() const
{
    // Starts at 0, so an empty map reports 0.
    int most = 0;
    for (const auto &[name, count] : m_writes)
        most = std::max(most, count);
    return most;
}

QString FileWrites::summary() const
{
    QStringList parts;
    // std::map keeps names sorted by QString's operator<, which fixes the order of the summary.
    for (const auto &[name, count] : m_writes)
        parts.append(QStringLiteral("%1 %2").arg(name).arg(count));
    return parts.join(QStringLiteral(", "));
}

} // namespace Quorvel::ClientTest
