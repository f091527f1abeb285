#include "Quorvel/DesktopRegistration.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppLogging.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace Quorvel {

namespace {

// A desktop entry or a service file is a few hundred bytes: a larger file is none of these.
constexpr qsizetype largestRegistrationBytes = 64 * 1024;
// The file name of every copy of the program, a build's or an installed one.
constexpr char programName[] = "quorvel";

struct RegisteredFile {
    QString name;
    // Under the data folder.
    QString folder;
    // The group that holds the file's keys.
    QString group;
};

const RegisteredFile registeredFiles[] = {
    {QLatin1String(DesktopRegistration::desktopEntryName), QStringLiteral("applications"),
     QStringLiteral("Desktop Entry")},
    {QLatin1String(DesktopRegistration::serviceFileName), QStringLiteral("dbus-1/services"),
     QStringLiteral("D-BUS Service")},
};

QString pathIn(const QString &dataHome, const RegisteredFile &file)
{
    return dataHome + u'/' + file.folder + u'/' + file.name;
}

// The value of key in group, as desktops read a desktop entry and D-Bus a service file: lines of
// key=value under a [group] line, blanks around the "=" ignored, "#" lines comments.
std::optional<QString> valueOf(const QByteArray &text, const QString &group, const QString &key)
{
    QString current;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current == group && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The program an Exec line starts: its first word, which may be quoted.
QString programOf(const QString &exec)
{
    if (exec.startsWith(u'"')) {
        const qsizetype close = exec.indexOf(u'"', 1);
        return close < 0 ? QString() : exec.mid(1, close - 1);
    }
    return exec.section(u' ', 0, 0);
}

// Copies source to target unless target already holds the same bytes; true when it wrote.
bool copyWhenDifferent(const QString &source, const QString &target)
{
    const FileRead bytes = FileRead::read(source, largestRegistrationBytes);
    if (!bytes.bytes) {
        qCWarning(lcApp).noquote() << "Nothing to register at" << source << ":"
                                   << PrivateFile::errorText(bytes.error);
        return false;
    }
    if (FileRead::read(target, largestRegistrationBytes).bytes == bytes.bytes)
        return false;
    int failure = PrivateFile::makeFolder(QFileInfo(target).path());
    if (failure == 0)
        failure = PrivateFile::replace(target, *bytes.bytes);
    if (failure != 0) {
        qCWarning(lcApp).noquote()
            << "Could not write" << target << ":" << PrivateFile::errorText(failure);
        return false;
    }
    return true;
}

} // namespace

QStringList DesktopRegistration::registerFrom(const QString &generatedFolder,
                                              const QString &dataHome)
{
    QStringList written;
    for (const RegisteredFile &file : registeredFiles) {
        const QString target = pathIn(dataHome, file);
        if (copyWhenDifferent(generatedFolder + u'/' + file.name, target))
            written.append(target);
    }
    return written;
}

DesktopRegistration::Removed DesktopRegistration::removeBuilds(const QString &dataHome)
{
    Removed removed;
    const QString key = QLatin1String(buildKey);
    for (const RegisteredFile &file : registeredFiles) {
        const QString path = pathIn(dataHome, file);
        const FileRead read = FileRead::read(path, largestRegistrationBytes);
        if (!read.bytes) {
            if (read.error != ENOENT) {
                qCWarning(lcApp).noquote() << "Could not read" << path << ":"
                                           << PrivateFile::errorText(read.error);
            }
            continue;
        }
        std::optional<QString> build = valueOf(*read.bytes, file.group, key);
        if (!build) {
            // Not marked as a build's: the user's own, or an earlier build's from before builds
            // named themselves. One that starts a quorvel which is gone is the latter (or a
            // removed copy's): it makes links and the bus fail, and it goes as a build's does.
            const QString program =
                programOf(valueOf(*read.bytes, file.group, QStringLiteral("Exec")).value_or(""));
            const QFileInfo programFile(program);
            const bool missing = programFile.isAbsolute() && !programFile.exists();
            if (missing && programFile.fileName() == QLatin1String(programName)) {
                build = programFile.path();
            } else {
                if (missing) {
                    qCWarning(lcApp).noquote()
                        << path << "starts" << OutsideText::forLog(program)
                        << "which is not there: links or the bus fail until it is removed (it is "
                           "not Quorvel's, so Quorvel leaves it)";
                }
                continue;
            }
        }
        if (const int failure = PrivateFile::removeFile(path)) {
            qCWarning(lcApp).noquote() << "Could not remove the registration of a build at" << path
                                       << ":" << PrivateFile::errorText(failure);
            continue;
        }
        removed.paths.append(path);
        if (!removed.builds.contains(*build))
            removed.builds.append(*build);
    }
    return removed;
}

} // namespace Quorvel
