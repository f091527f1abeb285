/*
 * Forwards every read and request of the deck editor client to a HostSession. Status, deck and
 * editing permission come from the session, host info and catalog from its facts, and deck
 * updates, tries and checks go through its requests object with the caller's context and callback
 * passed on unchanged.
 */
#include "QuorvelClientUI/Editor/SessionEditorClient.h"

#include "QuorvelClientUI/HostSession.h"

namespace Quorvel {

SessionEditorClient::SessionEditorClient(HostSession &session, QObject *parent)
    : DeckEditorClient(parent), m_session(session)
{
    // The session's and its facts' change signals are relayed as this client's own; with this as
    // receiver, Qt drops the connections when this client is destroyed.
    connect(&session, &HostSession::statusChanged, this, &DeckEditorClient::statusChanged);
    connect(&session, &HostSession::deckChanged, this, &DeckEditorClient::deckChanged);
    connect(&session.facts(), &HostFacts::hostInfoChanged, this,
            &DeckEditorClient::hostInfoChanged);
    connect(&session.facts(), &HostFacts::catalogChanged, this, &DeckEditorClient::catalogChanged);
}

ClientConnectionStatus SessionEditorClient::status() const
{
    return m_session.status();
}

std::optional<Deck> SessionEditorClient::deck() const
{
    return m_session.deck();
}

std::optional<HostInfo> SessionEditorClient::hostInfo() const
{
    return m_session.facts().hostInfo();
}

std::optional<HostCatalog> SessionEditorClient::catalog() const
{
    return m_session.facts().catalog();
}

bool SessionEditorClient::canEditDeck() const
{
    return m_session.canEditDeck();
}

void SessionEditorClient::updateDeck(const Deck &deck, QObject *context,
                                     std::function<void(QStringList)> onDone)
{
    m_session.requests().updateDeck(deck, context, std::move(onDone));
}

// A try of an action goes out as the session's test request.
void SessionEditorClient::sendTest(const Action &action, QObject *context,
                                   std::function<void(ClientTestOutcome)> onDone)
{
    m_session.requests().test(action, context, std::move(onDone));
}

void SessionEditorClient::check(const StatusCheck &statusCheck, QObject *context,
                                std::function<void(ClientTestOutcome)> onDone)
{
    m_session.requests().check(statusCheck, context, std::move(onDone));
}

void SessionEditorClient::requestCatalog()
{
    m_session.requestCatalog();
}

} // namespace Quorvel
