/*
 * Holds the process's one SettingsWrites, made on its first call.
 */
#include "Platform/Files/SettingsWrites.h"

namespace Quorvel {

SettingsWrites &SettingsWrites::instance()
{
    static SettingsWrites writes;
    return writes;
}

} // namespace Quorvel
