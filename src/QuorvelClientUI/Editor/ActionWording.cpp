/*
 * Turns the parts of an action into short English phrases for editor views. actionPhrase trims the
 * target with withoutOuterBlanks, picks a phrase by kind, and names apps and controls through
 * openCommandApp, quittingAppName and appControlPhrase. Long commands go through flattenedText,
 * which counts user-perceived characters via characterBoundaries so a cut never splits one.
 * statusCheckPhrase words what a check tests, and intervalPhrase how often it runs.
 */
#include "QuorvelClientUI/Editor/ActionWording.h"

#include "QuorvelCore/Model/AppControlValue.h"
#include "QuorvelCore/Model/QuitAppScript.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace Quorvel {

namespace {

// A command this long or longer is cut so a phrase stays on one short line.
constexpr qsizetype longestWholeText = 42;
// What is left of a cut command before the ellipsis.
constexpr qsizetype cutLength = 40;
// The host never waits longer than a day between checks, whatever the deck says.
constexpr double longestInterval = 24.0 * 60 * 60;
constexpr qint64 secondsPerMinute = 60;
constexpr qint64 secondsPerHour = 60 * 60;
// Levels are shown as whole percentages.
constexpr double percent = 100.0;

// The offsets where the first count user-perceived characters end, fewer when the text holds
// fewer: a phrase shows only a text's start, and a pasted script can be a megabyte long.
QList<qsizetype> characterBoundaries(const QString &text, qsizetype count)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Each boundary is the end offset of one character, so entry i ends character i+1. Stopping at
    // count keeps a huge text from being scanned to its end.
    for (qsizetype at = finder.toNextBoundary(); at != -1 && boundaries.size() < count;
         at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

QString levelPercent(double level)
{
    // std::round rounds halves away from zero: a level of 0.125 gives 12.5 and reads "13".
    return QString::number(static_cast<qint64>(std::round(level * percent)));
}

bool isBlank(QChar character)
{
    // A carriage return or a no-break space does not count as blank here.
    return character == u' ' || character == u'\t' || character == u'\n';
}

} // namespace

QString withoutOuterBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    // Text made only of blanks leaves start equal to end and gives an empty string.
    return text.sliced(start, end - start);
}

bool isBlankTarget(const QString &text)
{
    // Unlike isBlank, a line feed makes a target non-blank. Empty text counts as blank because
    // all_of over no characters is true.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QString flattenedText(const QString &text)
{
    QString flat = text;
    flat.replace(u'\n', u' ');
    // Asking for 43 boundaries is enough to tell whether the text passes 42 characters without
    // counting all of it.
    const QList<qsizetype> boundaries = characterBoundaries(flat, longestWholeText + 1);
    if (boundaries.size() <= longestWholeText)
        return flat;
    // boundaries[39] ends the 40th character, so a 100-character command keeps exactly 40 whole
    // characters before the ellipsis.
    return flat.left(boundaries.at(cutLength - 1)) + QChar(0x2026);
}

std::optional<QString> openCommandApp(const Action &action)
{
    switch (action.type) {
    case Action::Kind::app:
        // An app action's target is returned as written, outer blanks included.
        return action.target;
    case Action::Kind::shell:
        break;
    case Action::Kind::shortcut:
    case Action::Kind::applescript:
    case Action::Kind::script:
    case Action::Kind::appControl:
        return std::nullopt;
    }
    // The whole target must be only "open -a" and one name, with optional whitespace around it. A
    // double-quoted, single-quoted or bare name fills group 1, 2 or 3, so `open -a "Visual Studio
    // Code"` gives Visual Studio Code, while `open -a Music && ls` does not match. The static is
    // compiled once.
    static const QRegularExpression openCommand(
        QStringLiteral(R"re(\A\s*open\s+-a\s+(?:"([^"]+)"|'([^']+)'|(\S+))\s*\z)re"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = openCommand.match(action.target);
    if (!match.hasMatch())
        return std::nullopt;
    // Only one alternative can capture, and the first captured group is the name.
    for (int group = 1; group <= 3; ++group) {
        if (match.hasCaptured(group))
            return match.captured(group);
    }
    return std::nullopt;
}

QString appControlPhrase(const QString &app, const std::optional<QString> &control,
                         const std::optional<HostCatalog> &catalog)
{
    // With no control id, "a control" stands in the phrase.
    const QString controlName = control.value_or(QStringLiteral("a control"));
    if (catalog) {
        // Only the first catalog entry for the app is used. Its display name replaces the app's
        // identifier even when the item is not found.
        for (const HostCatalog::AppControls &entry : catalog->appControls) {
            if (entry.app != app)
                continue;
            if (const auto item = entry.item(control))
                return item->name + QStringLiteral(" in ") + entry.name;
            return controlName + QStringLiteral(" in ") + entry.name;
        }
    }
    // With no catalog entry, the last dot-separated piece names the place: "com.example.Player"
    // gives "Player". An app made only of dots has no pieces and is used whole.
    const QStringList pieces = app.split(u'.', Qt::SkipEmptyParts);
    const QString place = pieces.isEmpty() ? app : pieces.last();
    return controlName + QStringLiteral(" in ") + place;
}

QString actionPhrase(const Action &action, const std::optional<HostCatalog> &catalog)
{
    const QString target = withoutOuterBlanks(action.target);
    // Every kind with an empty or blank target reads the same.
    if (target.isEmpty())
        return QStringLiteral("does nothing yet");
    switch (action.type) {
    case Action::Kind::app:
        return QStringLiteral("opens ") + target;
    case Action::Kind::shortcut:
        return QStringLiteral("runs ") + target;
    case Action::Kind::shell:
        if (const auto app = openCommandApp(action))
            return QStringLiteral("opens ") + *app;
        return QStringLiteral("runs the command ") + flattenedText(target);
    case Action::Kind::applescript:
        if (const auto app = quittingAppName(action.target))
            return QStringLiteral("quits ") + *app;
        return QStringLiteral("runs an AppleScript");
    case Action::Kind::script:
        return QStringLiteral("runs the script ") + flattenedText(target);
    case Action::Kind::appControl:
        break;
    }
    const QString name = appControlPhrase(target, action.control, catalog);
    // A missing value is parsed as an empty string; any text fromString rejects gives the plain
    // "uses" phrase.
    const auto value = AppControlValue::fromString(action.value.value_or(QString()));
    if (!value)
        return QStringLiteral("uses ") + name;
    switch (value->kind()) {
    case AppControlValue::Kind::on:
        return QStringLiteral("turns ") + name + QStringLiteral(" on");
    case AppControlValue::Kind::off:
        return QStringLiteral("turns ") + name + QStringLiteral(" off");
    case AppControlValue::Kind::press:
        return QStringLiteral("presses ") + name;
    case AppControlValue::Kind::level:
        break;
    }
    // For example, a level of 0.5 on a control named Volume in Player reads "sets Volume in Player
    // to 50%".
    return QStringLiteral("sets ") + name + QStringLiteral(" to ") +
           levelPercent(value->levelValue()) + u'%';
}

QString statusCheckPhrase(StatusCheck::Kind kind, const QString &target,
                          const std::optional<QString> &control,
                          const std::optional<HostCatalog> &catalog)
{
    const QString trimmed = withoutOuterBlanks(target);
    switch (kind) {
    case StatusCheck::Kind::processRunning:
        return trimmed.isEmpty() ? QStringLiteral("an app is running")
                                 : trimmed + QStringLiteral(" is running");
    case StatusCheck::Kind::shellExitCode:
        return trimmed.isEmpty() ? QStringLiteral("a command succeeds")
                                 : flattenedText(trimmed) + QStringLiteral(" succeeds");
    case StatusCheck::Kind::shellOutput:
        // A shell-output check's phrase does not depend on its target.
        return QStringLiteral("a command has output");
    case StatusCheck::Kind::appControl:
        break;
    }
    if (trimmed.isEmpty())
        return QStringLiteral("an app's switch is on");
    return appControlPhrase(trimmed, control, catalog) + QStringLiteral(" is on");
}

QString intervalPhrase(std::optional<double> interval)
{
    // An absent interval uses the host's default.
    const double seconds = interval.value_or(StatusCheck::defaultInterval);
    // NaN fails every comparison and so counts as the shortest interval.
    const double used = seconds > longestInterval ? longestInterval : seconds;
    // Anything under 2 s, including zero, negatives and NaN, becomes 0 and reads "every second".
    // Fractions are dropped, so 90.7 s becomes 90 and reads "every 90 seconds".
    const qint64 whole = used >= 2 ? static_cast<qint64>(std::trunc(used)) : 0;
    if (whole < 2)
        return QStringLiteral("every second");
    if (whole == secondsPerMinute)
        return QStringLiteral("every minute");
    if (whole == secondsPerHour)
        return QStringLiteral("every hour");
    // Hours are tried before minutes, so 7200 s reads "every 2 hours" rather than "every 120
    // minutes".
    if (whole % secondsPerHour == 0)
        return QStringLiteral("every %1 hours").arg(whole / secondsPerHour);
    if (whole % secondsPerMinute == 0)
        return QStringLiteral("every %1 minutes").arg(whole / secondsPerMinute);
    return QStringLiteral("every %1 seconds").arg(whole);
}

} // namespace Quorvel
