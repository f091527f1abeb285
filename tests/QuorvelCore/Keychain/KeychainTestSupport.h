#pragma once

#include "QuorvelCore/Keychain/KeychainTokenStore.h"

#include <QObject>
#include <QTest>

#include <optional>

namespace Quorvel {

// Waits on the event loop for one store request; the tests' own limit is generous, the store's
// time-out decides when a request gives up.
class KeychainWaiter {
public:
    // Far beyond any store time-out the tests use, so that a missing answer shows as a failure.
    static constexpr int answerLimitMs = 20000;
    // A read's answer that holds no code (as opposed to no answer at all).
    static inline const std::optional<std::optional<PairingToken>> noCode{std::in_place};

    explicit KeychainWaiter(const KeychainTokenStore &store) : m_store(store) {}

    // The read's answer, or no answer at all (outer nullopt) within answerLimitMs.
    std::optional<std::optional<PairingToken>> read(const QString &account)
    {
        std::optional<std::optional<PairingToken>> answer;
        m_store.read(account, &m_context,
                     [&answer](std::optional<PairingToken> code) { answer = std::move(code); });
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, answerLimitMs)) {
            return std::nullopt;
        }
        return answer;
    }

    // The save's whole answer, or none within answerLimitMs.
    std::optional<KeychainTokenStore::SaveResult> saveResult(const PairingToken &code,
                                                             const QString &account)
    {
        std::optional<KeychainTokenStore::SaveResult> answer;
        m_store.save(code, account, QString(), &m_context,
                     [&answer](const KeychainTokenStore::SaveResult &result) { answer = result; });
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, answerLimitMs)) {
            return std::nullopt;
        }
        return answer;
    }

    // Whether the code was kept (in the keyring or in the file), or none within answerLimitMs.
    std::optional<bool> save(const PairingToken &code, const QString &account)
    {
        const std::optional<KeychainTokenStore::SaveResult> answer = saveResult(code, account);
        return answer ? std::optional<bool>(answer->saved()) : std::nullopt;
    }

    bool remove(const QString &account)
    {
        bool answered = false;
        m_store.remove(account, &m_context, [&answered] { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }, answerLimitMs);
    }

private:
    KeychainTokenStore m_store;
    QObject m_context;
};

} // namespace Quorvel
