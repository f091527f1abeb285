#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {

// A program started from its build folder is not installed, so neither links of its scheme nor
// the bus can start it. It registers its own desktop entry and bus service file under the user's
// data folder (~/.local/share), pointing at the build, and says so once: only files that are
// missing or different are written. Each of the two names its build folder under `buildKey`,
// which tells them from a desktop entry or service file of the user's own.
//
// Those files win over an installed program's (in /usr/share): once Quorvel is installed, links
// and the bus would still start the build, or fail once it is gone. The installed program removes
// them when it starts; it removes nothing that does not name a build so.
class DesktopRegistration {
public:
    static constexpr char desktopEntryName[] = "com.vantrel.quorvel.desktop";
    static constexpr char serviceFileName[] = "com.vantrel.quorvel.service";
    // The key of a build's desktop entry and service file whose value is the build's folder.
    static constexpr char buildKey[] = "X-Quorvel-Build";

    // Copies the files generated in generatedFolder to dataHome's applications and
    // dbus-1/services folders. Returns the paths it wrote; empty when everything was up to date
    // or failed (logged).
    static QStringList registerFrom(const QString &generatedFolder, const QString &dataHome);

    struct Removed {
        // The files removed.
        QStringList paths;
        // The build folders they named (for a file that names none, the folder of its missing
        // program), each once.
        QStringList builds;
    };
    // For an installed program: removes the desktop entry and the service file a build registered
    // in dataHome, and those that name no build but start a quorvel that is gone (an earlier
    // build's, from before builds named themselves). Any other file is left as it is; one whose
    // program is missing is logged, as links or the bus fail with it.
    static Removed removeBuilds(const QString &dataHome);
};

} // namespace Quorvel
