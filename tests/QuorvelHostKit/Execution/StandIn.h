#pragma once

#include "TestFiles.h"

#include <QString>

// Writes an executable shell script at path, standing in for a tool the executor runs.
inline bool writeStandIn(const QString &path, const QByteArray &body)
{
    return Quorvel::TestFiles::writeFile(path, "#!/bin/sh\n" + body + "\n", true);
}
