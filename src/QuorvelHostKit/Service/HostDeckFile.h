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
    // reason in error.
    std::optional<QByteArray> save(const Deck &deck, const QString &device,
                                   QString *error = nullptr);
    // The same with the file bytes made already (DeckStore::fileBytes).
    std::optional<QByteArray> save(const Deck &deck, const QByteArray &encoded,
                                   const QString &device, QString *error = nullptr);

    // Watches the file from its bytes now: onEdit hears of other bytes, onRefused of a file that
    // can't be read as it stands (over the largest deck file read, not a file, no permission).
    void startWatching(DeckWatcher::ChangeHandler onEdit, DeckWatcher::RefusalHandler onRefused);
    void stopWatching();
    // While watching; none otherwise.
    DeckWatcher *watcher() const { return m_watcher.get(); }

signals:
    void watcherChanged();

private:
    DeckWatcher::Timings m_watch;
    PendingWrite m_sampleFile;
    std::unique_ptr<DeckWatcher> m_watcher;
};

} // namespace Quorvel
