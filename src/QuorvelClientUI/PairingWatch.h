#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

class PairingCodes;

// While the remote asks for a host's pairing code, looks for one that appears in the keyring by
// other means (another program, an earlier save that waited for the keyring's question) every
// interval, one read at a time.
class PairingWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)

public:
    // Whether the remote still asks for that host's code.
    using StillAsking = std::function<bool(const DiscoveredHost &)>;

    PairingWatch(PairingCodes &codes, std::chrono::milliseconds interval, StillAsking stillAsking,
                 QObject *parent = nullptr);

    bool isActive() const { return m_timer.isActive(); }
    // Watches for a code of the host other than the refused one.
    void start(const DiscoveredHost &host, const std::optional<PairingToken> &refusedCode);
    void stop();

signals:
    void activeChanged();
    // A code for the host appeared while it was still asked for.
    void codeAppeared(const DiscoveredHost &host);

private:
    void check();

    PairingCodes &m_codes;
    const StillAsking m_stillAsking;
    QTimer m_timer;
    DiscoveredHost m_host;
    std::optional<PairingToken> m_refusedCode;
    // One read at a time.
    bool m_reading = false;
};

} // namespace Quorvel
