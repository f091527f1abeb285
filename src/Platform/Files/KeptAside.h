#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>

namespace Quorvel {

// The files of the program's own that it kept aside in this run because it could not read them
// as they stood (PrivateFile::moveAside), so that the windows where the user acts on them can say
// where each one went and why: the log alone reaches few users. Noted from any thread; the signal
// reaches receivers on their own threads.
class KeptAside : public QObject {
    Q_OBJECT

public:
    struct File {
        // Where the program reads it.
        QString path;
        // Where it is kept now.
        QString keptAs;
        // Why it could not be read as it stood.
        QString problem;
        friend bool operator==(const File &, const File &) = default;
    };

    static KeptAside &instance();

    void note(const QString &path, const QString &keptAs, const QString &problem);
    // The last file kept aside from path in this run.
    std::optional<File> from(const QString &path) const;
    // Forgets every note (a test's next case).
    void clear();

signals:
    void noted(const QString &path);

private:
    using QObject::QObject;

    mutable QMutex m_mutex;
    QList<File> m_files;
};

} // namespace Quorvel
