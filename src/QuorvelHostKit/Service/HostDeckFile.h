#pragma once

#include "Platform/Files/PendingWrite.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelHostKit/Service/DeckWatcher.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Quorvel {

// The host's deck file: loading it (with the sample deck of a first start, made, never replacing
// a file, once there is room), saving a device's deck, and watching the file for outside edits
// while the host runs. The host's own writes are told to the watcher in the same step, so they
// are never taken for an outside edit.
class HostDeckFile : public QObject {
    Q_OBJECT

public:
    HostDeckFile(PendingWrite::Timings retry, DeckWatcher::Timings watch,
                 QObject *parent = nullptr);

    static QUrl url();
    // The deck in the file, or the sample deck when there is none; problem tells what was wrong
    // with a file that could not be used.
    Deck load(std::optional<QString> &problem);
    // Saves a device's deck (with a history copy). Returns the bytes written, or none with the
    // reason in error. While watching, the file is replaced only when it holds the bytes the
    // watcher knows (compare and swap): other bytes are an edit made on this computer that the
    // host has not taken yet, which stays, and the save fails with editedHere().
    std::optional<QByteArray> save(const Deck &deck, const QString &device,
                                   QString *error = nullptr);
    // The same with the file bytes made already (DeckStore::fileBytes).
    std::optional<QByteArray> save(const Deck &deck, const QByteArray &encoded,
                                   const QString &device, QString *error = nullptr);
    // Why a device's deck was not saved over an edit of the file made on this computer.
    static QString editedHere();

    // Watches the file from its bytes now: onEdit hears of other bytes, onRefused of a file that
    // can't be read as it stands (over the largest deck file read, not a file, no permission).
    // A watch after an earlier one first tells, the same way, what differs from what that one
    // knew when it stopped: an edit made while the host was stopped is taken at its start.
    void startWatching(DeckWatcher::ChangeHandler onEdit, DeckWatcher::RefusalHandler onRefused);
    void stopWatching();
    // What the last watch reported was not taken (the host stopped first): the next watch tells
    // whatever the file holds.
    void forgetReported();
    // While watching; none otherwise.
    DeckWatcher *watcher() const { return m_watcher.get(); }

signals:
    void watcherChanged();

private:
    DeckWatcher::Timings m_watch;
    PendingWrite m_sampleFile;
    std::unique_ptr<DeckWatcher> m_watcher;
    // What the last watch knew of the file when it stopped; none before the first.
    struct Known {
        std::optional<QByteArray> bytes;
        bool refused = false;
    };
    std::optional<Known> m_left;
};

} // namespace Quorvel
