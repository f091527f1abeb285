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

DeckCache::DeckCache(QString path, PendingWrite::Timings retry, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_file(PendingWrite::Folder::make, retry)
{
    connect(&m_file, &PendingWrite::retried, this, [this](int error) {
        if (error == 0 && m_oldSettingWaits) {
            openClientSettings()->remove(oldSettingKey);
            m_oldSettingWaits = false;
        }
    });
}

const std::optional<Deck> &DeckCache::deck() const
{
    load();
    return m_deck;
}

void DeckCache::store(const Deck &deck)
{
    load();
    if (m_deck == deck)
        return;
    m_deck = deck;
    write(deck);
}

void DeckCache::forget()
{
    load();
    m_deck.reset();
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
    m_deck = WireCodec::decoder().decode<Deck>(*file.bytes, &error);
    if (!m_deck) {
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
    m_deck = WireCodec::decoder().decode<Deck>(stored.toByteArray());
    if (!m_deck)
        return;
    m_oldSettingWaits = true;
    write(*m_deck);
}

void DeckCache::write(const Deck &deck) const
{
    if (m_leaveFile)
        return;
    const std::optional<QByteArray> encoded = WireCodec::prettyEncoder(false).encode(deck);
    if (!encoded)
        return;
    if (const int error = m_file.write(m_path, *encoded)) {
        qCWarning(lcClientModel, "Could not write %s: %s; tried again later",
                  qUtf8Printable(m_path), qUtf8Printable(PrivateFile::errorText(error)));
        return;
    }
    if (m_oldSettingWaits) {
        openClientSettings()->remove(oldSettingKey);
        m_oldSettingWaits = false;
    }
}

} // namespace Quorvel
