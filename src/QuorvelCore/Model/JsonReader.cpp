/*
 * Implements the reader's first-failure bookkeeping and its typed accessors. Each accessor goes
 * through present() or required(), and both return undefined once a failure is recorded, so later
 * reads give defaults without reading the object. Required readers record "missing" through
 * required() before checking the type. Optional readers give nothing for a missing or null key and
 * fail only on a present value of the wrong type. failAt and failType put the key in front of the
 * message, and fail() keeps only the first message.
 */
#include "QuorvelCore/Model/JsonReader.h"

#include "Platform/Text/JsonMembers.h"
#include "QuorvelCore/Model/WireDate.h"

namespace Quorvel {

JsonReader::JsonReader(const QJsonValue &json, QString *error) : m_error(error)
{
    // m_object stays empty here and m_failed is set, so every later read returns a default.
    if (!json.isObject()) {
        fail(QStringLiteral("expected an object"));
        return;
    }
    m_object = json.toObject();
}

void JsonReader::fail(const QString &message)
{
    // Later failures are dropped, so *m_error names the earliest cause even when a decoder goes on
    // to read more keys.
    if (m_failed)
        return;
    m_failed = true;
    if (m_error)
        *m_error = message;
}

void JsonReader::failAt(const QString &key, const QString &message)
{
    // Nested failures read as a path: "controls[1]: type: missing".
    fail(key + QStringLiteral(": ") + message);
}

void JsonReader::failType(const QString &key, const QString &expected)
{
    failAt(key, QStringLiteral("expected %1").arg(expected));
}

QJsonValue JsonReader::present(const QString &key) const
{
    if (m_failed)
        return QJsonValue(QJsonValue::Undefined);
    // Not const, so that the value is returned without another copy.
    QJsonValue value = m_object.value(key);
    // Null counts as missing: {"auth": null} reads as absent for an optional key and as "missing"
    // for a required one.
    if (value.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return value;
}

QJsonValue JsonReader::required(const QString &key)
{
    if (m_failed)
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue value = present(key);
    // After an earlier failure the guard above returns first, so "missing" is never recorded for a
    // read that was skipped.
    if (value.isUndefined())
        failAt(key, QStringLiteral("missing"));
    return value;
}

QString JsonReader::requiredString(const QString &key)
{
    // One lookup: the member found is the one optionalString would read.
    const QJsonValue value = required(key);
    // Undefined means "missing" was already recorded, or an earlier failure stopped the read; no
    // type error is added on top.
    if (value.isUndefined())
        return {};
    std::optional<QString> text = JsonMembers::string(value);
    if (!text)
        failType(key, QStringLiteral("a string"));
    // On a wrong type the failure is recorded and an empty string stands in, which the caller
    // drops because ok() is false.
    return text.value_or(QString());
}

std::optional<QString> JsonReader::optionalString(const QString &key)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    std::optional<QString> text = JsonMembers::string(value);
    if (!text)
        failType(key, QStringLiteral("a string"));
    return text;
}

bool JsonReader::requiredBool(const QString &key)
{
    const QJsonValue value = required(key);
    if (value.isUndefined())
        return false;
    const std::optional<bool> flag = JsonMembers::boolean(value);
    if (!flag)
        failType(key, QStringLiteral("true or false"));
    return flag.value_or(false);
}

std::optional<bool> JsonReader::optionalBool(const QString &key)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<bool> flag = JsonMembers::boolean(value);
    if (!flag)
        failType(key, QStringLiteral("true or false"));
    return flag;
}

std::optional<double> JsonReader::optionalDouble(const QString &key)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<double> number = JsonMembers::number(value);
    if (!number)
        failType(key, QStringLiteral("a number"));
    return number;
}

std::optional<qint64> JsonReader::optionalInteger(const QString &key)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<qint64> integer = JsonMembers::integer(value);
    if (!integer)
        failType(key, QStringLiteral("an integer"));
    return integer;
}

QDateTime JsonReader::requiredDate(const QString &key)
{
    const QString text = requiredString(key);
    // Stops when the key was missing or not a string, so that failure is kept rather than replaced
    // by a date error.
    if (!ok())
        return {};
    const std::optional<QDateTime> date = parseWireDate(text);
    if (!date) {
        failType(key, QStringLiteral("a date of the form yyyy-MM-ddTHH:mm:ssZ"));
        return {};
    }
    return *date;
}

std::optional<QStringList> JsonReader::optionalStringList(const QString &key)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    std::optional<QStringList> texts = JsonMembers::strings(value);
    if (!texts)
        failType(key, QStringLiteral("an array of strings"));
    return texts;
}

QStringList JsonReader::requiredStringList(const QString &key)
{
    // required() records a missing key; the second lookup through optionalStringList records a
    // wrong type, and the empty list stands in either way.
    if (required(key).isUndefined())
        return {};
    return optionalStringList(key).value_or(QStringList());
}

} // namespace Quorvel
