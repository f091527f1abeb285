/*
 * Turns a settings file that was kept aside into the sentence the settings window shows, naming
 * the problem and where the file went; with no kept file there is no sentence.
 */
#include "QuorvelSetup/KeptSettingsNotice.h"

#include "QuorvelCore/Keychain/PairingCodeFile.h"

namespace Quorvel::KeptSettingsNotice {

std::optional<QString> text(const std::optional<KeptAside::File> &kept)
{
    if (!kept)
        return std::nullopt;
    return QStringLiteral("Quorvel couldn't read its settings file as it was (%1) and kept it as "
                          "%2. The settings it could read are in use; the others are back to "
                          "their defaults.")
        .arg(kept->problem, PairingCodeFile::shownPath(kept->keptAs));
}

} // namespace Quorvel::KeptSettingsNotice
