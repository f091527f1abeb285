#include "QuorvelHostKit/Service/HostEditingSetting.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/SettingsWrites.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/HostSettings.h"

#include <QFileInfo>
#include <QPointer>

namespace Quorvel {

HostEditingSetting::HostEditingSetting(DeckWatcher::Timings watch, QObject *parent)
    : QObject(parent), m_watch(watch), m_allowed(HostSettings::stored(settingKey))
{}

void HostEditingSetting::setAllowed(bool allowed)
{
    HostSettings::store(settingKey, allowed);
    apply(allowed);
}

void HostEditingSetting::reload()
{
    const bool stored = HostSettings::stored(settingKey);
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
    m_watcher = std::make_unique<DeckWatcher>(
        QUrl::fromLocalFile(path), FileRead::read(path).bytes,
        [self](const QByteArray &) {
            if (self) {
                QMetaObject::invokeMethod(
                    self, [self] { self->reload(); }, Qt::QueuedConnection);
            }
        },
        m_watch);
    // The program writes its settings file for many reasons (the remote's roles, its deck,
    // approvals): those writes are its own, not edits to take from outside.
    DeckWatcher *watcher = m_watcher.get();
    connect(&SettingsWrites::instance(), &SettingsWrites::written, watcher,
            [watcher, file = QFileInfo(path)](const QString &written, const QByteArray &bytes) {
                if (QFileInfo(written) == file) {
                    watcher->noteSaved(bytes);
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
