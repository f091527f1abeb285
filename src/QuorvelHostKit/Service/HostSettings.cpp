#include "QuorvelHostKit/Service/HostSettings.h"

#include "Platform/Files/SettingsFile.h"
#include "Platform/Files/SettingsSwitch.h"

namespace Quorvel::HostSettings {

bool stored(const char *key)
{
    const auto settings = SettingsFile::open();
    settings->sync();
    // Both of the host's switches are off unless the user turned them on; one of them grants
    // other devices the editing of the deck, so a value not understood is off as well.
    return SettingsSwitch::readPermission(*settings, QLatin1String(key), false);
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
