/*
 * Adapts a ClientModel to the DeckEditorClient the editor works through. Reads go to the model's
 * HostSession or its facts, and requests go to the session's requests. The session's and facts'
 * signals are forwarded one-to-one as the client's own. It keeps a reference to the model, which
 * must therefore outlive it.
 */
#include "QuorvelClientUI/Editor/ClientModelEditorClient.h"

#include "QuorvelClientUI/ClientModel.h"

namespace Quorvel {

ClientModelEditorClient::ClientModelEditorClient(ClientModel &model, QObject *parent)
    : DeckEditorClient(parent), m_model(model)
{
    // Signal-to-signal connections, so the editor's signals fire whenever the session's or facts'
    // do.
    connect(&model.session(), &HostSession::statusChanged, this, &DeckEditorClient::statusChanged);
    connect(&model.session(), &HostSession::deckChanged, this, &DeckEditorClient::deckChanged);
    connect(&model.session().facts(), &HostFacts::hostInfoChanged, this,
            &DeckEditorClient::hostInfoChanged);
    connect(&model.session().facts(), &HostFacts::catalogChanged, this,
            &DeckEditorClient::catalogChanged);
}

ClientConnectionStatus ClientModelEditorClient::status() const
{
    return m_model.session().status();
}

std::optional<Deck> ClientModelEditorClient::deck() const
{
    return m_model.session().deck();
}

std::optional<HostInfo> ClientModelEditorClient::hostInfo() const
{
    return m_model.session().facts().hostInfo();
}

std::optional<HostCatalog> ClientModelEditorClient::catalog() const
{
    return m_model.session().facts().catalog();
}

bool ClientModelEditorClient::canEditDeck() const
{
    return m_model.session().canEditDeck();
}

void ClientModelEditorClient::updateDeck(const Deck &deck, QObject *context,
                                         std::function<void(QStringList)> onDone)
{
    // The context and handler pass through unchanged; the session's requests decide when onDone
    // runs.
    m_model.session().requests().updateDeck(deck, context, std::move(onDone));
}

void ClientModelEditorClient::sendTest(const Action &action, QObject *context,
                                       std::function<void(ClientTestOutcome)> onDone)
{
    // Reached only through test(), after its NUL check; check() below goes straight to the
    // requests.
    m_model.session().requests().test(action, context, std::move(onDone));
}

void ClientModelEditorClient::check(const StatusCheck &statusCheck, QObject *context,
                                    std::function<void(ClientTestOutcome)> onDone)
{
    m_model.session().requests().check(statusCheck, context, std::move(onDone));
}

void ClientModelEditorClient::requestCatalog()
{
    m_model.session().requestCatalog();
}

} // namespace Quorvel
