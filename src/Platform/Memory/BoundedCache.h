#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

#include <memory>
#include <type_traits>

namespace Quorvel {

// What a key takes in memory beside the entry's value, as a bounded cache counts it: a text's
// characters or a byte array's bytes, else the key's own size.
inline qsizetype keptBytes(const QString &key)
{
    return key.size() * qsizetype(sizeof(QChar));
}
inline qsizetype keptBytes(const QByteArray &key)
{
    return key.size();
}
template<typename Key>
requires std::is_trivially_copyable_v<Key> qsizetype keptBytes(const Key &)
{
    return qsizetype(sizeof(Key));
}

// The one place that keeps what a peer or another program named (an icon name a host sent, a
// picture drawn for it) for as long as there is room: at most `budget` bytes, counted over every
// entry's key and the cost its keeper gives for the value; the entries used longest ago make
// room for new ones. QCache does the keeping and the eviction; this adds what a cache of outside
// names needs beside it: a key counts its own length (a host may send a 32 KiB name for a picture
// of a few hundred bytes, and QCache counts only the cost it is told), values are held by value,
// and an entry larger than the whole budget is never kept. Lives on one thread.
template<typename Key, typename T>
class BoundedCache {
public:
    explicit BoundedCache(qsizetype budget) : m_cache(budget) {}

    // The value kept under key, counted as used now; null when none is.
    const T *find(const Key &key) const { return m_cache.object(key); }
    // Keeps value under key in place of what was kept there; the entries used longest ago go
    // until the whole fits. Returns whether it is kept: nothing is when key and cost alone are
    // more than the budget (what was kept under key then goes too).
    bool insert(const Key &key, T value, qsizetype cost)
    {
        return m_cache.insert(key, new T(std::move(value)), keptBytes(key) + cost);
    }
    void remove(const Key &key) { m_cache.remove(key); }
    void clear() { m_cache.clear(); }

    // Entries kept, and the bytes they count together.
    qsizetype count() const { return m_cache.count(); }
    qsizetype bytesKept() const { return m_cache.totalCost(); }
    qsizetype budget() const { return m_cache.maxCost(); }

private:
    QCache<Key, T> m_cache;
};

} // namespace Quorvel
