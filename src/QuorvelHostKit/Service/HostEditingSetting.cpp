#include "QuorvelHostKit/Service/HostEditingSetting.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/KeptAside.h"
#include "Platform/Files/SettingsFile.h"
#include "Platform/Files/SettingsWrites.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostSettings.h"

#include <QFileInfo>
#include <QPointer>

namespace Quorvel {

HostEditingSetting::HostEditingSetting(DeckWatcher::Timings watch, QObject *parent)
    : QObject(parent), m_watch(watch), m_allowed(HostSettings::stored(setting))
{}

void HostEditingSetting::setAllowed(bool allowed)
{
    HostSettings::store(settingKey, allowed);
    apply(allowed);
}

void HostEditingSetting::reload()
{
    const bool stored = HostSettings::stored(setting);
    if (stored != m_allowed) {
        apply(stored);
    }
}

void HostEditingSetting::apply(bool allowed)
{
    assignObserved(this, m_allowed, allowed, &HostEditingSetting::allowedChanged);
    qCInfo(lcHostCoordinator, "Deck editing from other devices: %s", allowed ? "allowed" : "off");
    emit applied();
}

void HostEditingSetting::startWatching()
{
    const QString path = HostSettings::filePath();
    const QPointer<HostEditingSetting> self(this);
    const auto reloadLater = [self] {
        if (self) {
            QMetaObject::invokeMethod(
                self, [self] { self->reload(); }, Qt::QueuedConnection);
        }
    };
    const FileRead initial = FileRead::read(path, SettingsFile::largestFileBytes);
    m_watcher = std::make_unique<DeckWatcher>(
        QUrl::fromLocalFile(path), SettingsFile::largestFileBytes, initial.bytes,
        [reloadLater](const QByteArray &) { reloadLater(); }, m_watch);
    // A file put in its place that can't be read as it stands (a device, a huge file) is never
    // read here; the reload opens the settings, which keeps it aside and says so.
    m_watcher->onRefused([reloadLater](const FileRead &) { reloadLater(); }, initial.lasts());
    // The program writes its settings file for many reasons (the remote's roles, its deck,
    // approvals): those writes are its own, not edits to take from outside.
    DeckWatcher *watcher = m_watcher.get();
    connect(&SettingsWrites::instance(), &SettingsWrites::written, watcher,
            [watcher, file = QFileInfo(path)](const QString &written, const QByteArray &bytes) {
                if (QFileInfo(written) == file) {
                    watcher->noteSaved(bytes);
                }
            });
    // The settings kept aside by whoever opened them first (the status file's writer, say): the
    // settings start again from what could be read, and the watcher sees only a file gone.
    connect(&KeptAside::instance(), &KeptAside::noted, watcher,
            [reloadLater, file = QFileInfo(path)](const QString &keptFrom) {
                if (QFileInfo(keptFrom) == file) {
                    reloadLater();
                }
            });
    m_watcher->start();
}

void HostEditingSetting::stopWatching()
{
    if (m_watcher) {
        m_watcher->stop();
        m_watcher.reset();
    }
}

} // namespace Quorvel
