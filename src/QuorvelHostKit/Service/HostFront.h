#pragma once

#include <QObject>

namespace Quorvel {

// The host's front as its views see it, beside the parts they show: what a user does to the host
// as a whole (quit it, give it a new pairing code). HostCoordinator is the front; a view takes
// this instead, so it is built without the coordinator and a test can stand in for it.
class HostFront : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends what the host began. Deletes no file; keeps the devices, states and activity.
    virtual void stop() = 0;
    // A new pairing code: every device is forgotten and must pair again. Answers whether the code
    // was saved.
    virtual bool rotatePairingCode() = 0;
};

} // namespace Quorvel
