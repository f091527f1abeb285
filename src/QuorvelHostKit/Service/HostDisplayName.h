#pragma once

#include "Platform/Discovery/ServiceDescription.h"
#include "Platform/Text/TextClip.h"

#include <QString>

namespace Quorvel {

// The name this computer shows to devices: prettyName (the name the user gave it, looked up by
// HostNameLookup) when one is set, else its host name, else "Quorvel"; cut to fit a DNS-SD
// service name.
QString hostDisplayName(const QString &prettyName = {});

} // namespace Quorvel
