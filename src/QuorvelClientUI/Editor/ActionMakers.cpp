/*
 * Builds the controls and actions the add-action editor proposes. Each maker starts from a Control
 * that newControl or its own code fills with an id made from a base and the taken set, then adds
 * the actions or status check that kind of control needs. plainAction is the leaf that every
 * action here comes from, and quitShortcut and quitAppScript decide how a switch turns its app
 * off. No maker adds to taken, which is only read, so the caller owns keeping the set current.
 */
#include "QuorvelClientUI/Editor/ActionMakers.h"

#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/ControlID.h"

#include "QuorvelCore/Model/QuitAppScript.h"

#include <array>

namespace Quorvel {

namespace {

// Quitting through a shortcut may wait on the app saving its work.
constexpr double quitShortcutTimeout = 30;

// Each word is looked for anywhere in the lowercased shortcut name, so a name that mentions the
// app and contains "stopwatch" matches through "stop".
constexpr std::array<QStringView, 3> quitWords{u"quit", u"stop", u"close"};

// Shared by metric offers and by every readout made without a preset.
const QString readoutSymbol = QStringLiteral("gauge.with.dots.needle.50percent");

// Only id, title, type and icon are set here; actions and the status check keep Control's defaults
// for the caller to fill.
Control newControl(const QString &idBase, const QString &title, ControlType type,
                   const QString &icon, const QSet<QString> &taken)
{
    Control control;
    control.id = makeControlID(idBase, taken);
    control.title = title;
    control.type = type;
    control.icon = icon;
    return control;
}

// A metric, and any value outside the listed cases, falls through to the readout symbol.
QString offerSymbol(ControlType type)
{
    switch (type) {
    case ControlType::button:
        return QStringLiteral("hand.tap");
    case ControlType::toggle:
        return QStringLiteral("switch.2");
    case ControlType::metric:
        break;
    }
    return readoutSymbol;
}

} // namespace

Action quitAppScript(const QString &app, std::optional<double> timeout)
{
    // Both branches pass the caller's timeout on, so the wait is the same whichever form the quit
    // takes.
    if (const auto target = quitAppTarget(app))
        return plainAction(Action::Kind::applescript, *target, timeout);
    return plainAction(Action::Kind::shortcut, QString(), timeout);
}

std::optional<QString> quitShortcut(const QString &app, const QStringList &shortcuts)
{
    // Case is folded on both sides, so app "Music" matches a shortcut named "Quit music". An empty
    // app is contained in every name, so the first shortcut with a quit word is then returned.
    const QString lowerApp = app.toLower();
    for (const QString &shortcut : shortcuts) {
        const QString lower = shortcut.toLower();
        if (!lower.contains(lowerApp))
            continue;
        // The order of shortcuts decides: the first name that passes both tests is returned, not
        // the closest match.
        for (const QStringView word : quitWords) {
            if (lower.contains(word))
                return shortcut;
        }
    }
    return std::nullopt;
}

Control appSwitchControl(const QString &app, const std::optional<QString> &quitShortcut,
                         const QSet<QString> &taken)
{
    // The app name is both the id base and the title.
    Control control =
        newControl(app, app, ControlType::toggle, QStringLiteral("power.circle"), taken);
    control.onAction = plainAction(Action::Kind::app, app);
    // A found shortcut gets the 30 s wait; the script fallback is made with no timeout.
    control.offAction =
        quitShortcut ? plainAction(Action::Kind::shortcut, *quitShortcut, quitShortcutTimeout)
                     : quitAppScript(app, std::nullopt);
    // The switch reads on while a process named app runs; the last two check fields stay empty.
    control.statusCheck =
        StatusCheck{StatusCheck::Kind::processRunning, app, std::nullopt, std::nullopt};
    return control;
}

Control shortcutButtonControl(const QString &shortcut, const QSet<QString> &taken)
{
    Control control =
        newControl(shortcut, shortcut, ControlType::button, QStringLiteral("play.square"), taken);
    control.action = plainAction(Action::Kind::shortcut, shortcut);
    return control;
}

Control presetReadoutControl(const std::optional<ValuePreset> &preset, const QString &command,
                             const QSet<QString> &taken, double interval)
{
    // With a preset, the command and interval arguments are ignored: title, symbol, command and
    // interval all come from the preset.
    if (preset) {
        Control control = newControl(preset->title(), preset->title(), ControlType::metric,
                                     preset->symbol(), taken);
        control.statusCheck = StatusCheck{StatusCheck::Kind::shellOutput, preset->command(),
                                          preset->interval(), std::nullopt};
        return control;
    }
    // Without a preset the id is built from "value" and the title is left empty.
    Control control =
        newControl(QStringLiteral("value"), QString(), ControlType::metric, readoutSymbol, taken);
    control.statusCheck =
        StatusCheck{StatusCheck::Kind::shellOutput, command, interval, std::nullopt};
    return control;
}

std::optional<Control> controlFromAppOffer(const HostCatalog::AppControls::Item &item,
                                           const QString &app, const QSet<QString> &taken)
{
    // An offered kind with no control type gives no control at all.
    const std::optional<ControlType> type = item.controlType();
    if (!type)
        return std::nullopt;
    Control control;
    // The item's name gives the id and title; the binding to the app's item goes through
    // useAppControl with the item's id.
    control.id = makeControlID(item.name, taken);
    control.title = item.name;
    control.type = *type;
    useAppControl(control, app, item.id, *type);
    // The icon is assigned last, so offerSymbol's choice is what the control keeps.
    control.icon = offerSymbol(*type);
    return control;
}

Control commandControl(Action::Kind kind, const QString &command, const QSet<QString> &taken)
{
    // The id is built from "command", and the title stays empty.
    Control control = newControl(QStringLiteral("command"), QString(), ControlType::button,
                                 QStringLiteral("terminal"), taken);
    control.action = plainAction(kind, command);
    return control;
}

// Only type, target and timeout are set; every other Action field keeps its default.
Action plainAction(Action::Kind kind, const QString &target, std::optional<double> timeout)
{
    Action action;
    action.type = kind;
    action.target = target;
    action.timeout = timeout;
    return action;
}

} // namespace Quorvel
