/*
 * Asks the bus's FileManager1 service to show a file. The callback gets an empty text on success
 * and the error message otherwise, and it always runs later from the event loop.
 */
#include "Platform/Desktop/FileManagerOnBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QUrl>

namespace Quorvel {

FileManagerOnBus::FileManagerOnBus(QDBusConnection bus) : m_bus(std::move(bus)) {}

void FileManagerOnBus::showItem(const QString &filePath, QObject *context,
                                std::function<void(QString)> answer)
{
    if (!m_bus.isConnected()) {
        // Even without a bus, the answer comes later and never comes once context is destroyed.
        QTimer::singleShot(0, context, [answer = std::move(answer)] {
            answer(QStringLiteral("there is no session bus"));
        });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty.
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    // Parented to context, the watcher dies with it, so the answer is dropped.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         answer(reply.isError() ? reply.error().message() : QString());
                     });
}

FileManager &sessionFileManager()
{
    static FileManagerOnBus fileManager;
    return fileManager;
}

} // namespace Quorvel
