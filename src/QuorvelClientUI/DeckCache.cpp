#include "QuorvelClientUI/DeckCache.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Quorvel {

QString DeckCache::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvel/last-deck.json");
}

DeckCache::DeckCache(QString path, PendingWrite::Timings retry,
                     std::chrono::milliseconds writeInterval, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_file(PendingWrite::Folder::make, retry),
      m_coalesced([this] { write(); }, writeInterval)
{
    connect(&m_file, &AsideWrite::written, this, [this](int error) {
        if (error != 0) {
            qCWarning(lcClientModel, "Could not write %s: %s; tried again later",
                      qUtf8Printable(m_path), qUtf8Printable(PrivateFile::errorText(error)));
            return;
        }
        if (m_oldSettingWaits) {
            openClientSettings()->remove(oldSettingKey);
            m_oldSettingWaits = false;
        }
    });
}

DeckCache::~DeckCache()
{
    // The deck that waits for its second is written before the program ends.
    m_coalesced.flush();
}

const std::optional<Deck> &DeckCache::deck() const
{
    return *sharedDeck();
}

const SharedDeck &DeckCache::sharedDeck() const
{
    load();
    return m_deck;
}

void DeckCache::store(const Deck &deck)
{
    load();
    if (*m_deck == deck)
        return;
    store(std::make_shared<const std::optional<Deck>>(deck));
}

void DeckCache::store(SharedDeck deck)
{
    load();
    if (!*deck || deck == m_deck || *deck == *m_deck)
        return;
    std::swap(m_deck, deck);
    releaseAside(std::move(deck));
    m_coalesced.changed();
}

void DeckCache::forget()
{
    load();
    releaseAside(std::exchange(m_deck, noSharedDeck()));
    m_coalesced.cancel();
    m_file.cancel();
    m_oldSettingWaits = false;
    if (const auto settings = openClientSettings(); settings->contains(oldSettingKey))
        settings->remove(oldSettingKey);
    if (m_leaveFile || !QFileInfo::exists(m_path))
        return;
    if (const int error = PrivateFile::removeFile(m_path)) {
        qCWarning(lcClientModel, "Could not remove %s (%s): its actions may be shown again",
                  qUtf8Printable(m_path), qUtf8Printable(PrivateFile::errorText(error)));
    }
}

void DeckCache::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    switch (readFile()) {
    case Found::nothing:
        readOldSetting();
        return;
    case Found::deck:
        // The file took over from the setting; a start stopped between the two kept both.
        if (const auto settings = openClientSettings(); settings->contains(oldSettingKey))
            settings->remove(oldSettingKey);
        return;
    case Found::refused:
        return;
    case Found::unopenable:
        m_leaveFile = true;
        return;
    }
}

DeckCache::Found DeckCache::readFile() const
{
    const FileRead file = FileRead::read(m_path, maxFileSize);
    if (file.missing())
        return Found::nothing;
    if (file.tooLarge()) {
        qCWarning(lcClientModel, "Did not read %s: %s, more than any host sends",
                  qUtf8Printable(m_path), qUtf8Printable(file.problem()));
        return Found::refused;
    }
    if (!file.bytes) {
        qCWarning(lcClientModel,
                  "Could not read %s (%s): the last actions are not shown while "
                  "the host is away, and the file is left as it is",
                  qUtf8Printable(m_path), qUtf8Printable(file.problem()));
        return Found::unopenable;
    }
    QString error;
    m_deck = std::make_shared<const std::optional<Deck>>(
        WireCodec::decoder().decode<Deck>(*file.bytes, &error));
    if (!*m_deck) {
        qCWarning(lcClientModel, "Did not read %s: %s", qUtf8Printable(m_path),
                  qUtf8Printable(error));
        return Found::refused;
    }
    return Found::deck;
}

void DeckCache::readOldSetting() const
{
    const QVariant stored = openClientSettings()->value(oldSettingKey);
    if (!stored.isValid())
        return;
    // A value that does not decode (an older format, a hand edit) reads as no deck and stays.
    m_deck = std::make_shared<const std::optional<Deck>>(
        WireCodec::decoder().decode<Deck>(stored.toByteArray()));
    if (!*m_deck)
        return;
    // Moved once, at the first start of this version: written here, and taken out of the
    // settings as soon as the file holds it; a failed write is tried again aside.
    const int error = m_file.writeHere(m_path, contents());
    if (error == 0) {
        openClientSettings()->remove(oldSettingKey);
        return;
    }
    m_oldSettingWaits = true;
    write();
}

void DeckCache::write() const
{
    if (m_leaveFile || !*m_deck)
        return;
    // Coded and written aside: a deck at the message limit took a quarter of a second to code on
    // a loaded machine.
    m_file.write(m_path, contents());
}

AsideWrite::Contents DeckCache::contents() const
{
    // The deck kept is never changed, only replaced: the write aside codes the one of its moment
    // while the next deck may come, without a copy of its own.
    return [deck = m_deck]() { return WireCodec::encode(**deck); };
}

} // namespace Quorvel
