/*
 * Builds the plain-text report line by line from values the caller filled in, with helpers for its
 * parts. os-release and the machine model are read from small system files, a path under the home
 * folder is shortened to "~", and the date is derived from the locale's long format. text() only
 * formats: the files are read in linuxLine, whose result the caller places in osLine.
 */
#include "QuorvelOutside/DiagnosticReport.h"
#include "Platform/Files/FileRead.h"

#include <QRegularExpression>

namespace Quorvel {

namespace {

// The system's small files the report quotes (os-release); far larger ones are not read.
constexpr qsizetype systemFileBytes = 64 * 1024;

QString readTrimmed(const QString &path)
{
    // No bytes, as for a file that can't be read, give an empty text.
    const FileRead file = FileRead::read(path, systemFileBytes);
    return file.bytes ? QString::fromUtf8(*file.bytes).trimmed() : QString();
}

// A value of os-release, unquoted; empty when the file has no such line.
QString osReleaseValue(const QString &text, const QString &key)
{
    for (const QString &line : text.split(u'\n')) {
        // The key is matched at the line's start with its "=", so "NAME=" doesn't match a
        // "PRETTY_NAME=" line; the first matching line wins.
        if (!line.startsWith(key + u'='))
            continue;
        // For PRETTY_NAME="Example 12" the value is "\"Example 12\"", and the matching quotes at
        // both ends come off, giving Example 12; a lone quote or two different quotes stay.
        QString value = line.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

// The distribution's PRETTY_NAME, else its NAME.
QString prettyName(const QString &osReleasePath)
{
    const QString text = readTrimmed(osReleasePath);
    const QString pretty = osReleaseValue(text, QStringLiteral("PRETTY_NAME"));
    return pretty.isEmpty() ? osReleaseValue(text, QStringLiteral("NAME")) : pretty;
}

QString rolesText(bool remote, bool hosting)
{
    if (remote && hosting)
        return QStringLiteral("remote + host");
    if (remote)
        return QStringLiteral("remote");
    if (hosting)
        return QStringLiteral("host");
    return QStringLiteral("none");
}

} // namespace

QString DiagnosticReport::homeRelative(const QString &path, const QString &home)
{
    QString base = home;
    // Trailing slashes go, so "/home/u/" and "/home/u" work alike; a home of "/" alone returns the
    // path unchanged, as otherwise every path would start with "~".
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String("/") || !path.startsWith(base))
        return path;
    // The home must end at a "/" or at the path's end: with home "/home/u", "/home/u/x" gives
    // "~/x" and "/home/u" gives "~", while "/home/user" stays as it is.
    if (path.size() == base.size() || path.at(base.size()) == u'/')
        return u'~' + path.mid(base.size());
    return path;
}

QString DiagnosticReport::dateText(const QDateTime &when, const QLocale &locale)
{
    // Derived from the locale's long form, which has every part in the locale's order: the
    // weekday and the time zone go, the month's name is abbreviated.
    static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*|\\s*dddd"));
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt\\b"));
    QString format = locale.dateTimeFormat(QLocale::LongFormat);
    // A long format such as "dddd, MMMM d, yyyy h:mm:ss AP t" becomes "MMM d, yyyy h:mm:ss AP":
    // the weekday with its comma and the spaced zone are removed, and the month shortened.
    format.remove(weekday).remove(zone).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(when, format.trimmed());
}

QString DiagnosticReport::linuxLine(const QString &osReleasePath, const QString &productNamePath)
{
    QString line = QStringLiteral("Linux: ") + prettyName(osReleasePath);
    const QString model = readTrimmed(productNamePath);
    if (!model.isEmpty())
        line += QStringLiteral(" on ") + model;
    return line;
}

QString DiagnosticReport::text() const
{
    QStringList lines;
    lines << QStringLiteral("Quorvel diagnostic report, ") + dateText(now, QLocale());
    lines << QString();
    lines << QStringLiteral("App: ") + version + QStringLiteral(", ") +
                 homeRelative(location, homePath);
    lines << osLine;
    lines << QStringLiteral("Roles: ") + rolesText(remote, hosting);
    lines << QStringLiteral("Start at login: ") +
                 (startsAtLogin ? QStringLiteral("on") : QStringLiteral("off"));
    QString updates =
        QStringLiteral("Updates: ") +
        (automaticallyChecks ? QStringLiteral("checked automatically") : QStringLiteral("manual"));
    if (getsTestBuilds)
        updates += QStringLiteral(", test builds");
    if (availableVersion)
        updates += QStringLiteral(", ") + *availableVersion + QStringLiteral(" available");
    lines << updates;
    // Each section shows only while its lines are present: a blank line, its heading, then each
    // line indented by two spaces.
    if (remoteLines) {
        lines << QString() << QStringLiteral("Remote");
        for (const QString &line : *remoteLines)
            lines << QStringLiteral("  ") + line;
    }
    if (hostLines) {
        lines << QString() << QStringLiteral("Host");
        for (const QString &line : *hostLines)
            lines << QStringLiteral("  ") + line;
        // An editor that isn't connected adds no line.
        if (editor && editor->connected)
            lines << QStringLiteral("  This computer's editor: open, ") +
                         (editor->canEdit ? QStringLiteral("can edit")
                                          : QStringLiteral("can't edit"));
    }
    // The joined lines end in one line feed.
    return lines.join(u'\n') + u'\n';
}

} // namespace Quorvel
