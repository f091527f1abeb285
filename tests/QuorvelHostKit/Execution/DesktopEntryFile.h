#pragma once

#include "TestFiles.h"

#include <QString>

// Writes a minimal application desktop entry at path, making its folder first, so that a test
// controls exactly which applications the fixture XDG folders offer.
inline bool writeEntry(const QString &path, const QString &name, const QString &exec)
{
    return Quorvel::TestFiles::writeFile(
        path, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                  "\nExec=" + exec.toUtf8() + "\n");
}
