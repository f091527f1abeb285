/*
 * Translates between a StatusCheck and the choices the check editor shows. These are a three-row
 * state picker whose rows map by index to stateKinds, the command text, an app's control pick, a
 * sorted list of app names and the interval choices. Each with... function edits and returns a
 * copy and leaves its argument untouched.
 */
#include "QuorvelClientUI/Editor/CheckEditing.h"

#include "QuorvelClientUI/Editor/ActionWording.h"

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace Quorvel {

namespace {

using Kind = StatusCheck::Kind;

// The order here is the row order of stateRows, so an index in this array is a picker row.
constexpr std::array<Kind, 3> stateKinds{Kind::processRunning, Kind::shellExitCode,
                                         Kind::appControl};
// The row a command check shows as.
constexpr int commandRow = 1;
// The intervals offered, in seconds: 5 s, 10 s, 30 s, a minute, 5 and 15 minutes, an hour.
constexpr std::array<double, 7> offeredIntervals{5, 10, 30, 60, 300, 900, 3600};

// Upper-cases only the first character and returns empty text unchanged.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

QStringList CheckEditing::stateRows()
{
    return {QCoreApplication::translate("CheckEditing", "an app is running"),
            QCoreApplication::translate("CheckEditing", "a command succeeds"),
            QCoreApplication::translate("CheckEditing", "another app's switch is on")};
}

int CheckEditing::stateRow(const StatusCheck &check)
{
    // A kind not in stateKinds shows as the command row: a shellOutput readout check finds nothing
    // and gets row 1.
    const auto found = std::find(stateKinds.cbegin(), stateKinds.cend(), check.type);
    return found == stateKinds.cend() ? commandRow : int(found - stateKinds.cbegin());
}

StatusCheck CheckEditing::withStateRow(const StatusCheck &check, int row)
{
    StatusCheck next = check;
    // An out-of-range row is clamped, so 5 picks appControl and -1 picks processRunning. Target
    // and control belonged to the old kind, so both are cleared.
    next.type = stateKinds.at(std::clamp(row, 0, int(stateKinds.size()) - 1));
    next.target.clear();
    next.control.reset();
    return next;
}

StatusCheck CheckEditing::withStateCommand(const StatusCheck &check, const QString &command)
{
    StatusCheck next = check;
    // A readout's shellOutput becomes shellExitCode so the command is judged by its exit code; any
    // other kind keeps its type.
    if (next.type == Kind::shellOutput)
        next.type = Kind::shellExitCode;
    next.target = command;
    return next;
}

StatusCheck CheckEditing::withControl(const StatusCheck &check, const QString &item)
{
    StatusCheck next = check;
    // An empty pick is stored as no control at all.
    next.control = item.isEmpty() ? std::nullopt : std::optional<QString>(item);
    return next;
}

QStringList CheckEditing::appNames(const std::optional<HostCatalog> &catalog)
{
    // Without a catalog the list is empty.
    if (!catalog)
        return {};
    QStringList names;
    for (const HostCatalog::App &app : catalog->apps)
        names.append(app.name);
    names.append(catalog->runningApps);
    // Duplicates are removed case-sensitively, so "Mail" and "mail" both stay.
    names.removeDuplicates();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the merged order (catalog apps, then running apps) for names the
    // case-insensitive collator calls equal.
    std::stable_sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

std::optional<ValuePreset> CheckEditing::currentPreset(const StatusCheck &check)
{
    return ValuePreset::fromCommand(check.target);
}

StatusCheck CheckEditing::presetCheck(const ValuePreset &preset)
{
    return StatusCheck{Kind::shellOutput, preset.command(), preset.interval(), std::nullopt};
}

QString CheckEditing::commandText(const StatusCheck &check)
{
    // An app control's target is an app name, not a command, so no command text is shown for it.
    return check.type == Kind::appControl ? QString() : check.target;
}

StatusCheck CheckEditing::withReadoutCommand(const StatusCheck &check, const QString &command)
{
    StatusCheck next = check;
    next.type = Kind::shellOutput;
    next.control.reset();
    next.target = command;
    return next;
}

QString CheckEditing::pickedItem(const StatusCheck &check, const QString &pickedApp)
{
    // Nothing is shown as picked unless the check is an app control on the same app the picker
    // shows.
    if (check.type != Kind::appControl || check.target != pickedApp)
        return {};
    return check.control.value_or(QString());
}

std::optional<StatusCheck> CheckEditing::withPickedItem(const QString &pickedApp,
                                                        const QString &item)
{
    // An empty pick makes no check.
    if (item.isEmpty())
        return std::nullopt;
    return StatusCheck{Kind::appControl, pickedApp, std::nullopt, item};
}

bool CheckEditing::canCheck(const StatusCheck &check)
{
    return !isBlankTarget(check.target);
}

QList<CheckEditing::IntervalOption> CheckEditing::intervalOptions(std::optional<double> current)
{
    QList<IntervalOption> options;
    for (double seconds : offeredIntervals)
        options.append({seconds, capitalised(intervalPhrase(seconds))});
    // With no current interval, or one already offered, the list is the seven offered ones.
    // Current 120 is not offered, so it is appended as an eighth and last option.
    const bool offered = !current || std::find(offeredIntervals.cbegin(), offeredIntervals.cend(),
                                               *current) != offeredIntervals.cend();
    if (!offered)
        options.append({*current, capitalised(intervalPhrase(*current))});
    return options;
}

qsizetype CheckEditing::chosenInterval(std::optional<double> current)
{
    // With no current interval the default is looked for among the offered options.
    const double seconds = current.value_or(StatusCheck::defaultInterval);
    const QList<IntervalOption> options = intervalOptions(current);
    for (qsizetype i = 0; i < options.size(); ++i) {
        // A NaN interval equals nothing, itself included: it is the extra option, the last.
        if (options.at(i).seconds == seconds)
            return i;
    }
    // Reached when nothing matched, as for NaN, whose extra option is the last.
    return options.size() - 1;
}

} // namespace Quorvel
