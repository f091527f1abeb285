#include "Platform/Files/SettingsFile.h"

#include "Platform/Files/IniText.h"
#include "Platform/Files/PendingSettings.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Files/SettingsWrites.h"
#include "Platform/PlatformLogging.h"

#include <QFile>
#include <QFileDevice>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel::SettingsFile {

namespace {

const QString organization = QStringLiteral("Quorvel");
const QString application = QStringLiteral("Quorvel");

// The largest settings file read. The cached deck of the largest message a host may send takes a
// few megabytes written as settings text, and everything else a few kilobytes; Qt reads the file
// whole and keeps it in memory several times over.
constexpr qint64 largestFileBytes = 16 * 1024 * 1024;

// Why the settings file at path can't be read as it stands, or nothing: a file that is missing
// (Qt makes it) or one that can be read.
QString unreadable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A symbolic link is followed, as Qt follows it: a user's dotfiles may put one here.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a file");
    if (status.st_size > largestFileBytes)
        return QStringLiteral("larger than %1 bytes").arg(largestFileBytes);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? PrivateFile::errorText(errno) : QString();
    ::close(fd);
    return {};
}

// Qt reads a settings file it can't read as empty, and its next write puts only the changed
// settings in place of everything the file held; a huge one it reads whole, however long that
// takes. Such a file is moved aside before Qt sees it, and the program goes on from its
// defaults.
void setAsideUnreadable(const QString &path)
{
    const QString problem = unreadable(path);
    if (problem.isEmpty())
        return;
    int failure = 0;
    if (const std::optional<QString> keptAs = PrivateFile::moveAside(path, &failure)) {
        qCCritical(lcFiles).noquote()
            << QStringLiteral("The settings file %1 can't be read as it stands (%2); kept it as "
                              "%3, and the settings start again from their defaults")
                   .arg(path, problem, *keptAs);
        return;
    }
    qCCritical(lcFiles).noquote()
        << QStringLiteral("The settings file %1 can't be read as it stands (%2) and could not be "
                          "moved aside: %3")
               .arg(path, problem, PrivateFile::errorText(failure));
}

// Writes that failed on this thread (and were logged), so that a handle knows whether Qt's
// report of a failure was already told.
int &failedWrites()
{
    thread_local int count = 0;
    return count;
}

// Logs that file could not be written, once per cause until a write of it succeeds.
void tellFailure(const QString &file, const QString &cause)
{
    PendingSettings *pending = PendingSettings::instance();
    if (pending && !pending->isNewFailure(file, cause))
        return;
    qCWarning(lcFiles).noquote() << QStringLiteral("can't write %1: %2").arg(file, cause);
}

bool readSettings(QIODevice &device, QSettings::SettingsMap &settings)
{
    settings = IniText::read(device.readAll());
    // Qt drops everything a reader found when it answers false; like Qt's own INI reader, this
    // one keeps what it could read.
    return true;
}

// Qt hands over its safe-save file, a new file beside the settings file that takes the file's
// place only when this answers true.
bool writeSettings(QIODevice &device, const QSettings::SettingsMap &settings)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    const int descriptor = file ? file->handle() : -1;
    const QByteArray text = IniText::write(settings);
    const int failure = descriptor >= 0 ? PrivateFile::fill(descriptor, text) : EBADF;
    if (failure == 0) {
        // The safe-save file's name is the settings file's own.
        SettingsWrites::instance().tell(file->fileName(), text);
        return true;
    }
    // An attempt to write what waits is not told again (nor counted as told).
    if (PendingSettings::isRetrying())
        return false;
    ++failedWrites();
    tellFailure(file ? file->fileName() : QStringLiteral("settings"),
                PrivateFile::errorText(failure));
    return false;
}

} // namespace

void Closer::operator()(QSettings *settings) const
{
    std::unique_ptr<QSettings> closing(settings);
    closing->sync();
    PendingSettings *pending = PendingSettings::instance();
    if (closing->status() != QSettings::AccessError) {
        // The write took whatever waited from earlier failures with it.
        if (pending)
            pending->written();
        return;
    }
    if (failedWrites() == m_failedWritesBefore) {
        tellFailure(closing->fileName(),
                    QStringLiteral("its lock file or its new copy could not be made"));
    }
    if (pending)
        pending->hold(std::move(closing));
}

void setRetryTimings(PendingWrite::Timings timings)
{
    PendingSettings::setTimings(timings);
}

QSettings::Format format()
{
    // The extension keeps the file where Qt's INI format has always put it.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("ini"), readSettings, writeSettings);
    return registered;
}

Handle open()
{
    const QString folder = folderPath();
    if (const int failure = PrivateFile::makeFolder(folder)) {
        qCWarning(lcFiles).noquote()
            << QStringLiteral("can't make %1: %2").arg(folder, PrivateFile::errorText(failure));
    }
    setAsideUnreadable(filePath());
    // Opening writes changes that an earlier write could not.
    const int failedBefore = failedWrites();
    return Handle(new QSettings(format(), QSettings::UserScope, organization, application),
                  Closer(failedBefore));
}

QString folderPath()
{
    // Where Qt puts a user's settings of an organization.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           organization;
}

QString filePath()
{
    return folderPath() + u'/' + application + QStringLiteral(".ini");
}

int makePrivate()
{
    const QString folder = folderPath();
    if (const int failure = PrivateFile::makeFolder(folder))
        return failure;
    if (const int failure = PrivateFile::tightenFolder(folder))
        return failure;
    return PrivateFile::tightenFile(filePath());
}

} // namespace Quorvel::SettingsFile
