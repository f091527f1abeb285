/*
 * Holds the session's facts about the linked host as notifying properties. Each setter passes its
 * field to assignObserved, which emits the field's signal only when the value changes. The plain
 * and optional overloads of setHostInfo and setCatalog fill the same optional field, so setting a
 * value and clearing with std::nullopt take one path.
 */
#include "QuorvelClientUI/HostFacts.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/ObservedField.h"

namespace Quorvel {

HostFacts::HostFacts(QObject *parent) : QObject(parent) {}

void HostFacts::setTlsSummary(const std::optional<QString> &summary)
{
    assignObserved(this, m_tlsSummary, summary, &HostFacts::tlsSummaryChanged);
}

void HostFacts::setHostInfo(const std::optional<HostInfo> &info)
{
    assignObserved(this, m_hostInfo, info, &HostFacts::hostInfoChanged);
}

void HostFacts::setHostInfo(const HostInfo &info)
{
    assignObserved(this, m_hostInfo, info, &HostFacts::hostInfoChanged);
}

void HostFacts::setCatalog(const std::optional<HostCatalog> &catalog)
{
    assignObserved(this, m_catalog, catalog, &HostFacts::catalogChanged);
}

void HostFacts::setCatalog(const HostCatalog &catalog)
{
    assignObserved(this, m_catalog, catalog, &HostFacts::catalogChanged);
}

void HostFacts::setEditorKey(const std::optional<PairingToken> &key)
{
    assignObserved(this, m_editorKey, key, &HostFacts::editorKeyChanged);
}

void HostFacts::setRefusedForVersion(bool refused)
{
    assignObserved(this, m_refusedForVersion, refused, &HostFacts::refusedForVersionChanged);
}

QString HostFacts::hostNameForNotices() const
{
    // Until host info arrives this gives the fixed phrase. The name sent by the host goes through
    // OutsideText::oneLineShown before it reaches a notice.
    return m_hostInfo ? OutsideText::oneLineShown(m_hostInfo->hostName)
                      : QStringLiteral("the host");
}

} // namespace Quorvel
