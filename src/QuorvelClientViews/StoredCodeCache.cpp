/*
 * Each refresh starts a new numbered round, drops answers for hosts no longer listed, and asks the
 * codes about every listed host. Each answer updates one host's entry and emits changed only when
 * that entry's value moves. Construction, a change in the finder's host list and a change in the
 * session's status all trigger a refresh.
 */
#include "QuorvelClientViews/StoredCodeCache.h"

#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/PairingCodes.h"

#include <QSet>

namespace Quorvel {

StoredCodeCache::StoredCodeCache(HostFinder *finder, HostSession *session, PairingCodes *codes,
                                 QObject *parent)
    : QObject(parent), m_finder(finder), m_codes(codes)
{
    if (m_finder)
        connect(m_finder, &HostFinder::hostsChanged, this, &StoredCodeCache::refresh);
    if (session)
        connect(session, &HostSession::statusChanged, this, &StoredCodeCache::refresh);
    refresh();
}

void StoredCodeCache::refresh()
{
    // Without a finder or codes nothing is asked, and the last answers stay as they were.
    if (!m_finder || !m_codes) {
        return;
    }
    const quint64 round = ++m_round;
    // Only the hosts listed now are kept: every name a network ever announced stayed before.
    QSet<QString> listed;
    for (const DiscoveredHost &host : m_finder->hosts())
        listed.insert(host.id);
    m_hasCode.removeIf([&listed](const auto &entry) { return !listed.contains(entry.key()); });
    for (const DiscoveredHost &host : m_finder->hosts()) {
        // The codes outlive a read they began; this cache may not.
        QPointer<StoredCodeCache> self(this);
        m_codes->stored(host, [self, round, id = host.id](std::optional<PairingToken> code) {
            // An answer from an earlier round is dropped, so a slow older read cannot overwrite a
            // newer one.
            if (!self || round != self->m_round)
                return;
            const bool has = code.has_value();
            // An id with no entry yet defaults to the opposite of its answer, so its first answer
            // always counts as a change and emits changed.
            if (self->m_hasCode.value(id, !has) != has) {
                self->m_hasCode.insert(id, has);
                emit self->changed();
            }
        });
    }
}

} // namespace Quorvel
