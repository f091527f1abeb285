#pragma once

#include "Platform/Discovery/ServicePublisher.h"

#include <optional>

namespace Quorvel::Testing {

class FakeServiceNetwork;

// A publisher on a FakeServiceNetwork.
class FakeServicePublisher : public ServicePublisher {
    Q_OBJECT
public:
    FakeServicePublisher(FakeServiceNetwork &network, QObject *parent);
    ~FakeServicePublisher() override;

    void publish(const ServiceDescription &service) override;
    void republish() override;
    void stop() override;
    QString currentName() const override { return m_currentName; }

    // The service as the network shows it now; nothing while it is not advertised.
    const std::optional<ServiceDescription> &advertised() const { return m_advertised; }
    bool active() const { return isPublishing(); }

    // For the network.
    void setAdvertised(const std::optional<ServiceDescription> &service);
    void setCurrentName(const QString &name) { m_currentName = name; }
    const ServiceDescription &wanted() const { return m_wanted; }
    using ServicePublisher::post;

private:
    FakeServiceNetwork &m_network;
    ServiceDescription m_wanted;
    std::optional<ServiceDescription> m_advertised;
    QString m_currentName;
};

} // namespace Quorvel::Testing
