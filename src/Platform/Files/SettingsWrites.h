#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Quorvel {

// Tells of every settings file this process writes, with the bytes the file holds from then on:
// a watcher of the file tells the program's own writes from anyone else's by them (the host's
// watcher of its settings said "changed on disk" for every write of the program's own, at every
// start). Told on the thread that writes, before the file takes its new bytes' place.
class SettingsWrites : public QObject {
    Q_OBJECT
public:
    static SettingsWrites &instance();

    void tell(const QString &path, const QByteArray &bytes) { emit written(path, bytes); }

signals:
    void written(const QString &path, const QByteArray &bytes);

private:
    SettingsWrites() = default;
};

} // namespace Quorvel
