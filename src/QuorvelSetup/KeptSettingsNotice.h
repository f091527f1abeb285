#pragma once

#include "Platform/Files/KeptAside.h"

#include <QString>

#include <optional>

// What the settings window says of a settings file Quorvel could not read as it stood and kept
// aside in this run: where it went, why, and what the settings are now. None when there is none.
namespace Quorvel::KeptSettingsNotice {

std::optional<QString> text(const std::optional<KeptAside::File> &kept);

} // namespace Quorvel::KeptSettingsNotice
