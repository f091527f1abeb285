#pragma once

#include "QuorvelCore/Model/ControlIndex.h"
#include "QuorvelCore/Model/Deck.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

// Makes a new deck ready to put in force aside, on Qt's thread pool, and hands the outcome back on
// the thread that owns it: the deck file's bytes decoded, or a device's deck taken as it came;
// either checked, encoded as the message that sends it, indexed, and compared with the deck in
// force. For a deck of thousands of actions each step takes tens of milliseconds, which held the
// host's event loop. One job runs at a time, in the order they were asked for, so a device's deck
// and an edit of the file are put in force in the order they came. A newer edit of the file
// replaces older ones still waiting, and the outcome of an edit that a newer one replaced, or that
// cancel() dropped, is never told; every device's deck is told, as abandoned when the owner ends
// first (abandon(), or the end of this object). Lives on the thread that made it; its end waits
// only for a job already running aside (one still waiting for a thread of the pool never runs).
class DeckParseAside : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        // The deck, when it may be put in force; shared, never copied, by all who hold it.
        std::shared_ptr<const Deck> deck;
        // Where each id of the deck stands.
        ControlIndex index;
        // Its encoding as the message that sends it to devices; empty when it did not encode.
        QString message;
        // An edit of the file refused: why, as the user reads it.
        QString problem;
        // A device's deck refused: every problem found, as the device is told them.
        QStringList problems;
        // The deck in force it was compared with, and whether the deck equals it.
        std::shared_ptr<const Deck> compared;
        bool sameAsCompared = false;
        // A device's deck: its bytes in the deck file (DeckStore::fileBytes; empty when it did
        // not encode), and whether the file was edited after the deck came.
        QByteArray fileBytes;
        bool fileEditedSince = false;
        // A device's deck whose check was given up unfinished (abandon()): nothing else is set,
        // and nothing of the owner that asked may be relied on any more.
        bool abandoned = false;
    };
    using Handler = std::function<void(Outcome)>;
    // The deck in force as a job starts: what its deck is compared with.
    using InForce = std::function<std::shared_ptr<const Deck>()>;

    // handler hears the outcome of each edit of the file that is told.
    explicit DeckParseAside(Handler handler, InForce inForce = {}, QObject *parent = nullptr);
    ~DeckParseAside() override;

    // An edit of the deck file: its bytes as they are now.
    void parse(QByteArray bytes);
    // A device's deck: done hears its outcome, always.
    void check(Deck deck, Handler done);
    // No edit of the file asked for before is told; devices' decks still are.
    void cancel();
    // The owner ends: every device's deck asked for and not yet told is told now, abandoned, in
    // the order they came; no edit of the file is told; a job still waiting for a thread never
    // runs, and the outcome of one running is dropped. No job starts from then on.
    void abandon();
    // A job runs or waits.
    bool isBusy() const { return m_running || !m_waiting.empty(); }

private:
    // What a job works on aside: an edit of the file's bytes, else a device's deck.
    struct Work {
        std::optional<QByteArray> bytes;
        std::optional<Deck> deck;
    };
    struct Job {
        Work work;
        // An edit of the file; else a device's deck.
        bool file = false;
        // Told a device's deck.
        Handler done;
        // The edits of the file asked for by then.
        quint64 edits = 0;
    };
    struct Shared;

    void startNext();
    static Outcome run(Work &work, std::shared_ptr<const Deck> inForce);
    void finished(Outcome outcome);

    Handler m_handler;
    InForce m_inForce;
    // The stage of the job handed to the pool last.
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    bool m_abandoned = false;
    // The job running aside, its work handed over: told on this thread.
    std::optional<Job> m_current;
    std::deque<Job> m_waiting;
    // Bumped by each edit of the file asked for and by cancel: an edit asked for before is not
    // told, and a device's deck that came before was overtaken by the file.
    quint64 m_edits = 0;
};

} // namespace Quorvel
