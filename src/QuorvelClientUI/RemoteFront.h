#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/SharedDeck.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

// The remote's front as its views and the tools that reach its actions from outside see it, beside
// the parts they show: which host is remembered and preferred, the actions last seen, what a user
// does about hosts (begins the search, chooses one, types its code, forgets its code) and the wait
// of a caller for the host. ClientModel is the front; a view or a tool takes this instead, so it
// is built without the model and a test can stand in for it.
//
// Every field notifies only when it changes.
class RemoteFront : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> rememberedHostName READ rememberedHostName NOTIFY
                   rememberedHostNameChanged)
    Q_PROPERTY(std::optional<QString> preferredHostKey READ preferredHostKey NOTIFY
                   preferredHostKeyChanged)

public:
    using QObject::QObject;

    // The name of the host whose facts arrived last, which the status line waits for.
    virtual const std::optional<QString> &rememberedHostName() const = 0;
    // The host chosen last, connected to automatically.
    virtual const std::optional<QString> &preferredHostKey() const = 0;
    // The remembered host is not on the network now: the status line says it is waited for.
    virtual bool isWaitingForRememberedHost() const = 0;
    // The live deck, else the one received last, kept for the next start.
    virtual const std::optional<Deck> &visibleDeck() const = 0;
    // The same as its holder (the session, or the deck kept) holds it: what keeps it past this
    // turn of the loop shares it rather than copying it.
    virtual const SharedDeck &sharedVisibleDeck() const = 0;

    // Begins the search for hosts; does nothing while searching.
    virtual void start() = 0;
    // Connects to the host with its stored code, or asks for the code when none is stored.
    virtual void connectTo(const DiscoveredHost &host) = 0;
    // Saves the typed code for the host and connects: false when it is no pairing code.
    virtual bool submitPairingCode(const QString &text, const DiscoveredHost &host) = 0;
    // Deletes the host's stored code.
    virtual void forgetPairingCode(const DiscoveredHost &host) = 0;

    // Begins the search for hosts when it is not running and answers whether the session is
    // ready (connected, with its deck and first states) as soon as it is, or false when the time
    // is up or the host asks for its code. The wait is the front's: it outlives the caller's
    // context, and answers nothing once that is gone.
    virtual void waitUntilReady(std::chrono::milliseconds timeout, QObject *context,
                                std::function<void(bool)> onDone) = 0;

signals:
    void rememberedHostNameChanged();
    void preferredHostKeyChanged();
};

} // namespace Quorvel
