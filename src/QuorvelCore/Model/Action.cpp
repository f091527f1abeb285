#include "QuorvelCore/Model/Action.h"

#include "QuorvelCore/Model/CanonicalText.h"
#include "QuorvelCore/Model/JsonReader.h"

namespace Quorvel {

namespace {

// Whether the number is one of the kinds of action. The switch names every kind and has no
// default, so a kind added to Action::Kind stops the build here first; the check below then asks
// for its JSON name. docs/ARCHITECTURE.md ("A new action kind") lists every other file that
// handles the kinds, each by a switch the compiler checks the same way.
constexpr bool isActionKind(int value)
{
    switch (Action::Kind(value)) {
    case Action::Kind::app:
    case Action::Kind::shortcut:
    case Action::Kind::shell:
    case Action::Kind::applescript:
    case Action::Kind::script:
    case Action::Kind::appControl:
        return true;
    }
    return false;
}

constexpr size_t actionKindCount()
{
    size_t count = 0;
    while (isActionKind(int(count)))
        ++count;
    return count;
}

static_assert(RawEnumTraits<Action::Kind>::cases.size() == actionKindCount(),
              "every kind of action has its JSON name in RawEnumTraits<Action::Kind>");

} // namespace

Action Action::appControl(const QString &app, const QString &control, const AppControlValue &value)
{
    return Action{Kind::appControl, app, std::nullopt, control, value.text()};
}

QJsonObject Action::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), rawValue(type)}, {QStringLiteral("target"), target}};
    if (timeout)
        json.insert(QStringLiteral("timeout"), *timeout);
    if (control)
        json.insert(QStringLiteral("control"), *control);
    if (value)
        json.insert(QStringLiteral("value"), *value);
    return json;
}

std::optional<Action> Action::fromJson(const QJsonValue &json, QString *error)
{
    JsonReader reader(json, error);
    Action action;
    action.type = reader.requiredEnum<Kind>(QStringLiteral("type"));
    action.target = reader.requiredString(QStringLiteral("target"));
    action.timeout = reader.optionalDouble(QStringLiteral("timeout"));
    action.control = reader.optionalString(QStringLiteral("control"));
    action.value = reader.optionalString(QStringLiteral("value"));
    if (!reader.ok())
        return std::nullopt;
    return action;
}

bool operator==(const Action &a, const Action &b)
{
    return a.type == b.type && sameText(a.target, b.target) && a.timeout == b.timeout &&
           sameText(a.control, b.control) && sameText(a.value, b.value);
}

} // namespace Quorvel
