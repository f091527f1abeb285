#pragma once

#include "Platform/Discovery/ServiceResolver.h"

namespace Quorvel::Testing {

class FakeServiceNetwork;

// A resolver on a FakeServiceNetwork: answers as soon as the service is advertised while the mDNS
// service runs, with nothing at its time-out otherwise.
class FakeServiceResolver : public ServiceResolver {
    Q_OBJECT
public:
    FakeServiceResolver(FakeServiceNetwork &network, QObject *parent);

    // For the network: the one answer, sent through the event loop.
    using ServiceResolver::finish;

private:
    void lookUp() override;

    FakeServiceNetwork &m_network;
};

} // namespace Quorvel::Testing
