#pragma once

#include "QuorvelCore/Model/Deck.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

// Parses the deck file's bytes aside, on Qt's thread pool, and hands the outcome back on the
// thread that owns it: a deck file of thousands of actions took a tenth of a second and more to
// decode, check and encode as a message, which held the host's event loop. One parse runs at a
// time; bytes that come meanwhile wait, in place of any that waited before, so only the newest
// bytes are parsed next, and the outcome of bytes that newer ones replaced is never told. Lives
// on the thread that made it; its end waits for the parse under way.
class DeckParseAside : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        // The deck, when the bytes hold one that may be put in force.
        std::optional<Deck> deck;
        // Its encoding as the message that sends it to devices; empty when it did not encode.
        QString message;
        // Why the bytes were refused, as the user reads it.
        QString problem;
    };
    using Handler = std::function<void(Outcome)>;

    explicit DeckParseAside(Handler handler, QObject *parent = nullptr);
    ~DeckParseAside() override;

    void parse(QByteArray bytes);
    // Nothing asked for before is told.
    void cancel();
    // A parse runs or waits.
    bool isBusy() const { return m_running || m_waiting.has_value(); }

private:
    struct Shared;

    void start(QByteArray bytes);
    void finished(Outcome outcome, quint64 generation);

    Handler m_handler;
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    std::optional<QByteArray> m_waiting;
    // Bumped by each parse asked for and by cancel: an outcome of an older one is not told.
    quint64 m_generation = 0;
};

} // namespace Quorvel
