#pragma once

namespace Quorvel {

class HostActivityLog;
class HostDeckInForce;
class HostDoor;
class HostEditingSetting;
class HostFront;
class HostListenerStatus;
class HostLocalNetwork;
class HostPairingCode;

// The host's parts as its views take them: the front that quits the host and renews its code,
// the deck in force, the editing setting, the listener, the connected devices, the activity, the
// pairing code and the local network. A view made of other views takes them all and hands each
// the parts it uses; a view of its own takes only those. Any part may be missing: a view shows
// nothing of a part it lacks or that is gone. HostCoordinator::parts() gives a coordinator's.
struct HostParts {
    HostFront *front = nullptr;
    HostDeckInForce *deck = nullptr;
    HostEditingSetting *editing = nullptr;
    const HostListenerStatus *listener = nullptr;
    const HostDoor *door = nullptr;
    const HostActivityLog *activity = nullptr;
    const HostPairingCode *pairingCode = nullptr;
    const HostLocalNetwork *localNetwork = nullptr;
};

} // namespace Quorvel
