#include "QuorvelClientViews/StoredCodeCache.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/PairingCodes.h"

#include <QSet>

namespace Quorvel {

StoredCodeCache::StoredCodeCache(ClientModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
    if (m_model) {
        connect(&m_model->finder(), &HostFinder::hostsChanged, this, &StoredCodeCache::refresh);
        connect(&m_model->session(), &HostSession::statusChanged, this, &StoredCodeCache::refresh);
    }
    refresh();
}

void StoredCodeCache::refresh()
{
    if (!m_model) {
        return;
    }
    const quint64 round = ++m_round;
    // Only the hosts listed now are kept: every name a network ever announced stayed before.
    QSet<QString> listed;
    for (const DiscoveredHost &host : m_model->finder().hosts())
        listed.insert(host.id);
    m_hasCode.removeIf([&listed](const auto &entry) { return !listed.contains(entry.key()); });
    for (const DiscoveredHost &host : m_model->finder().hosts()) {
        // The model outlives a read it began; this cache may not.
        QPointer<StoredCodeCache> self(this);
        m_model->codes().stored(host,
                                [self, round, id = host.id](std::optional<PairingToken> code) {
                                    if (!self || round != self->m_round)
                                        return;
                                    const bool has = code.has_value();
                                    if (self->m_hasCode.value(id, !has) != has) {
                                        self->m_hasCode.insert(id, has);
                                        emit self->changed();
                                    }
                                });
    }
}

} // namespace Quorvel
