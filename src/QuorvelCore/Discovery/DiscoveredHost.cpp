/*
 * Shows, compares and hashes a discovered host. The text fields are compared with sameText and
 * hashed with canonicalHash, while the endpoint and version use plain equality and hashing.
 */
#include "QuorvelCore/Discovery/DiscoveredHost.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Model/CanonicalText.h"

namespace Quorvel {
namespace {

template<typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    // The 0/1 tag keeps absent apart from present: no version feeds (seed, 0), while version 0
    // feeds (seed, 1, 0).
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace

QString DiscoveredHost::shownName() const
{
    return OutsideText::oneLineShown(name);
}

bool DiscoveredHost::operator==(const DiscoveredHost &other) const
{
    return sameText(id, other.id) && sameText(name, other.name) && endpoint == other.endpoint &&
           protocolVersion == other.protocolVersion && sameText(hostID, other.hostID);
}

size_t qHash(const DiscoveredHost &host, size_t seed)
{
    seed = canonicalHash(host.id, seed);
    seed = canonicalHash(host.name, seed);
    seed = qHash(host.endpoint, seed);
    seed = hashOptional(host.protocolVersion, seed);
    // hostID follows the same tagging, with its canonical text hashed after the 1.
    return host.hostID ? canonicalHash(*host.hostID, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
}

} // namespace Quorvel
