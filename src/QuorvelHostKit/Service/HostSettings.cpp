/*
 * Each call opens the settings file anew; stored syncs before it reads, so values written from
 * outside are seen, and store writes one boolean key.
 */
#include "QuorvelHostKit/Service/HostSettings.h"

#include "Platform/Files/SettingsFile.h"
#include "Platform/Files/SettingsSwitch.h"

namespace Quorvel::HostSettings {

bool stored(const SettingsSwitch::Switch &which)
{
    const auto settings = SettingsFile::open();
    settings->sync();
    return SettingsSwitch::read(*settings, which);
}

void store(const char *key, bool value)
{
    SettingsFile::open()->setValue(QLatin1String(key), value);
}

QString filePath()
{
    return SettingsFile::filePath();
}

} // namespace Quorvel::HostSettings
