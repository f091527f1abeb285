#include "QuorvelClientUI/ClientModel.h"

#include "QuorvelCore/ObservedField.h"

#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/DeckCache.h"

#include <utility>

namespace Quorvel {

// Observable setters.

void ClientModel::setRememberedHostName(const std::optional<QString> &name)
{
    if (m_persistent)
        writeSettingText(lastHostNameKey, name);
    assignObserved(this, m_rememberedHostName, name, &ClientModel::rememberedHostNameChanged);
}

void ClientModel::setStatus(const ConnectionStatus &status)
{
    assignObserved(this, m_status, status, &ClientModel::statusChanged);
}

void ClientModel::setDeck(const std::optional<Deck> &deck)
{
    if (assignObserved(this, m_deck, deck, &ClientModel::deckChanged))
        m_states.keepTheDeck(m_deck);
}

void ClientModel::setLastNotice(const std::optional<QString> &notice)
{
    showNotice(notice, std::nullopt);
}

void ClientModel::showNotice(const std::optional<QString> &notice,
                             const std::optional<RunNotice> &run)
{
    // The parts first, so that whoever hears of the change reads both as they now are.
    const bool runChanged = std::exchange(m_lastRunNotice, run) != run;
    if (!assignObserved(this, m_lastNotice, notice, &ClientModel::lastNoticeChanged) && runChanged)
        emit lastNoticeChanged();
}

void ClientModel::setPendingControls(const QSet<QString> &controls)
{
    assignObserved(this, m_pendingControls, controls, &ClientModel::pendingControlsChanged);
}

void ClientModel::insertPendingControl(const QString &id)
{
    if (insertObserved(this, m_pendingControls, id, &ClientModel::pendingControlsChanged))
        emit pendingControlChanged(id);
}

void ClientModel::removePendingControl(const QString &id)
{
    if (removeObserved(this, m_pendingControls, id, &ClientModel::pendingControlsChanged))
        emit pendingControlChanged(id);
}

void ClientModel::setTlsSummary(const std::optional<QString> &summary)
{
    assignObserved(this, m_tlsSummary, summary, &ClientModel::tlsSummaryChanged);
}

void ClientModel::setHostInfo(const std::optional<HostInfo> &info)
{
    assignObserved(this, m_hostInfo, info, &ClientModel::hostInfoChanged);
}

void ClientModel::setCatalog(const std::optional<HostCatalog> &catalog)
{
    assignObserved(this, m_catalog, catalog, &ClientModel::catalogChanged);
}

void ClientModel::setEditorKey(const std::optional<PairingToken> &key)
{
    assignObserved(this, m_editorKey, key, &ClientModel::editorKeyChanged);
}

void ClientModel::setRefusedForVersion(bool refused)
{
    assignObserved(this, m_refusedForVersion, refused, &ClientModel::refusedForVersionChanged);
}

void ClientModel::setAutoReconnect(bool on)
{
    assignObserved(this, m_autoReconnect, on, &ClientModel::autoReconnectChanged);
}

void ClientModel::setPreferredHostKey(const std::optional<QString> &key)
{
    if (m_persistent)
        writeSettingText(preferredHostKeySetting, key);
    assignObserved(this, m_preferredHostKey, key, &ClientModel::preferredHostKeyChanged);
}

// Derived values.

const std::optional<Deck> &ClientModel::visibleDeck() const
{
    if (m_deck || !m_deckCache)
        return m_deck;
    return m_deckCache->deck();
}

bool ClientModel::preferredHostIsMissing() const
{
    if (!m_preferredHostKey || isConnected())
        return false;
    const QList<DiscoveredHost> &hosts = m_finder.hosts();
    return std::none_of(hosts.cbegin(), hosts.cend(), [this](const DiscoveredHost &host) {
        return host.stableKey() == *m_preferredHostKey;
    });
}

bool ClientModel::canEditDeck() const
{
    return isConnected() && m_hostInfo && m_hostInfo->deckEditingAllowed;
}

} // namespace Quorvel
