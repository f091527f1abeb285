/*
 * Keeps one record per address: its failure count, its last failure time and the end of its
 * refusal. A record counts as empty once the quiet period passes without failures. recordFailure
 * updates the record and sets the refusal from penaltyFor. remaining, failures and admits read the
 * records against the injected clock. makeRoom bounds the table before each new address is added.
 */
#include "QuorvelCore/Link/SourcePenalties.h"

#include <algorithm>
#include <utility>

namespace Quorvel {

namespace {

// Doublings after which the penalty is at any sensible ceiling; keeps the shift defined.
constexpr int maxDoublings = 30;

} // namespace

SourcePenalties::SourcePenalties() : SourcePenalties(Policy{}, Clock{}) {}

SourcePenalties::SourcePenalties(Policy policy, Clock clock)
    : m_policy(policy), m_clock(std::move(clock))
{}

std::chrono::milliseconds SourcePenalties::recordFailure(const QHostAddress &source)
{
    const auto now = m_clock.steady();
    auto it = m_records.find(source);
    if (it == m_records.end()) {
        // Room is made before inserting, so the table stays within maxSources even for an address
        // seen for the first time.
        makeRoom(now);
        it = m_records.insert(source, Record{});
    } else if (isQuiet(*it, now)) {
        *it = Record{};
    }
    // A record found quiet was reset above, so after a quiet period the count starts again from
    // one.
    ++it->failures;
    it->lastFailure = now;
    const std::chrono::milliseconds penalty = penaltyFor(it->failures);
    it->refusedUntil = now + penalty;
    return penalty;
}

std::chrono::milliseconds SourcePenalties::remaining(const QHostAddress &source) const
{
    const auto it = m_records.constFind(source);
    if (it == m_records.cend())
        return std::chrono::milliseconds(0);
    const auto now = m_clock.steady();
    if (it->refusedUntil <= now)
        return std::chrono::milliseconds(0);
    // Rounding up keeps a refusal with under a millisecond left nonzero, so admits keeps refusing
    // until it has truly ended.
    return std::chrono::ceil<std::chrono::milliseconds>(it->refusedUntil - now);
}

bool SourcePenalties::admits(const QHostAddress &source, qsizetype underWay) const
{
    if (remaining(source).count() > 0)
        return false;
    const int failed = failures(source);
    // With freeFailures 8, an address with 3 failures may start a try while 4 are under way (7 <
    // 8) but not while 5 are. Past 8 failures the sum never stays below 8, so a try starts only
    // when none is under way.
    return failed == 0 || underWay == 0 || failed + underWay < m_policy.freeFailures;
}

int SourcePenalties::failures(const QHostAddress &source) const
{
    const auto it = m_records.constFind(source);
    // A quiet record counts as no failures even before recordFailure resets it.
    if (it == m_records.cend() || isQuiet(*it, m_clock.steady()))
        return 0;
    return it->failures;
}

std::chrono::milliseconds SourcePenalties::penaltyFor(int failures) const
{
    const int counted = failures - m_policy.freeFailures;
    if (counted <= 0)
        return std::chrono::milliseconds(0);
    // With the default policy, failure 9 gives 1 s, failure 10 gives 2 s and failure 13 gives 16
    // s. Failure 14 would give 32 s and is cut to 30 s below. Capping the shift keeps it within
    // qint64.
    const int doublings = std::min(counted - 1, maxDoublings);
    const std::chrono::milliseconds penalty = m_policy.firstPenalty * (qint64(1) << doublings);
    return std::min(penalty, m_policy.maxPenalty);
}

bool SourcePenalties::isQuiet(const Record &record, std::chrono::steady_clock::time_point now) const
{
    return now - record.lastFailure >= m_policy.quietPeriod;
}

void SourcePenalties::makeRoom(std::chrono::steady_clock::time_point now)
{
    m_records.removeIf([this, now](const auto &entry) {
        // A record that is quiet and whose refusal has also ended can no longer change any answer,
        // so it goes first.
        return isQuiet(entry.value(), now) && entry.value().refusedUntil <= now;
    });
    // The loop runs until the size is strictly below maxSources so the caller's insert still fits;
    // each pass drops the record with the oldest last failure.
    while (m_records.size() >= m_policy.maxSources) {
        const auto oldest = std::min_element(
            m_records.cbegin(), m_records.cend(),
            [](const Record &a, const Record &b) { return a.lastFailure < b.lastFailure; });
        m_records.erase(oldest);
    }
}

} // namespace Quorvel
