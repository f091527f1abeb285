/*
 * Reads a switch's stored value as on, off or not understood, and logs each value not understood
 * once for its name. read parses the value, takes whenAbsent when no value is stored and doesLess
 * when one is stored but not understood, and the told table, shared by every thread behind a
 * mutex, remembers what was logged. A value understood or absent clears its name's entry, so that
 * a wrong value coming back later is logged again.
 */
#include "Platform/Files/SettingsSwitch.h"

#include "Platform/PlatformLogging.h"
#include "Platform/Text/OutsideText.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace Quorvel::SettingsSwitch {

namespace {

// The value last told as not understood, by name; read from any thread that opens settings.
struct Told {
    QMutex mutex;
    QHash<QString, QString> values;
};

// Made on its first call, once even when threads reach it together, as C++ does for a function's
// static.
Told &told()
{
    static Told instance;
    return instance;
}

// A string list is joined, so ["a", "b"] is logged as "a, b"; a value that can't become text is
// named by its type instead.
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName());
}

void forgetTold(const QString &name)
{
    Told &record = told();
    const QMutexLocker lock(&record.mutex);
    record.values.remove(name);
}

} // namespace

std::optional<bool> parse(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong number = value.toLongLong();
        // Only 0 and 1 count: 2 or -1 falls to nullopt and counts as not understood.
        if (number == 0 || number == 1)
            return number == 1;
        return std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // The settings file keeps every switch as text.
        const QString text = value.toString();
        // The digits must match exactly, while the words may take any letter case: "TRUE" counts,
        // but " true" with a space, "yes" or "on" does not.
        if (text == QLatin1String("1") ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text == QLatin1String("0") ||
            text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool read(const QSettings &settings, const Switch &which)
{
    const QVariant value = settings.value(which.key);
    const std::optional<bool> understood = parse(value);
    // A missing key gives an invalid QVariant, which parse does not understand either; that case
    // takes whenAbsent rather than doesLess and is never logged.
    if (understood || !value.isValid()) {
        forgetTold(which.key);
        return understood.value_or(which.whenAbsent);
    }
    // The log names what the program does with doesLess, the choice taken in place of the stored
    // value.
    tellNotUnderstood(which.key, value, which.doing(which.doesLess));
    return which.doesLess;
}

void tellNotUnderstood(const QString &name, const QVariant &value, const QString &doing)
{
    const QString text = valueText(value);
    {
        Told &record = told();
        const QMutexLocker lock(&record.mutex);
        const auto found = record.values.constFind(name);
        // The same text already told for this name logs nothing; a different text replaces the
        // entry and is logged.
        if (found != record.values.cend() && *found == text)
            return;
        record.values.insert(name, text);
    }
    // The warning is written after the lock is let go, so the mutex guards only the table.
    qCWarning(lcFiles).noquote()
        << QStringLiteral("The setting %1 holds \"%2\", which is neither true nor false (nor 1 "
                          "nor 0): Quorvel %3, and leaves the value as it is")
               .arg(OutsideText::forLog(name), OutsideText::forLog(text), doing);
}

} // namespace Quorvel::SettingsSwitch
