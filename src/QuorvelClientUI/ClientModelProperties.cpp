#include "QuorvelClientUI/ClientModel.h"

#include "QuorvelCore/ObservedField.h"

#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/DeckCache.h"

#include <algorithm>

namespace Quorvel {

// Observable setters.

// Written only when the value changes: a host tells its name at every connection, and a hostile
// one in every message, as often as it likes (each changed name then waits for the write of the
// second it comes in).

void ClientModel::setRememberedHostName(const std::optional<QString> &name)
{
    if (assignObserved<RemoteFront>(this, m_rememberedHostName, name,
                                    &RemoteFront::rememberedHostNameChanged) &&
        m_persistent)
        m_nameWrite.changed();
}

void ClientModel::setPreferredHostKey(const std::optional<QString> &key)
{
    if (assignObserved<RemoteFront>(this, m_preferredHostKey, key,
                                    &RemoteFront::preferredHostKeyChanged) &&
        m_persistent)
        writeSettingText(preferredHostKeySetting, key);
}

// Derived values.

RemoteParts ClientModel::parts()
{
    return RemoteParts{this, &m_finder, &m_session, &m_marks, &m_codes};
}

const std::optional<Deck> &ClientModel::visibleDeck() const
{
    return *sharedVisibleDeck();
}

const SharedDeck &ClientModel::sharedVisibleDeck() const
{
    if (m_session.deck() || !m_deckCache)
        return m_session.sharedDeck();
    return m_deckCache->sharedDeck();
}

bool ClientModel::preferredHostIsMissing() const
{
    if (!m_preferredHostKey || m_session.isConnected())
        return false;
    const QList<DiscoveredHost> &hosts = m_finder.hosts();
    return std::none_of(hosts.cbegin(), hosts.cend(), [this](const DiscoveredHost &host) {
        return host.stableKey() == *m_preferredHostKey;
    });
}

} // namespace Quorvel
