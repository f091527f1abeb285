/*
 * Looks up a host's pairing code in the keychain store, first under the host's stable key and
 * then, for a host with an id, under its name. A code found only by name is saved again under the
 * id and labelled there, and the name entry is removed once that save succeeds. Both reads and the
 * save are asynchronous: each step starts from the callback of the one before, and context goes to
 * every call.
 */
#include "QuorvelClientUI/HostCodeLookup.h"

#include "Platform/Text/OutsideText.h"

namespace Quorvel {

namespace {

void moveCodeToHostID(const KeychainTokenStore &tokens, const DiscoveredHost &host,
                      const PairingToken &code, QObject *context)
{
    // Dereferencing hostID is sound here because lookUpHostCode calls this only after checking
    // that the host has an id. The save runs in the background, and lookUpHostCode calls onDone
    // right after starting it, without waiting.
    tokens.save(code, *host.hostID, hostCodeLabel(host), context,
                [tokens, host, context](const KeychainTokenStore::SaveResult &result) {
                    // A failed save keeps the code where it was found.
                    if (result.saved())
                        tokens.remove(host.name, context);
                });
}

} // namespace

QString hostCodeLabel(const DiscoveredHost &host)
{
    // The name comes from the network: shown elsewhere, it is shown as every outside text is.
    return QStringLiteral("Quorvel: ") + OutsideText::forShowing(host.name);
}

void lookUpHostCode(const KeychainTokenStore &tokens, const DiscoveredHost &host, QObject *context,
                    std::function<void(std::optional<PairingToken>)> onDone)
{
    tokens.read(
        host.stableKey(), context,
        [tokens, host, context, onDone = std::move(onDone)](std::optional<PairingToken> code) {
            // Only a host with an id falls back to the name entry. A hit, or any result for an
            // id-less host, ends here, and the code may be std::nullopt.
            if (code || !host.hostID) {
                onDone(code);
                return;
            }
            tokens.read(host.name, context,
                        [tokens, host, context, onDone](std::optional<PairingToken> byName) {
                            if (byName)
                                moveCodeToHostID(tokens, host, *byName, context);
                            // The caller gets the name read's result, which is std::nullopt when
                            // neither read found a code.
                            onDone(byName);
                        });
        });
}

} // namespace Quorvel
