#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <unistd.h>

// The kernel timers this process holds as descriptors (timerfds), as /proc tells them: for a
// test that must know which clock a wait runs on, which no wait short enough for a test shows.
namespace Quorvel::TimerDescriptors {

struct Armed {
    // CLOCK_BOOTTIME goes on while the computer sleeps; CLOCK_MONOTONIC does not.
    int clock = -1;
    // Seconds left until it ends.
    double remaining = 0;
};

// The timers armed now.
inline QList<Armed> armed()
{
    static const QRegularExpression clockLine(QStringLiteral("^clockid:\\s*(\\d+)$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression valueLine(
        QStringLiteral("^it_value:\\s*\\((\\d+),\\s*(\\d+)\\)$"),
        QRegularExpression::MultilineOption);
    QList<Armed> timers;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::System | QDir::Files)) {
        char target[64] = {};
        const ssize_t length = ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(),
                                          target, sizeof target - 1);
        if (length <= 0 || QByteArray(target, length) != "anon_inode:[timerfd]")
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(info.readAll());
        const QRegularExpressionMatch clock = clockLine.match(text);
        const QRegularExpressionMatch value = valueLine.match(text);
        if (!clock.hasMatch() || !value.hasMatch())
            continue;
        const double remaining = value.captured(1).toDouble() + value.captured(2).toDouble() / 1e9;
        if (remaining > 0)
            timers.append({clock.captured(1).toInt(), remaining});
    }
    return timers;
}

} // namespace Quorvel::TimerDescriptors
