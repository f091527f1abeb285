#pragma once

#include "Platform/Clock.h"

#include <QHash>
#include <QHostAddress>

#include <chrono>

namespace Quorvel {

// Failed authentications counted per source address (a wrong code in the TLS handshake, a wrong
// proof, no hello in time). Past a few free failures every further one shuts the address out for
// twice as long as the one before, up to a ceiling; a quiet period without failures forgives all.
// Tries still under way count as failures to come (see admits). Guessing codes from one address
// thus slows to a few tries a minute, and other addresses are never slowed by it.
class SourcePenalties {
public:
    struct Policy {
        // A person mistyping the code, or a device still holding a replaced one, is never slowed.
        int freeFailures = 8;
        std::chrono::milliseconds firstPenalty{std::chrono::seconds(1)};
        // Long enough to make guessing hopeless, short enough for a person who has just typed
        // the right code after many wrong ones.
        std::chrono::milliseconds maxPenalty{std::chrono::seconds(30)};
        std::chrono::milliseconds quietPeriod{std::chrono::minutes(5)};
        // Addresses remembered at most; the ones whose last failure is oldest are forgotten
        // first, so a peer with endless addresses cannot grow the table.
        int maxSources = 4096;
    };

    SourcePenalties();
    SourcePenalties(Policy policy, Clock clock);

    void setPolicy(const Policy &policy) { m_policy = policy; }
    const Policy &policy() const { return m_policy; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    std::chrono::steady_clock::time_point now() const { return m_clock.steady(); }

    // Counts one failure and returns the penalty it starts (zero while failures are free).
    std::chrono::milliseconds recordFailure(const QHostAddress &source);
    // How much longer connections from `source` are refused; zero when they are welcome.
    std::chrono::milliseconds remaining(const QHostAddress &source) const;
    // Whether a new try from `source` may start while `underWay` of its tries (connections not
    // yet paired) are under way. Each try under way may still fail, and counts as a failure to
    // come: once the address has failed, it may have only as many under way as its free
    // failures leave, and past them one at a time, so that a burst of tries opened together as
    // a penalty ends is never let in whole. An address that has not failed is limited only by
    // its waiting places.
    bool admits(const QHostAddress &source, qsizetype underWay) const;
    // Failures counted since the source's last quiet period.
    int failures(const QHostAddress &source) const;

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure;
        std::chrono::steady_clock::time_point refusedUntil;
    };

    std::chrono::milliseconds penaltyFor(int failures) const;
    bool isQuiet(const Record &record, std::chrono::steady_clock::time_point now) const;
    void makeRoom(std::chrono::steady_clock::time_point now);

    Policy m_policy;
    Clock m_clock;
    QHash<QHostAddress, Record> m_records;
};

} // namespace Quorvel
