/*
 * Reveals a file by asking the FileManager to show it selected. If the answer carries an error,
 * the error is logged, the file's folder is opened through the desktop's URL handler, and
 * revealed(false) is emitted; an empty error emits revealed(true).
 */
#include "QuorvelSetup/FileRevealer.h"

#include "Platform/Desktop/FileManager.h"
#include "Quorvel/AppLogging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Quorvel {

FileRevealer::FileRevealer(FileManager &fileManager, QObject *parent)
    : QObject(parent), m_fileManager(fileManager)
{}

void FileRevealer::reveal(const QString &filePath)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
    m_fileManager.showItem(filePath, this, [this, folder](const QString &error) {
        if (error.isEmpty()) {
            emit revealed(true);
            return;
        }
        qCInfo(lcApp) << "No file manager answered; opening the folder:" << error;
        QDesktopServices::openUrl(folder);
        emit revealed(false);
    });
}

} // namespace Quorvel
