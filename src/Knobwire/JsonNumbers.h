#pragma once

#include <QJsonValue>

#include <optional>

// The protocol's numbers on their way in and out of JSON. Members are read through Platform's
// strict member readers (Platform/Text/JsonMembers).
namespace Knobwire {

// A received number as an integer, rounded half away from zero; none when it is absent, not
// finite or more than a billion in magnitude.
std::optional<int> roundedInteger(std::optional<double> number);

// A double as a JSON number: finite values as the shortest text that reads back the same,
// NaN and infinities as the integer 0.
QJsonValue jsonNumber(double value);

} // namespace Knobwire
