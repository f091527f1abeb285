/*
 * Loads or creates the token through its pending write, and counts the code saved when that write
 * is not left pending.
 */
#include "QuorvelHostKit/Service/HostPairingCode.h"

#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

namespace Quorvel {

HostPairingCode::HostPairingCode(PendingWrite::Timings retry, QObject *parent)
    : QObject(parent), m_file(PendingWrite::Folder::make, retry),
      m_token(HostTokenStore::loadOrCreate(m_file)), m_saved(!m_file.isPending())
{
    connect(&m_file, &PendingWrite::retried, this, [this](int error) {
        // Only a successful retry (error 0) marks the code saved; a failed retry leaves saved
        // false.
        if (error == 0) {
            assignObserved(this, m_saved, true, &HostPairingCode::savedChanged);
        }
    });
}

bool HostPairingCode::renew()
{
    bool saved = false;
    assignObserved(this, m_token, HostTokenStore::createAndSave(m_file, &saved),
                   &HostPairingCode::tokenChanged);
    // Assigned after the token, so savedChanged slots already see the new code.
    assignObserved(this, m_saved, saved, &HostPairingCode::savedChanged);
    return saved;
}

} // namespace Quorvel
