#include "QuorvelHostKit/Service/HostDeckFile.h"

#include "Platform/Files/FileRead.h"
#include "QuorvelHostKit/Service/DeckStore.h"

#include <QFileInfo>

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
    if (m_watcher) {
        // The deck in force came from the bytes the watcher knows: other bytes are an edit the
        // host has not taken yet, newer than what the device saw. A file that can't be read is
        // the store's to refuse; a missing one holds nothing to lose.
        const FileRead now = FileRead::read(url().toLocalFile(), DeckStore::largestFileBytes);
        if (now.bytes && now.bytes != m_watcher->knownBytes()) {
            if (error)
                *error = editedHere();
            return std::nullopt;
        }
    }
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

QString HostDeckFile::editedHere()
{
    return QFileInfo(url().toLocalFile()).fileName() +
           QStringLiteral(" was edited on this computer meanwhile, and that edit stands; make "
                          "the changes again over it");
}

void HostDeckFile::startWatching(DeckWatcher::ChangeHandler onEdit,
                                 DeckWatcher::RefusalHandler onRefused)
{
    const FileRead initial = FileRead::read(url().toLocalFile(), DeckStore::largestFileBytes);
    // Told as the watcher would tell it, had it watched all along.
    const Known left = m_left.value_or(Known{initial.bytes, initial.lasts()});
    m_watcher = std::make_unique<DeckWatcher>(url(), DeckStore::largestFileBytes, initial.bytes,
                                              onEdit, m_watch);
    // The load at start told the user of a file it could not read already.
    m_watcher->onRefused(onRefused, initial.lasts());
    m_watcher->start();
    emit watcherChanged();
    if (initial.lasts() && !left.refused)
        onRefused(initial);
    else if (initial.bytes && initial.bytes != left.bytes)
        onEdit(*initial.bytes);
}

void HostDeckFile::stopWatching()
{
    if (m_watcher) {
        m_left = Known{m_watcher->knownBytes(), m_watcher->refused()};
        m_watcher->stop();
        m_watcher.reset();
        emit watcherChanged();
    }
}

void HostDeckFile::forgetReported()
{
    if (m_left)
        m_left = Known{};
}

} // namespace Quorvel
