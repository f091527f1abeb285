#pragma once

#include "Platform/Desktop/FileManager.h"

#include <QDBusConnection>

namespace Quorvel {

// A file manager that offers org.freedesktop.FileManager1 on the session bus (Files, Dolphin,
// Thunar, Nemo, Caja), asked without waiting for its answer.
class FileManagerOnBus : public FileManager {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString path = QStringLiteral("/org/freedesktop/FileManager1");

    explicit FileManagerOnBus(QDBusConnection bus = QDBusConnection::sessionBus());

    void showItem(const QString &filePath, QObject *context,
                  std::function<void(QString)> answer) override;

private:
    QDBusConnection m_bus;
};

} // namespace Quorvel
