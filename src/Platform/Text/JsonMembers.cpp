/*
 * Each reader checks the JSON type first and answers none for any other type. integer adds a check
 * that the number is whole, and strings adds a check on each element.
 */
#include "Platform/Text/JsonMembers.h"

#include <QJsonArray>

namespace Quorvel::JsonMembers {

std::optional<QString> string(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> integer(const QJsonValue &value)
{
    // toInteger() answers only for a number without fraction within 64 bits; two different
    // defaults tell its answer from the default.
    const qint64 whole = value.toInteger(0);
    // Example: 2.5 gives 0 and 1 for the two defaults, so none; 7 gives 7 both times, so 7.
    if (!value.isDouble() || whole != value.toInteger(1))
        return std::nullopt;
    return whole;
}

std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element that is not a text refuses the whole array, while an empty array gives an
        // empty list.
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace Quorvel::JsonMembers
