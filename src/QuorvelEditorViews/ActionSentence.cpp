/*
 * Builds the one-line sentence that describes a control, as pieces that are either plain words or
 * chips tagged with the Part their popover edits. A chip is flagged as a warning when its target
 * or app control is missing from the catalog. Absent parts are shown from the default* values
 * without being stored. A control bound to another app's control gets a short sentence; any other
 * control's sentence branches on button, switch or readout.
 */
#include "QuorvelEditorViews/ActionSentence.h"

#include "QuorvelClientUI/Editor/ActionWording.h"
#include "QuorvelClientUI/Editor/AppControlBinding.h"
#include "QuorvelClientUI/Editor/MissingTarget.h"
#include "QuorvelClientUI/Editor/ValuePreset.h"

#include <QCoreApplication>

namespace Quorvel {

namespace {

QString sentenceText(const char *text)
{
    // Every string here shares the "ActionSentence" translation context.
    return QCoreApplication::translate("ActionSentence", text);
}

// Plain words carry no part and are never warnings.
ActionSentence::Piece words(const QString &text)
{
    return {text, std::nullopt, false};
}

ActionSentence::Piece chip(const QString &text, ActionSentence::Part part, bool warning = false)
{
    return {text, part, warning};
}

// Only the type is set; every other field keeps Action's defaults.
Action emptyAction(Action::Kind kind)
{
    Action action;
    action.type = kind;
    return action;
}

} // namespace

// Shown while absent: a button presses a shortcut, a switch's on opens an app, and its off runs a
// shortcut.
Action ActionSentence::defaultAction()
{
    return emptyAction(Action::Kind::shortcut);
}

Action ActionSentence::defaultOnAction()
{
    return emptyAction(Action::Kind::app);
}

Action ActionSentence::defaultOffAction()
{
    return emptyAction(Action::Kind::shortcut);
}

StatusCheck ActionSentence::defaultStatusCheck()
{
    // A missing status check shows as a process-running check.
    StatusCheck check;
    check.type = StatusCheck::Kind::processRunning;
    return check;
}

QString ActionSentence::kindWord(ControlType type)
{
    switch (type) {
    case ControlType::button:
        return sentenceText("button");
    case ControlType::toggle:
        return sentenceText("switch");
    case ControlType::metric:
        break;
    }
    // Reached for a metric and for any value the switch does not name, so those read as "readout".
    return sentenceText("readout");
}

QString ActionSentence::sourcePhrase(const StatusCheck &check,
                                     const std::optional<HostCatalog> &catalog,
                                     const std::optional<HostInfo> &hostInfo)
{
    // Order of checks: an app control, then a command recognised as a preset, then the raw
    // command. A target that is empty after withoutOuterBlanks reads "nothing yet".
    if (check.type == StatusCheck::Kind::appControl)
        return appControlPhrase(check.target, check.control, catalog);
    if (const std::optional<ValuePreset> preset = ValuePreset::fromCommand(check.target)) {
        switch (preset->preset()) {
        case ReadoutPreset::freeDisk:
            return sentenceText("free disk space");
        case ReadoutPreset::uptime:
            return sentenceText("how long %1 has been up").arg(hostNameOf(hostInfo));
        case ReadoutPreset::load:
            return sentenceText("the load average");
        }
    }
    const QString command = withoutOuterBlanks(check.target);
    if (command.isEmpty())
        return sentenceText("nothing yet");
    return sentenceText("the output of %1").arg(flattenedText(command));
}

QList<ActionSentence::Piece> ActionSentence::pieces(const Control &control,
                                                    const std::optional<HostCatalog> &catalog,
                                                    const std::optional<HostInfo> &hostInfo)
{
    // Every sentence opens with "A" and the kind chip.
    QList<Piece> result{words(sentenceText("A")), chip(kindWord(control.type), Part::type)};
    // The warning flag is set whenever missingTarget returns a value for the action.
    const auto actionChip = [&catalog](const Action &action, Part part) {
        return chip(actionPhrase(action, catalog), part,
                    missingTarget(action, catalog).has_value());
    };
    // For example, a switch bound to an app control reads "A switch for <phrase>." This path adds
    // its own full stop and returns before the general one.
    if (const std::optional<AppControlBinding> binding = appControlBinding(control)) {
        const QString verb = control.type == ControlType::button   ? sentenceText("that presses")
                             : control.type == ControlType::toggle ? sentenceText("for")
                                                                   : sentenceText("that shows");
        result << words(verb)
               << chip(appControlPhrase(binding->app, binding->control, catalog), Part::appControl,
                       missingAppControl(binding->app, binding->control, catalog).has_value())
               << words(QStringLiteral("."));
        return result;
    }
    // Used only by the switch and readout branches. It is not written back into the control.
    const StatusCheck check = control.statusCheck.value_or(defaultStatusCheck());
    switch (control.type) {
    case ControlType::button:
        result << words(sentenceText(". Pressing it"))
               << actionChip(control.action.value_or(defaultAction()), Part::action);
        break;
    case ControlType::toggle:
        result << words(sentenceText(". Turning it on"))
               << actionChip(control.onAction.value_or(defaultOnAction()), Part::onAction)
               << words(sentenceText(". Turning it off"))
               << actionChip(control.offAction.value_or(defaultOffAction()), Part::offAction)
               << words(sentenceText(". It shows on while"))
               << chip(statusCheckPhrase(check.type, check.target, check.control, catalog),
                       Part::statusCheck);
        break;
    case ControlType::metric:
        result << words(sentenceText(". It shows"))
               << chip(sourcePhrase(check, catalog, hostInfo), Part::source)
               << words(sentenceText(", refreshed"))
               << chip(intervalPhrase(check.interval), Part::interval);
        break;
    }
    result << words(QStringLiteral("."));
    return result;
}

} // namespace Quorvel
