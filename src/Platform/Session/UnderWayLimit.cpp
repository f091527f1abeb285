#include "Platform/Session/UnderWayLimit.h"

namespace Quorvel {

namespace {

// Held by the handlers of one request; the request stops counting when the last copy goes.
struct Token {
    explicit Token(std::shared_ptr<int> count) : count(std::move(count)) { ++*this->count; }
    ~Token() { --*count; }
    Token(const Token &) = delete;
    Token &operator=(const Token &) = delete;

    std::shared_ptr<int> count;
};

} // namespace

std::shared_ptr<const void> UnderWayLimit::admit()
{
    if (*m_count >= m_limit)
        return nullptr;
    return std::make_shared<const Token>(m_count);
}

} // namespace Quorvel
