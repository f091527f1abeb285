#include "QuorvelHostKit/Service/HostDeckInForce.h"

#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostDeckFile.h"

namespace Quorvel {

HostDeckInForce::HostDeckInForce(HostDeckFile &file, HostActivityLog &activityLog, QObject *parent)
    : QObject(parent), m_activityLog(activityLog), m_deck(file.load(m_problem))
{}

void HostDeckInForce::apply(const Deck &deck)
{
    setDeck(deck);
    setProblem(std::nullopt);
    QHash<QString, ControlState> kept;
    for (auto it = m_latestStates.cbegin(); it != m_latestStates.cend(); ++it) {
        if (deck.control(it.key())) {
            kept.insert(it.key(), it.value());
        }
    }
    setLatestStates(kept);
    emit applied();
}

void HostDeckInForce::takeStates(const QList<ControlState> &states)
{
    QHash<QString, ControlState> merged = m_latestStates;
    for (const ControlState &state : states) {
        merged.insert(state.id, state);
    }
    setLatestStates(merged);
}

void HostDeckInForce::takeFileEdit(const QByteArray &bytes)
{
    DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
    const std::optional<Deck> deck = DeckStore::parse(bytes, &error);
    if (!deck) {
        refuseFile(error.errorDescription());
        return;
    }
    apply(*deck);
    qCInfo(lcHostCoordinator, "Reloaded deck from disk");
    m_activityLog.add(HostActivity::make(HostActivity::thisComputer,
                                         QStringLiteral("The actions file was edited"),
                                         HostActivity::Outcome::ok));
}

void HostDeckInForce::refuseFile(const QString &description)
{
    setProblem(description);
    m_activityLog.add(HostActivity::make(
        HostActivity::thisComputer, QStringLiteral("The actions file was edited, but not applied"),
        HostActivity::Outcome::failed, description));
    qCCritical(lcHostCoordinator, "Ignoring invalid deck.json: %s", qUtf8Printable(description));
    emit fileRefused();
}

void HostDeckInForce::setDeck(const Deck &deck)
{
    assignObserved(this, m_deck, deck, &HostDeckInForce::deckChanged);
}

void HostDeckInForce::setProblem(const std::optional<QString> &problem)
{
    assignObserved(this, m_problem, problem, &HostDeckInForce::problemChanged);
}

void HostDeckInForce::setLatestStates(const QHash<QString, ControlState> &states)
{
    assignObserved(this, m_latestStates, states, &HostDeckInForce::latestStatesChanged);
}

} // namespace Quorvel
