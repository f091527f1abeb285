#include "Platform/Files/SettingsFile.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/IniText.h"
#include "Platform/Files/KeptAside.h"
#include "Platform/Files/PendingSettings.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Files/SettingsWrites.h"
#include "Platform/PlatformLogging.h"

#include <QFile>
#include <QFileDevice>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel::SettingsFile {

namespace {

const QString organization = QStringLiteral("Quorvel");
const QString application = QStringLiteral("Quorvel");

// The file as last found readable as it stands, or as last told unreadable and left, so that
// it is read again only once it has changed: every setting read opens the settings anew.
struct Looked {
    QMutex mutex;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool same(const QString &at, const struct stat &status) const
    {
        return at == path && status.st_dev == device && status.st_ino == inode &&
               status.st_size == size && status.st_mtim.tv_sec == modified.tv_sec &&
               status.st_mtim.tv_nsec == modified.tv_nsec &&
               status.st_ctim.tv_sec == changed.tv_sec && status.st_ctim.tv_nsec == changed.tv_nsec;
    }
    void remember(const QString &at)
    {
        struct stat status {};
        if (::stat(QFile::encodeName(at).constData(), &status) != 0) {
            path.clear();
            return;
        }
        path = at;
        device = status.st_dev;
        inode = status.st_ino;
        size = status.st_size;
        modified = status.st_mtim;
        changed = status.st_ctim;
    }
};

Looked &looked()
{
    static Looked instance;
    return instance;
}

// What can be read from a file that is not exactly a settings file: every setting but those
// given twice with two values, which neither value can stand for.
QSettings::SettingsMap readableSettings(const QByteArray &bytes, const IniText::Check &check)
{
    QSettings::SettingsMap settings = IniText::read(bytes);
    for (const QString &key : check.keysGivenTwice)
        settings.remove(key);
    return settings;
}

// Qt reads a settings file it can't read as empty, and its next write puts only the changed
// settings in place of everything the file held; a huge one it reads whole, however long that
// takes; one that is not exactly what the writer writes (a comment, a line it can't read, a
// setting given twice) loses words at the next write. Such a file is moved aside under a name of
// the program's own before Qt sees it, and what could be read from it takes its place (the
// defaults, when nothing could), so that the program goes on with it. A symbolic link is
// followed, as Qt follows it: a user's dotfiles may put one here; the link itself is moved.
void keepReadable(const QString &path)
{
    Looked &record = looked();
    const QMutexLocker lock(&record.mutex);
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    QString problem;
    if (::stat(name.constData(), &status) == 0) {
        if (record.same(path, status))
            return;
    } else if (errno == ENOENT) {
        struct stat link {};
        // Nothing there: Qt makes the file.
        if (::lstat(name.constData(), &link) != 0)
            return;
        // Qt would write through the link to wherever it points.
        problem = QStringLiteral("a symbolic link to nothing");
    }
    const FileRead read = FileRead::read(path, largestFileBytes);
    IniText::Check check;
    if (read.bytes) {
        check = IniText::check(*read.bytes);
        problem = check.problem;
    } else if (problem.isEmpty() && read.lasts()) {
        problem = read.problem();
    }
    if (problem.isEmpty()) {
        if (!read.bytes && !read.missing()) {
            // A failure that may pass (an I/O error): Qt reads the file as it can.
            qCWarning(lcFiles).noquote()
                << QStringLiteral("can't read %1: %2").arg(path, read.problem());
        }
        record.remember(path);
        return;
    }
    int failure = 0;
    const std::optional<QString> keptAs = PrivateFile::moveAside(path, &failure);
    if (!keptAs) {
        qCCritical(lcFiles).noquote()
            << QStringLiteral(
                   "The settings file %1 can't be read as it stands (%2) and could not be "
                   "moved aside: %3")
                   .arg(path, problem, PrivateFile::errorText(failure));
        record.remember(path);
        return;
    }
    if (!read.bytes) {
        qCCritical(lcFiles).noquote()
            << QStringLiteral("The settings file %1 can't be read as it stands (%2); kept it as "
                              "%3, and the settings start again from their defaults")
                   .arg(path, problem, *keptAs);
        KeptAside::instance().note(path, *keptAs, problem);
        record.remember(path);
        return;
    }
    if (const int written =
            PrivateFile::replace(path, IniText::write(readableSettings(*read.bytes, check)))) {
        // The file kept aside is the only copy of what could be read from it: back it goes, and
        // Qt reads it as it can.
        const int back = PrivateFile::moveBack(*keptAs, path);
        qCCritical(lcFiles).noquote()
            << QStringLiteral(
                   "The settings file %1 can't be read as it stands (%2), and what could "
                   "be read from it could not take its place (%3); %4")
                   .arg(path, problem, PrivateFile::errorText(written),
                        back == 0 ? QStringLiteral("it stays as it is")
                                  : QStringLiteral("it is kept as %1 (%2)")
                                        .arg(*keptAs, PrivateFile::errorText(back)));
        record.remember(path);
        return;
    }
    qCCritical(lcFiles).noquote()
        << QStringLiteral("The settings file %1 can't be read as it stands (%2); kept it as %3, "
                          "and the settings it could read are back in its place")
               .arg(path, problem, *keptAs);
    KeptAside::instance().note(path, *keptAs, problem);
    record.remember(path);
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
    // Opening has read the file through the bounded reader already; one put in its place since
    // is still read no further than the largest file.
    settings = IniText::read(device.read(largestFileBytes));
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
    keepReadable(filePath());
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

std::optional<QSettings::SettingsMap> readOther(const QString &path, QString *problem)
{
    const FileRead read = FileRead::read(path, largestFileBytes);
    if (!read.bytes) {
        if (problem)
            *problem = read.problem();
        return std::nullopt;
    }
    return IniText::read(*read.bytes);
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
