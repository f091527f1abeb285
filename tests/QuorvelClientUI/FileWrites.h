#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <map>

namespace Quorvel::ClientTest {

// Counts the files put in place in folders, by name: every write of the program (PrivateFile) and
// Qt's of the settings ends in renaming a new copy over the file, so a rename into a folder is one
// write. Names that start with a dot (the temporaries) are left out. Told through the event loop.
class FileWrites {
public:
    explicit FileWrites(const QStringList &folders);
    ~FileWrites();
    FileWrites(const FileWrites &) = delete;
    FileWrites &operator=(const FileWrites &) = delete;

    // Reads what the system told so far, without waiting for the event loop.
    void take();
    void reset() { m_writes.clear(); }
    int of(const QString &name) const;
    int total() const;
    // The busiest file's writes.
    int most() const;
    // "name count, ..." in the order of the names.
    QString summary() const;

private:
    int m_descriptor;
    QSocketNotifier m_notifier;
    std::map<QString, int> m_writes;
};

} // namespace Quorvel::ClientTest
