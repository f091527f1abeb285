#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

// The one strict reading of a JSON value as one type, for every record read from JSON text (the
// link's messages and decks through QuorvelCore's JsonReader, app-control messages and
// announcements in Knobwire). Each accepts exactly its own JSON type: a number is never read as a
// Boolean, a Boolean never as a number, digits in a text never as a number, and a missing member
// or null is none.
namespace Quorvel::JsonMembers {

std::optional<QString> string(const QJsonValue &value);
std::optional<double> number(const QJsonValue &value);
std::optional<bool> boolean(const QJsonValue &value);
// A number with no fraction within the signed 64-bit range.
std::optional<qint64> integer(const QJsonValue &value);
// An array whose every element is a text.
std::optional<QStringList> strings(const QJsonValue &value);

// The same for the member called name.
inline std::optional<QString> string(QLatin1StringView name, const QJsonObject &object)
{
    return string(object.value(name));
}
inline std::optional<double> number(QLatin1StringView name, const QJsonObject &object)
{
    return number(object.value(name));
}
inline std::optional<bool> boolean(QLatin1StringView name, const QJsonObject &object)
{
    return boolean(object.value(name));
}

} // namespace Quorvel::JsonMembers
