#pragma once

#include "Platform/Files/AsideWrite.h"
#include "Platform/Files/CoalescedWrite.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/SharedDeck.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

// The deck the remote last received, kept for the next start: the menu shows it greyed while the
// host is away, and scripts and other apps find its actions. It is a file of its own in the data
// folder, read the first time the deck is asked for: in the settings file, where it was kept
// before, a deck at the size one message allows made every start read and decode a megabyte
// several times over. A deck that arrives is kept at once and written when it differs from the one
// kept, so a host that sends the same deck at every connection costs no write; at most once a
// second (CoalescedWrite), so a host that sends a new deck of a megabyte many times a second costs
// one write a second; and aside (AsideWrite: coded and written on the thread pool, tried again
// after a failure), so no write holds the event loop. An existing file that cannot be opened is
// never replaced; one that is larger than any deck a host can send, or that does not decode, reads
// as no deck and is replaced by the next deck, as it is the program's own.
class DeckCache : public QObject {
    Q_OBJECT
public:
    // The settings key older versions kept the deck under. Read once, when there is no file yet,
    // and moved to the file; removed from the settings once the file is written.
    static inline const QString oldSettingKey = QStringLiteral("Quorvel.lastDeck");
    // The deck as this program writes it is at most twice as long as the message that brought
    // it: a host may write "/" as it is, which is written "\/" here.
    static constexpr qint64 maxFileSize = 2 * LinkParameters::maxMessageSize;

    // The file in the data folder.
    static QString defaultPath();

    explicit DeckCache(QString path = defaultPath(), PendingWrite::Timings retry = {},
                       std::chrono::milliseconds writeInterval = CoalescedWrite::defaultInterval,
                       QObject *parent = nullptr);
    // Writes the deck that waits for its interval.
    ~DeckCache() override;

    const QString &path() const { return m_path; }
    // The deck kept, read on the first call.
    const std::optional<Deck> &deck() const;
    // The same, shared.
    const SharedDeck &sharedDeck() const;
    // Keeps the deck in place of the one kept and writes it (now, or once the interval since the
    // last write ends), unless it is the deck kept.
    void store(const Deck &deck);
    // The same for a deck held elsewhere too: kept shared, not copied. A deck that is none is
    // not kept.
    void store(SharedDeck deck);
    // Drops the deck kept and its file (and an older version's setting): it belongs to a host no
    // longer waited for. A file that could not be opened is left as it is.
    void forget();

private:
    enum class Found { nothing, deck, refused, unopenable };

    void load() const;
    Found readFile() const;
    void readOldSetting() const;
    void write() const;
    AsideWrite::Contents contents() const;

    const QString m_path;
    mutable bool m_loaded = false;
    mutable SharedDeck m_deck = noSharedDeck();
    // An existing file that could not be opened: someone else's choice, left as it is.
    mutable bool m_leaveFile = false;
    // The old setting still holds a deck, to be removed once the file is written.
    mutable bool m_oldSettingWaits = false;
    mutable AsideWrite m_file;
    CoalescedWrite m_coalesced;
};

} // namespace Quorvel
