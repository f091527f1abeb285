#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Quorvel {

// The desktop's file manager: shows a file selected in a window of its own.
class FileManager {
public:
    virtual ~FileManager() = default;

    // Asks it to show filePath. `answer` gets, once and later, an empty text when it took the
    // request, else why not; never after `context` is gone.
    virtual void showItem(const QString &filePath, QObject *context,
                          std::function<void(QString)> answer) = 0;
};

// The file manager of this desktop session; lives as long as the process.
FileManager &sessionFileManager();

} // namespace Quorvel
