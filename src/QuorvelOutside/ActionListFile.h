#pragma once

#include "Platform/Files/AsideWrite.h"
#include "Platform/Files/CoalescedWrite.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelCore/Model/Control.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/SharedDeck.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace Quorvel {

class HostSession;
class RemoteFront;

// Keeps a JSON file listing the remote's actions with their live states and the links that run
// them, so that other programs can offer those actions without talking to the host. The file is
// rewritten whole, atomically, when what it shows changed, at most once per interval
// (CoalescedWrite): a host that sends a new deck or new states many times a second costs one
// write per interval, and one that repeats what it sent costs none; a start that finds the file
// as it would write it leaves it. The list is made and written aside (AsideWrite): for a deck at
// the message limit that took 0.6 s of the event loop on a loaded machine. What the loop takes for
// it is the deck as the session holds it, shared, never copied: a copy of a deck at the message
// limit took about 30 ms, once a second while states came. A write that failed is tried again
// until it succeeds, so the file catches up without waiting for the next change.
class ActionListFile : public QObject {
    Q_OBJECT
public:
    // Rapid state updates (one per changed action) end in one write.
    static constexpr std::chrono::milliseconds defaultInterval = CoalescedWrite::defaultInterval;

    // ~/.local/share/Quorvel/remote-actions.json
    static QString defaultPath();

    // Lists the front's actions (those last seen) with the session's live states; without the
    // front or the session (missing or gone) nothing is written.
    ActionListFile(RemoteFront *front, HostSession *session, QString path = defaultPath(),
                   std::chrono::milliseconds interval = defaultInterval,
                   PendingWrite::Timings retry = {}, QObject *parent = nullptr);
    // Writes what waits.
    ~ActionListFile() override;

    // Watches the front and the session and writes the file unless it already lists what they
    // hold.
    void startObserving();
    // What the file shows may have changed: it is written aside, now or when the interval since
    // the last write ends.
    void scheduleWrite();
    // Writes now, on this thread, unless the file lists what the parts hold already; false when
    // the file could not be written (the old one then stays until an attempt aside succeeds).
    bool write();
    // At quit: writes at once that no host is connected, whatever is pending.
    bool writeFinal();

    bool writePending() const { return m_coalesced.isDue() || m_file.isBusy(); }
    int writeCount() const { return m_writeCount; }

    // One action's entry.
    static QJsonObject entry(const Control &control, const std::optional<ControlState> &state);

    // What the file shows of the moment, taken on the loop and listed aside.
    struct Shown {
        // As the front holds it: shared, not copied.
        SharedDeck deck;
        // Shared until it changes.
        HostStates::Table states;
        std::optional<QString> host;
        bool connected = false;
    };
    // What the file shows now, connected or not (then without states); the parts must be there.
    Shown shown(bool connected) const;

    // What is made of what the file shows, one entry at a time: a deck at the message limit
    // listed in a tree of 3 to 6 MB, made once a second while states came.
    struct Listing {
        // The file's bytes: the list with its time, as QJsonDocument writes it indented.
        QByteArray text;
        // What the list is known by between writes: a SHA-256 of its compact text without its
        // time, as QJsonDocument writes it.
        QByteArray digest;
    };
    static Listing listing(const Shown &shown, const QString &updated);

private:
    struct Listed;

    bool hasParts() const { return m_front && m_session; }
    bool isConnected() const;
    // Writes here what the file shows of the moment (connected or not), or aside again later
    // when that fails.
    bool writeNow(bool connected);
    void writeAside();
    // The file's bytes of the moment, to be made aside; none when it lists them already.
    AsideWrite::Contents contents(bool connected) const;
    // Takes in a write's result; whether the file lists what was asked for.
    bool settle(int result);

    QPointer<RemoteFront> m_front;
    QPointer<HostSession> m_session;
    QString m_path;
    AsideWrite m_file;
    CoalescedWrite m_coalesced;
    std::shared_ptr<Listed> m_listed;
    int m_writeCount = 0;
    // The errno of the last write when it failed, 0 after a good one.
    int m_lastError = 0;
};

} // namespace Quorvel
