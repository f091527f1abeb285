#include "QuorvelHostKit/Service/HostDeckInForce.h"

#include "QuorvelCore/Link/LinkTransport.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostDeckFile.h"

#include <QThreadPool>

#include <utility>

namespace Quorvel {

HostDeckInForce::HostDeckInForce(HostDeckFile &file, HostActivityLog &activityLog, QObject *parent)
    : QObject(parent), m_activityLog(activityLog),
      m_deck(std::make_shared<const Deck>(file.load(m_problem))), m_index(*m_deck),
      m_parse([this](DeckParseAside::Outcome outcome) { takeParsed(std::move(outcome)); },
              [this] { return m_deck; })
{}

std::optional<Control> HostDeckInForce::control(const QString &id) const
{
    if (const std::optional<qsizetype> position = m_index.position(id))
        return m_deck->controls[size_t(*position)];
    return std::nullopt;
}

void HostDeckInForce::apply(Deck deck, QString message)
{
    // What an edit of the file still being parsed held is older than this deck.
    m_parse.cancel();
    m_fileEditWaits = false;
    DeckParseAside::Outcome outcome;
    outcome.deck = std::make_shared<const Deck>(std::move(deck));
    outcome.compared = m_deck;
    outcome.sameAsCompared = *outcome.deck == *m_deck;
    outcome.index = outcome.sameAsCompared ? m_index : ControlIndex(*outcome.deck);
    outcome.message = std::move(message);
    putInForce(std::move(outcome));
}

void HostDeckInForce::checkDeviceDeck(Deck deck, DeckParseAside::Handler done)
{
    m_parse.check(std::move(deck), std::move(done));
}

void HostDeckInForce::putInForce(DeckParseAside::Outcome outcome)
{
    // The comparison made aside holds while the deck it was made with is still in force.
    std::optional<bool> same;
    if (outcome.compared && outcome.compared == m_deck)
        same = outcome.sameAsCompared;
    outcome.compared.reset();
    // What the deck in force no longer needs: the deck and index replaced, or the equal deck.
    std::shared_ptr<const Deck> spare = m_deck;
    ControlIndex spareIndex = m_index;
    const bool changed = setDeck(outcome.deck, outcome.index, same);
    if (!changed) {
        spare = std::move(outcome.deck);
        spareIndex = std::move(outcome.index);
    }
    if (!outcome.message.isEmpty())
        m_message = std::move(outcome.message);
    else if (changed)
        m_message.reset();
    setProblem(std::nullopt);
    keepStatesOfTheDeck();
    emit applied();
    // Taken apart aside once no one else holds them: thousands of actions take milliseconds to
    // free.
    if (spare.use_count() == 1) {
        QThreadPool::globalInstance()->start(
            [spare = std::move(spare), spareIndex = std::move(spareIndex)] {});
    }
}

void HostDeckInForce::keepStatesOfTheDeck()
{
    // The states of the actions the new deck still holds are kept, each found through the index.
    if (m_latestStates.removeIf(
            [this](const auto &state) { return !m_index.contains(state.key()); }))
        emit latestStatesChanged();
}

void HostDeckInForce::takeStates(const QList<ControlState> &states)
{
    bool changed = false;
    for (const ControlState &state : states) {
        const auto known = m_latestStates.find(state.id);
        if (known == m_latestStates.end()) {
            m_latestStates.insert(state.id, state);
            changed = true;
        } else if (!(*known == state)) {
            *known = state;
            changed = true;
        }
    }
    if (changed)
        emit latestStatesChanged();
}

const QString &HostDeckInForce::deckMessage() const
{
    if (!m_message) {
        QString error;
        m_message = encodeForLink(Message(*m_deck), &error).value_or(QString());
        if (m_message->isEmpty())
            qCWarning(lcHostCoordinator, "The deck can't be sent: %s", qUtf8Printable(error));
    }
    return *m_message;
}

void HostDeckInForce::takeFileEdit(const QByteArray &bytes)
{
    m_fileEditWaits = true;
    m_parse.parse(bytes);
}

bool HostDeckInForce::dropFileEdits()
{
    m_parse.cancel();
    return std::exchange(m_fileEditWaits, false);
}

void HostDeckInForce::abandonWorkAside()
{
    m_parse.abandon();
}

void HostDeckInForce::takeParsed(DeckParseAside::Outcome outcome)
{
    // Only the newest edit is told.
    m_fileEditWaits = false;
    if (!outcome.deck) {
        // The newest edit asked for: nothing older waits.
        refuse(outcome.problem);
        return;
    }
    putInForce(std::move(outcome));
    qCInfo(lcHostCoordinator, "Reloaded deck from disk");
    m_activityLog.add(HostActivity::make(HostActivity::thisComputer,
                                         QStringLiteral("The actions file was edited"),
                                         HostActivity::Outcome::ok));
}

void HostDeckInForce::refuseFile(const QString &description)
{
    // An edit before this one that is still being parsed is older than the file refused.
    m_parse.cancel();
    m_fileEditWaits = false;
    refuse(description);
}

void HostDeckInForce::refuse(const QString &description)
{
    setProblem(description);
    m_activityLog.add(HostActivity::make(
        HostActivity::thisComputer, QStringLiteral("The actions file was edited, but not applied"),
        HostActivity::Outcome::failed, description));
    qCCritical(lcHostCoordinator, "Ignoring invalid deck.json: %s", qUtf8Printable(description));
    emit fileRefused();
}

bool HostDeckInForce::setDeck(std::shared_ptr<const Deck> &deck, ControlIndex &index,
                              std::optional<bool> same)
{
    if (same.value_or(*m_deck == *deck))
        return false;
    m_deck = std::move(deck);
    // Before anyone hears of the deck, so that what they look up is in it.
    m_index = std::move(index);
    emit deckChanged();
    return true;
}

void HostDeckInForce::setProblem(const std::optional<QString> &problem)
{
    assignObserved(this, m_problem, problem, &HostDeckInForce::problemChanged);
}

} // namespace Quorvel
