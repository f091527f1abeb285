/*
 * Keeps, under one mutex, the list of files noted as kept aside in this run; note appends and then
 * signals, from returns the latest note for a path, and clear empties the list.
 */
#include "Platform/Files/KeptAside.h"

namespace Quorvel {

KeptAside &KeptAside::instance()
{
    // Made on first use and never deleted.
    static KeptAside *const notes = new KeptAside;
    return *notes;
}

void KeptAside::note(const QString &path, const QString &keptAs, const QString &problem)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_files.append({path, keptAs, problem});
    }
    // Emitted after the lock is released.
    emit noted(path);
}

std::optional<KeptAside::File> KeptAside::from(const QString &path) const
{
    const QMutexLocker lock(&m_mutex);
    for (auto file = m_files.crbegin(); file != m_files.crend(); ++file) {
        if (file->path == path)
            return *file;
    }
    return std::nullopt;
}

void KeptAside::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_files.clear();
}

} // namespace Quorvel
