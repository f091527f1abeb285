#pragma once

#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelHostKit/Service/DeckWatcher.h"

#include <QObject>

#include <memory>

namespace Quorvel {

// Whether devices may change this host's deck, stored in the user's settings; while the host
// runs the settings file is watched as the deck file is, so that editing turned on or off by hand
// (or by a script) reaches the devices while they stay connected. Observed fields notify only
// when their value changes.
class HostEditingSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allowed READ allowed WRITE setAllowed NOTIFY allowedChanged)

public:
    // The user-settings key, as scripts and the settings window know it.
    static constexpr char settingKey[] = "allowRemoteDeckEditing";
    // It grants other devices the editing of the deck: off unless the user turned it on, and off
    // for a value not understood.
    static inline const SettingsSwitch::Switch setting{
        QLatin1String(settingKey), false, false,
        QStringLiteral("lets other devices change this computer's actions"),
        QStringLiteral("doesn't let other devices change this computer's actions")};

    explicit HostEditingSetting(DeckWatcher::Timings watch, QObject *parent = nullptr);

    bool allowed() const { return m_allowed; }
    // Every assignment stores the setting and puts it in force, also when the value is
    // unchanged.
    void setAllowed(bool allowed);
    // Re-reads the stored value and puts it in force when it changed. The file is left as it
    // is: a value that is not understood counts as off without being written over.
    void reload();

    // Reloads on the next turn of the event loop whenever the settings file changes.
    void startWatching();
    void stopWatching();
    // While watching; none otherwise.
    DeckWatcher *watcher() const { return m_watcher.get(); }

signals:
    void allowedChanged();
    // The value was put in force: the devices are to hear their new rights.
    void applied();

private:
    void apply(bool allowed);

    DeckWatcher::Timings m_watch;
    bool m_allowed = false;
    std::unique_ptr<DeckWatcher> m_watcher;
};

} // namespace Quorvel
