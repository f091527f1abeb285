#pragma once

#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelHostKit/Service/SleepPreventer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel {

// The wish to keep the computer awake while it hosts, stored in the user's settings, and the lock
// that holds it awake while the host runs. Observed fields notify only when their value changes.
class HostKeepAwake : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool wanted READ wanted WRITE setWanted NOTIFY wantedChanged)
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    // The user-settings key, as scripts and the settings window know it.
    static constexpr char settingKey[] = "keepAwake";
    // Off unless the user turned it on, and off for a value not understood.
    static inline const SettingsSwitch::Switch setting{
        QLatin1String(settingKey), false, false,
        QStringLiteral("keeps the computer awake while it hosts"),
        QStringLiteral("lets the computer sleep as it would")};

    // hostRunning tells whether the host runs now: only then is a lock taken.
    HostKeepAwake(std::vector<std::unique_ptr<IdleInhibitor>> inhibitors,
                  std::function<bool()> hostRunning, QObject *parent = nullptr);

    bool wanted() const { return m_wanted; }
    // Every assignment stores the setting and, while the host runs, switches the lock.
    void setWanted(bool wanted);
    // The host started or stopped: the lock follows the wish, or is let go.
    void hostStarted();
    void hostStopped();

    // Whether a lock is really held now (the wish alone is wanted).
    bool held() const { return m_preventer.isActive(); }
    // Why no lock is held although the running host wishes one; empty otherwise.
    QString problem() const;
    // How the lock stands, for the diagnostic report; empty while it says nothing more.
    QString detail() const;

signals:
    void wantedChanged();
    void heldChanged();
    // The reason no lock is held may have changed.
    void problemChanged();

private:
    std::function<bool()> m_hostRunning;
    bool m_wanted = false;
    SleepPreventer m_preventer;
};

} // namespace Quorvel
