#pragma once

#include <QObject>

namespace Quorvel {

class FileManager;

// "Show in Files": asks the desktop's file manager to open a window with the file selected, and
// opens the file's folder instead when no file manager answers.
class FileRevealer : public QObject {
    Q_OBJECT

public:
    // `fileManager` outlives the revealer.
    explicit FileRevealer(FileManager &fileManager, QObject *parent = nullptr);

    void reveal(const QString &filePath);

signals:
    // The file manager took the request, or the folder was opened instead.
    void revealed(bool byFileManager);

private:
    FileManager &m_fileManager;
};

} // namespace Quorvel
