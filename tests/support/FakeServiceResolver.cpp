/*
 * Hands each look-up to the FakeServiceNetwork, which answers it through the inherited finish().
 */
#include "FakeServiceResolver.h"

#include "FakeServiceNetwork.h"

namespace Quorvel::Testing {

FakeServiceResolver::FakeServiceResolver(FakeServiceNetwork &network, QObject *parent)
    : ServiceResolver(parent), m_network(network)
{}

void FakeServiceResolver::lookUp()
{
    m_network.lookUp(this);
}

} // namespace Quorvel::Testing
