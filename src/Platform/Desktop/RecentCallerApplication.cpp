#include "Platform/Desktop/RecentCallerApplication.h"

#include "Platform/Desktop/ProcessTable.h"

namespace Quorvel {

namespace {

// What an entry kept for a caller takes: its texts, and the record around them.
qsizetype keptBytes(const std::optional<DesktopEntry> &entry)
{
    qsizetype bytes = qsizetype(sizeof(DesktopEntry));
    if (!entry)
        return bytes;
    for (const QString *text :
         {&entry->id, &entry->name, &entry->filePath, &entry->executable, &entry->icon,
          &entry->program, &entry->tryExecutable, &entry->flatpakId, &entry->snapName,
          &entry->argument})
        bytes += text->size() * qsizetype(sizeof(QChar));
    return bytes;
}

} // namespace

RecentCallerApplication::RecentCallerApplication(Read read, std::chrono::milliseconds freshFor,
                                                 Clock clock)
    : m_read(std::move(read)), m_freshFor(freshFor), m_clock(std::move(clock))
{}

std::optional<DesktopEntry> RecentCallerApplication::find(qint64 pid)
{
    const auto now = m_clock.steady();
    if (!m_applications || now - m_readAt >= m_freshFor) {
        m_applications.emplace(m_read());
        m_readAt = now;
        m_found.clear();
    }
    const quint64 start = ProcessTable::startOf(pid, m_applications->procRoot());
    // A process the table has no start for (gone already) is looked at as it is, never kept.
    if (start == 0)
        return m_applications->find(pid);
    if (const Found *found = m_found.find(pid); found && found->start == start)
        return found->entry;
    Found found{start, m_applications->find(pid)};
    const qsizetype cost = keptBytes(found.entry);
    m_found.insert(pid, found, cost);
    return found.entry;
}

} // namespace Quorvel
