/*
 * Maps each kind of new action to its stored name, title, symbol name, badge type and card text,
 * and reads the kind back from a control. Each switch covers all five enumerators; the return
 * after it only gives a value for a Kind outside them. rawValue and fromRawValue are inverses over
 * the all array.
 */
#include "QuorvelClientUI/Editor/AddActionIntent.h"

#include "QuorvelClientUI/Editor/AppControlBinding.h"

#include <QLocale>

namespace Quorvel {

QString AddActionIntent::rawValue(Kind intent)
{
    switch (intent) {
    case Kind::appSwitch:
        return QStringLiteral("appSwitch");
    case Kind::appControl:
        return QStringLiteral("appControl");
    case Kind::shortcut:
        return QStringLiteral("shortcut");
    case Kind::command:
        return QStringLiteral("command");
    case Kind::value:
        return QStringLiteral("value");
    }
    return {};
}

// Searches the five kinds in order with an exact, case-sensitive compare: "command" gives command,
// while "Command" or an empty string gives none.
std::optional<AddActionIntent::Kind> AddActionIntent::fromRawValue(const QString &raw)
{
    for (Kind intent : all) {
        if (rawValue(intent) == raw)
            return intent;
    }
    return std::nullopt;
}

QString AddActionIntent::title(Kind intent)
{
    switch (intent) {
    case Kind::appSwitch:
        return tr("Turn an app on and off");
    case Kind::appControl:
        return tr("Control an app");
    case Kind::shortcut:
        return tr("Run a shortcut");
    case Kind::command:
        return tr("Run a command or script");
    case Kind::value:
        return tr("Show a value");
    }
    return {};
}

QString AddActionIntent::symbol(Kind intent)
{
    switch (intent) {
    case Kind::appSwitch:
        return QStringLiteral("power.circle");
    case Kind::appControl:
        return QStringLiteral("slider.horizontal.3");
    case Kind::shortcut:
        return QStringLiteral("play.square");
    case Kind::command:
        return QStringLiteral("terminal");
    case Kind::value:
        return QStringLiteral("gauge.with.dots.needle.50percent");
    }
    return {};
}

// An app switch and an app control both badge as a toggle, even though an app control may turn out
// to be any type.
ControlType AddActionIntent::badgeType(Kind intent)
{
    switch (intent) {
    case Kind::appSwitch:
    case Kind::appControl:
        return ControlType::toggle;
    case Kind::shortcut:
    case Kind::command:
        return ControlType::button;
    case Kind::value:
        return ControlType::metric;
    }
    return ControlType::button;
}

// Example: for shortcut, a host named "Studio" with 12 shortcuts gives "A button for one of
// Studio's 12 shortcuts."; with 0 the count is left out. For app control, two app names are joined
// by the locale's list separator, which in English reads "A and B".
QString AddActionIntent::subtitle(Kind intent, int shortcutCount, const QString &hostName,
                                  const QStringList &appNames)
{
    switch (intent) {
    case Kind::appSwitch:
        return tr("A switch that opens and quits an app, and shows whether it's running.");
    case Kind::appControl:
        if (appNames.isEmpty())
            return tr("Use a switch, button, or value an app offers (apps like Mondrake), with "
                      "its live state.");
        return tr("Use a switch, button, or value from %1, with its live state.")
            .arg(QLocale().createSeparatedList(appNames));
    case Kind::shortcut:
        if (shortcutCount > 0)
            return tr("A button for one of %1's %2 shortcuts.").arg(hostName).arg(shortcutCount);
        return tr("A button that runs one of %1's shortcuts.").arg(hostName);
    case Kind::command:
        return tr("A button for a shell command or a script file.");
    case Kind::value:
        return tr("A readout that refreshes by itself, like free disk space or uptime.");
    }
    return {};
}

// The app-control binding is checked before the type, so a bound toggle counts as appControl and
// not appSwitch. A button counts as shortcut only when its action is a shortcut; a button with any
// other action, or with none, counts as command.
AddActionIntent::Kind AddActionIntent::of(const Control &control)
{
    if (appControlBinding(control))
        return Kind::appControl;
    switch (control.type) {
    case ControlType::toggle:
        return Kind::appSwitch;
    case ControlType::metric:
        return Kind::value;
    case ControlType::button:
        break;
    }
    if (control.action && control.action->type == Action::Kind::shortcut)
        return Kind::shortcut;
    return Kind::command;
}

} // namespace Quorvel
