#pragma once

#include "QuorvelCore/Model/ControlIndex.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelHostKit/Service/DeckParseAside.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

class HostActivityLog;
class HostDeckFile;

// The deck in force, the problem of the deck file that was not put in force, and the last known
// state of each of the deck's actions: putting a deck in force (the states of actions it lacks
// dropped), and an outside edit of the file, put in force or refused. What follows a new deck (the
// state monitor, the devices, the status file) is the owner's: it answers `applied`. Observed
// fields notify only when their value changes.
class HostDeckInForce : public QObject {
    Q_OBJECT
    Q_PROPERTY(Quorvel::Deck deck READ deck NOTIFY deckChanged)

public:
    // Loads the deck from the file; the log outlives the part.
    HostDeckInForce(HostDeckFile &file, HostActivityLog &activityLog, QObject *parent = nullptr);

    const Deck &deck() const { return *m_deck; }
    // The same deck, for those who keep it: shared, never copied.
    const std::shared_ptr<const Deck> &sharedDeck() const { return m_deck; }
    // Where each id of the deck stands (its tables shared, never copied).
    const ControlIndex &index() const { return m_index; }
    const std::optional<QString> &problem() const { return m_problem; }
    const QHash<QString, ControlState> &latestStates() const { return m_latestStates; }
    // The deck's first control canonically equal to id, as Deck::control finds it, through an
    // index of the deck: a device's every press looks its control up.
    std::optional<Control> control(const QString &id) const;

    // Puts the deck in force; the problem is cleared. Taken by value: a deck of thousands of
    // actions is copied only where it has to be. message, when known, is its encoding as the
    // message that sends it (encodeForLink's text).
    void apply(Deck deck, QString message = {});
    // A device's deck, checked aside in turn with the edits of the file (DeckParseAside::check):
    // done hears the outcome, and puts the deck in force with putInForce when it will.
    void checkDeviceDeck(Deck deck, DeckParseAside::Handler done);
    // Puts in force the deck of an outcome told; what was made aside with it (its index, its
    // message, its comparison with the deck in force) is taken as it is. Edits of the file taken
    // after the outcome's deck came stay.
    void putInForce(DeckParseAside::Outcome outcome);
    // The deck in force as the message that sends it to devices, encoded once per deck; empty
    // when it does not encode.
    const QString &deckMessage() const;
    // New states of the deck's actions, merged with the known ones in place: the monitor reports
    // every state on its own, so copying and comparing the whole table for each cost a large
    // deck's square.
    void takeStates(const QList<ControlState> &states);
    // The deck file as it is now: parsed aside (DeckParseAside), then put in force, or refused
    // when it is no deck. A newer edit, a deck put in force meanwhile and dropFileEdits() drop
    // it.
    void takeFileEdit(const QByteArray &bytes);
    // Edits taken and not yet put in force or refused never are (the host stopped). Whether
    // there was one.
    bool dropFileEdits();
    // The owner ends: every device's deck still being checked is told at once, abandoned
    // (DeckParseAside::abandon), and nothing made aside is put in force from then on.
    void abandonWorkAside();
    // An edit of the file or a device's deck is being made ready aside.
    bool takingFileEdit() const { return m_parse.isBusy(); }
    // An outside edit of the deck file that is not put in force, and why.
    void refuseFile(const QString &description);

signals:
    void deckChanged();
    void problemChanged();
    void latestStatesChanged();
    // After every deck put in force, also the same one again.
    void applied();
    // After every edit of the file refused.
    void fileRefused();

private:
    void takeParsed(DeckParseAside::Outcome outcome);
    void refuse(const QString &description);
    // Whether the deck changed. same: whether it is known to equal the deck in force.
    // Takes deck and index only when the deck changed.
    bool setDeck(std::shared_ptr<const Deck> &deck, ControlIndex &index, std::optional<bool> same);
    void keepStatesOfTheDeck();
    void setProblem(const std::optional<QString> &problem);

    HostActivityLog &m_activityLog;
    // Before the deck: loading the deck may report a problem with the file.
    std::optional<QString> m_problem;
    std::shared_ptr<const Deck> m_deck;
    // Where each id of the deck stands; made again with every deck that differs.
    ControlIndex m_index;
    QHash<QString, ControlState> m_latestStates;
    // The deck's message, once asked for or known; with the deck it was made of, so that a deck
    // equal to the one in force keeps it.
    mutable std::optional<QString> m_message;
    DeckParseAside m_parse;
    // An edit of the file was taken, and is neither put in force nor refused yet.
    bool m_fileEditWaits = false;
};

} // namespace Quorvel
