#pragma once

#include "QuorvelClientUI/CallerReply.h"
#include "QuorvelClientUI/ClientTimings.h"
#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientUI/RunMarks.h"

#include "FakeServiceNetwork.h"

#include <QStringList>

#include <chrono>

// The remote's parts without its model, for tests of what takes the parts: a front that keeps what
// it was asked, and a session with its finder and marks.
namespace Quorvel::RemoteStandIns {

// The front, standing in for the model: it keeps what it was asked, and shows the host and the
// actions a test gives it.
class StandInFront : public RemoteFront {
public:
    const std::optional<QString> &rememberedHostName() const override { return remembered; }
    const std::optional<QString> &preferredHostKey() const override { return preferred; }
    bool isWaitingForRememberedHost() const override { return false; }
    const std::optional<Deck> &visibleDeck() const override { return deck; }
    // The deck given, shared from the first call after it was given.
    const SharedDeck &sharedVisibleDeck() const override
    {
        if (*m_shared != deck)
            m_shared = std::make_shared<const std::optional<Deck>>(deck);
        return m_shared;
    }

    void start() override { asked << QStringLiteral("start"); }
    void connectTo(const DiscoveredHost &host) override
    {
        asked << QStringLiteral("connect to ") + host.name;
    }
    bool submitPairingCode(const QString &text, const DiscoveredHost &host) override
    {
        asked << QStringLiteral("code %1 for %2").arg(text, host.name);
        return true;
    }
    void forgetPairingCode(const DiscoveredHost &host) override
    {
        asked << QStringLiteral("forget ") + host.name;
    }
    // Answers at once, on the event loop, with `ready`.
    void waitUntilReady(std::chrono::milliseconds, QObject *context,
                        std::function<void(bool)> onDone) override
    {
        asked << QStringLiteral("wait");
        CallerReply(context, std::move(onDone))(ready);
    }

    QStringList asked;
    std::optional<QString> remembered;
    std::optional<QString> preferred;
    std::optional<Deck> deck;
    bool ready = false;

private:
    mutable SharedDeck m_shared = noSharedDeck();
};

// A session with its finder and marks, and no model.
struct SessionAlone {
    Testing::FakeServiceNetwork network;
    HostFinder finder{network, std::chrono::hours(1)};
    RunMarks marks;
    HostSession session{finder, marks, nullptr, QStringLiteral("Remote"), ClientTimings()};
};

} // namespace Quorvel::RemoteStandIns
