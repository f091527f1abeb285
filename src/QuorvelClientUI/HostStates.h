#pragma once

#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/Message.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

// The live states of the connected host's actions, as far as the remote keeps them.
//
// A host sends states for the actions of the deck it sent, so those of other ids are dropped;
// each state's detail (a readout's value, a switch's words) keeps at most its share of a budget,
// between the shortest limit and the most a host's check reports. A host can therefore make the
// remote keep no more than about 18 MB of states, whatever it sends, while the details of a deck
// of a thousand actions keep 4096 characters each.
class HostStates : public QObject {
    Q_OBJECT
    Q_PROPERTY(Table all READ all NOTIFY statesChanged)
    Q_PROPERTY(bool arrived READ arrived NOTIFY arrivedChanged)

public:
    using Table = QHash<QString, ControlState>;

    static constexpr qsizetype detailBudget = 4 * 1024 * 1024;
    static constexpr qsizetype longestDetail = Message::longestOutput;
    static constexpr qsizetype shortestDetailLimit = 256;
    // The longest detail a state keeps while the deck has that many actions; a longer one is cut
    // and ends in "…".
    static qsizetype detailLimit(qsizetype actions);

    explicit HostStates(QObject *parent = nullptr);

    const Table &all() const { return m_states; }
    std::optional<ControlState> state(const QString &controlID) const;
    std::optional<ControlState> state(const Control &control) const { return state(control.id); }
    // The current link has delivered its first state update, so switches read their real
    // position; the host sends one right after the deck.
    bool arrived() const { return m_arrived; }

    // Takes in the states of a state update, those of the deck's actions only, details cut; tells
    // of each state that changed, then once of them all.
    void merge(const std::vector<ControlState> &states);
    // Drops the states of actions the deck no longer holds and cuts the details to the deck's
    // limit.
    void keepTheDeck(const std::optional<Deck> &deck);
    // Drops every state.
    void clear();
    void setArrived(bool arrived);

signals:
    void statesChanged();
    // Before statesChanged, for each control whose state was replaced: views redraw those rows
    // alone.
    void stateChanged(const QString &controlID);
    // The first state update of the current link has been handled (or the link ended).
    void arrivedChanged();

private:
    Table m_states;
    // The ids of the deck's actions: the states kept are theirs.
    QSet<QString> m_deckIDs;
    qsizetype m_detailLimit = longestDetail;
    bool m_arrived = false;
};

} // namespace Quorvel
