#include "QuorvelHostKit/Service/HostDeckFile.h"

#include "Platform/Files/FileRead.h"
#include "QuorvelHostKit/Service/DeckStore.h"

namespace Quorvel {

HostDeckFile::HostDeckFile(PendingWrite::Timings retry, DeckWatcher::Timings watch, QObject *parent)
    : QObject(parent), m_watch(watch), m_sampleFile(PendingWrite::Folder::make, retry)
{
    // The sample deck reaching the disk late is the host's own write, not an edit to apply.
    connect(&m_sampleFile, &PendingWrite::retried, this, [this](int error) {
        if (error == 0 && m_watcher) {
            m_watcher->noteSaved(DeckStore::sampleDeckBytes());
        }
    });
}

QUrl HostDeckFile::url()
{
    return DeckStore::deckFileURL();
}

Deck HostDeckFile::load(std::optional<QString> &problem)
{
    QString text;
    Deck deck = DeckStore::load(m_sampleFile, &text);
    if (!text.isEmpty()) {
        problem = text;
    }
    return deck;
}

std::optional<QByteArray> HostDeckFile::save(const Deck &deck, const QString &device,
                                             QString *error)
{
    QString encodeError;
    const std::optional<QByteArray> encoded = DeckStore::fileBytes(deck, &encodeError);
    if (!encoded) {
        if (error)
            *error = encodeError;
        return std::nullopt;
    }
    return save(deck, *encoded, device, error);
}

std::optional<QByteArray> HostDeckFile::save(const Deck &deck, const QByteArray &encoded,
                                             const QString &device, QString *error)
{
    std::optional<QByteArray> bytes = DeckStore::save(deck, encoded, device, error);
    if (bytes) {
        // The device's deck takes the place the sample was waiting for.
        m_sampleFile.cancel();
    }
    if (bytes && m_watcher) {
        m_watcher->noteSaved(*bytes);
    }
    return bytes;
}

void HostDeckFile::startWatching(DeckWatcher::ChangeHandler onEdit,
                                 DeckWatcher::RefusalHandler onRefused)
{
    const FileRead initial = FileRead::read(url().toLocalFile(), DeckStore::largestFileBytes);
    m_watcher = std::make_unique<DeckWatcher>(url(), DeckStore::largestFileBytes, initial.bytes,
                                              std::move(onEdit), m_watch);
    // The load at start told the user of a file it could not read already.
    m_watcher->onRefused(std::move(onRefused), initial.lasts());
    m_watcher->start();
    emit watcherChanged();
}

void HostDeckFile::stopWatching()
{
    if (m_watcher) {
        m_watcher->stop();
        m_watcher.reset();
        emit watcherChanged();
    }
}

} // namespace Quorvel
