/*
 * Holds a control reported by another process and reads and writes it as JSON in two forms.
 * fromJsonObject reads a control as sent and needs a non-empty id and a kind; fromJson reads a
 * stored record, where name and kind may be missing or null but not of another type, and channels
 * must be an exact whole number. jsonObject writes only members that are set, while toJson always
 * writes readOnly. apply merges an Update into the live state, and remembered keeps the control's
 * shape without that state.
 */
#include "Knobwire/Control.h"

#include "Knobwire/Clip.h"
#include "Knobwire/JsonNumbers.h"
#include "Knobwire/Limits.h"
#include "Knobwire/Update.h"
#include "Platform/Text/JsonMembers.h"

#include <QHash>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Knobwire {

using Quorvel::JsonMembers::boolean;
using Quorvel::JsonMembers::number;
using Quorvel::JsonMembers::string;

namespace {

// Levels sit on a grid of thousandths: finer steps mean nothing to a person and would only make
// equal levels compare unequal.
constexpr double valueSteps = 1000.0;

// A stored channel count that is a whole number within an integer, else none.
std::optional<int> storedInteger(const QJsonValue &value)
{
    // Only a JSON number counts: the text "3" gives none.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // For example 3.0 gives 3, while 2.5, infinity and 3e10 give none.
    if (!std::isfinite(number) || number != std::trunc(number) ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// A stored text member may be absent or null, but a member of another type fails the record.
enum class Presence { missing, text, wrongType };

// text is written only when the member holds a string, so a default the caller put there survives
// a missing member.
Presence storedText(const QJsonObject &object, QLatin1StringView name, QString &text)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return Presence::missing;
    }
    if (!value.isString()) {
        return Presence::wrongType;
    }
    text = value.toString();
    return Presence::text;
}

} // namespace

const Control::Kind Control::Kind::toggle{u"toggle"_s};
const Control::Kind Control::Kind::button{u"button"_s};
const Control::Kind Control::Kind::level{u"level"_s};
const Control::Kind Control::Kind::steps{u"steps"_s};
const Control::Kind Control::Kind::meter{u"meter"_s};

// Any text can form a Kind; one outside this list is kept as it came but is not known and cannot
// be pressed.
const QList<Control::Kind> &Control::Kind::known()
{
    static const QList<Kind> kinds{Kind(u"level"_s), Kind(u"steps"_s), Kind(u"toggle"_s),
                                   Kind(u"button"_s), Kind(u"meter"_s)};
    return kinds;
}

bool Control::Kind::isKnown() const
{
    return known().contains(*this);
}

bool Control::Kind::isPressable() const
{
    // A meter is known yet cannot be pressed.
    return isKnown() && rawValue != u"meter"_s;
}

bool Control::Kind::isTurnable() const
{
    return rawValue == u"level"_s || rawValue == u"steps"_s;
}

size_t qHash(const Control::Kind &kind, size_t seed) noexcept
{
    return qHash(kind.rawValue, seed);
}

// A missing name falls back to the id.
Control::Control(QString id, std::optional<QString> name, Kind kind, std::optional<double> value,
                 std::optional<QString> text, std::optional<bool> on, std::optional<QString> group,
                 std::optional<int> channels, bool readOnly)
    : id(id), name(name.value_or(id)), kind(std::move(kind)), value(value), text(std::move(text)),
      on(on), group(std::move(group)), channels(channels), readOnly(readOnly)
{}

// Values are capped at 1 and rounded to thousandths: 0.12345 gives 0.123 and 1.7 gives 1, while
// NaN, infinities, zero and negatives give 0.
double Control::normalizedValue(double value)
{
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return std::round(std::min(value, 1.0) * valueSteps) / valueSteps;
}

bool Control::canTurn() const
{
    return kind.isTurnable() && !readOnly;
}

void Control::apply(const Update &update)
{
    if (update.value) {
        value = normalizedValue(*update.value);
    }
    // The text update has two layers: an outer value means the text changes, and an inner none
    // clears it; a new text is clipped to the limit.
    if (update.text) {
        if (*update.text) {
            text = clip(**update.text, Limits::maxText);
        } else {
            text.reset();
        }
    }
    if (update.on) {
        on = update.on;
    }
    // A name that clips to nothing is dropped and the old name kept.
    if (update.name) {
        const QString clipped = clip(*update.name, Limits::maxName);
        if (!clipped.isEmpty()) {
            name = clipped;
        }
    }
}

// Keeps id, name, kind, group, channels and readOnly, and drops the live value, text and on state.
Control Control::remembered() const
{
    Control copy = *this;
    copy.value.reset();
    copy.text.reset();
    copy.on.reset();
    return copy;
}

QJsonObject Control::jsonObject() const
{
    // readOnly goes in only when true, so a writable control has no such member.
    QJsonObject object{{u"id"_s, id}, {u"name"_s, name}, {u"kind"_s, kind.rawValue}};
    if (value) {
        object.insert(u"value"_s, jsonNumber(*value));
    }
    if (text) {
        object.insert(u"text"_s, *text);
    }
    if (on) {
        object.insert(u"on"_s, *on);
    }
    if (group) {
        object.insert(u"group"_s, *group);
    }
    if (channels) {
        object.insert(u"channels"_s, *channels);
    }
    if (readOnly) {
        object.insert(u"readOnly"_s, true);
    }
    return object;
}

std::optional<Control> Control::fromJsonObject(const QJsonObject &object)
{
    const std::optional<QString> id = string("id"_L1, object);
    const std::optional<QString> kind = string("kind"_L1, object);
    // An empty id is refused here, while fromJson takes one.
    if (!id || id->isEmpty() || !kind) {
        return std::nullopt;
    }
    // channels goes through roundedInteger here but through storedInteger in fromJson, which takes
    // only exact whole numbers.
    return Control(*id, string("name"_L1, object), Kind(*kind), number("value"_L1, object),
                   string("text"_L1, object), boolean("on"_L1, object), string("group"_L1, object),
                   roundedInteger(number("channels"_L1, object)),
                   boolean("readOnly"_L1, object).value_or(false));
}

QJsonObject Control::toJson() const
{
    QJsonObject object = jsonObject();
    // Unlike jsonObject, readOnly is written even when false.
    object.insert(u"readOnly"_s, readOnly);
    return object;
}

std::optional<Control> Control::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    const std::optional<QString> id = string("id"_L1, object);
    if (!id) {
        return std::nullopt;
    }
    QString name;
    const Presence namePresence = storedText(object, "name"_L1, name);
    if (namePresence == Presence::wrongType) {
        return std::nullopt;
    }
    // A record with no kind, or a null one, becomes a button.
    QString kind = Kind::button.rawValue;
    if (storedText(object, "kind"_L1, kind) == Presence::wrongType) {
        return std::nullopt;
    }
    return Control(*id, namePresence == Presence::text ? std::optional(name) : std::nullopt,
                   Kind(kind), number("value"_L1, object), string("text"_L1, object),
                   boolean("on"_L1, object), string("group"_L1, object),
                   storedInteger(object.value("channels"_L1)),
                   boolean("readOnly"_L1, object).value_or(false));
}

} // namespace Knobwire
