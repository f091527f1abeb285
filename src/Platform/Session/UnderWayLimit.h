#pragma once

#include <memory>

namespace Quorvel {

// A cap on the requests of other programs that are under way at once (bus calls waiting for
// their answer, links being followed): each admitted request holds a token, shared by whatever
// handles it, and counts until the last copy of its token goes. Past the cap a request is refused
// at once, so that a program calling without end can make this one keep only so much.
class UnderWayLimit {
public:
    explicit UnderWayLimit(int limit) : m_limit(limit) {}

    int limit() const { return m_limit; }
    // The requests under way now.
    int count() const { return *m_count; }
    // A token for one more request, or none when the cap is reached. Tokens may outlive the
    // limit (a handler still queued when its owner went).
    std::shared_ptr<const void> admit();

private:
    int m_limit;
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

} // namespace Quorvel
