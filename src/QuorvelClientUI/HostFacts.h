#pragma once

#include "QuorvelCore/Model/HostCatalog.h"
#include "QuorvelCore/Model/HostInfo.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Quorvel {

// What the remote knows of the host it links to, beside its deck and states: what the host told
// of itself (its info, its catalog), how the link is secured, whether the host refused this
// version, and the key its own local deck editor proves itself with. The session writes the
// host's facts; views and tools read them.
//
// Every field notifies only when an assignment changes it.
class HostFacts : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> tlsSummary READ tlsSummary NOTIFY tlsSummaryChanged)
    Q_PROPERTY(std::optional<Quorvel::HostInfo> hostInfo READ hostInfo NOTIFY hostInfoChanged)
    Q_PROPERTY(std::optional<Quorvel::HostCatalog> catalog READ catalog NOTIFY catalogChanged)
    Q_PROPERTY(std::optional<Quorvel::PairingToken> editorKey READ editorKey WRITE setEditorKey
                   NOTIFY editorKeyChanged)
    Q_PROPERTY(bool refusedForVersion READ refusedForVersion NOTIFY refusedForVersionChanged)

public:
    explicit HostFacts(QObject *parent = nullptr);

    const std::optional<QString> &tlsSummary() const { return m_tlsSummary; }
    void setTlsSummary(const std::optional<QString> &summary);
    const std::optional<HostInfo> &hostInfo() const { return m_hostInfo; }
    void setHostInfo(const std::optional<HostInfo> &info);
    void setHostInfo(const HostInfo &info);
    const std::optional<HostCatalog> &catalog() const { return m_catalog; }
    void setCatalog(const std::optional<HostCatalog> &catalog);
    void setCatalog(const HostCatalog &catalog);
    const std::optional<PairingToken> &editorKey() const { return m_editorKey; }
    // A key whose proof the host accepts from its own local deck editor.
    void setEditorKey(const std::optional<PairingToken> &key);
    bool refusedForVersion() const { return m_refusedForVersion; }
    void setRefusedForVersion(bool refused);

    // The host's name as notices say it: "the host" until it told its name.
    QString hostNameForNotices() const;

signals:
    void tlsSummaryChanged();
    void hostInfoChanged();
    void catalogChanged();
    void editorKeyChanged();
    void refusedForVersionChanged();

private:
    std::optional<QString> m_tlsSummary;
    std::optional<HostInfo> m_hostInfo;
    std::optional<HostCatalog> m_catalog;
    std::optional<PairingToken> m_editorKey;
    bool m_refusedForVersion = false;
};

} // namespace Quorvel
