/*
 * Acts as a service publisher on a FakeServicePublisher's network. publish() keeps the wanted
 * service. A new TXT record for a service already advertised is sent to the network as an update;
 * anything else starts a fresh round through republish(). The network writes back through
 * setAdvertised() and setCurrentName().
 */
#include "FakeServicePublisher.h"

#include "FakeServiceNetwork.h"

namespace Quorvel::Testing {

FakeServicePublisher::FakeServicePublisher(FakeServiceNetwork &network, QObject *parent)
    : ServicePublisher(parent), m_network(network)
{}

FakeServicePublisher::~FakeServicePublisher()
{
    m_network.withdraw(this);
}

void FakeServicePublisher::publish(const ServiceDescription &service)
{
    // The same service with a new TXT record is updated in place, as an entry group would be.
    const bool sameService = isPublishing() && m_advertised && service.name == m_wanted.name &&
                             service.type == m_wanted.type && service.port == m_wanted.port &&
                             service.domain == m_wanted.domain;
    m_wanted = service;
    if (sameService) {
        m_advertised->txt = service.txt;
        m_network.updated(this);
        return;
    }
    setPublishing(true);
    republish();
}

void FakeServicePublisher::republish()
{
    if (!isPublishing()) {
        return;
    }
    beginRound();
    // Each round withdraws the earlier announcement and resets the current name to the wanted one,
    // so a name the network chose earlier is dropped.
    m_network.withdraw(this);
    m_currentName = m_wanted.name;
    // A client failure is reported before the daemon check, and both end the round without
    // announcing.
    if (const std::optional<QString> failure = m_network.clientFailure()) {
        post(&ServicePublisher::failed, *failure);
        return;
    }
    if (!m_network.daemonRunning()) {
        post(&ServicePublisher::failed, FakeServiceNetwork::daemonGone);
        return;
    }
    m_network.announce(this);
}

void FakeServicePublisher::stop()
{
    setPublishing(false);
    m_network.withdraw(this);
}

void FakeServicePublisher::setAdvertised(const std::optional<ServiceDescription> &service)
{
    m_advertised = service;
}

} // namespace Quorvel::Testing
