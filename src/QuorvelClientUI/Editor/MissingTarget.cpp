/*
 * Finds which targets of a control's actions the host's catalog lacks and words one sentence for
 * each. missingTarget picks the check by the action's kind, and missingTargetProblems walks the
 * action, onAction and offAction in that order. It turns each missing name into a sentence naming
 * the host, with app-control ones worded from the catalog's entry. Without a catalog nothing is
 * reported missing.
 */
#include "QuorvelClientUI/Editor/MissingTarget.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/Editor/ActionWording.h"
#include "QuorvelCore/Model/QuitAppScript.h"

#include <algorithm>

namespace Quorvel {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

std::optional<QString> missingApp(const QString &name, const HostCatalog &catalog, AppUse use)
{
    // Answers the name itself when the catalog lacks it, so the caller can quote it.
    if (catalogHasApp(catalog, name, use))
        return std::nullopt;
    return name;
}

// A name from the deck or the host in a sentence, in quotes, as exactly as the host would look
// for it: every hidden character written out, no line broken.
QString quoted(const QString &name)
{
    return QStringLiteral("\u201c") + OutsideText::withHiddenShown(name) + QStringLiteral("\u201d");
}

// The sentence for an app control the host's catalog lacks: the app named as the action names
// it when it offers nothing, else the item it doesn't offer and the app by its name.
QString appControlProblem(const Action &action, const HostCatalog &catalog, const QString &host)
{
    const auto &offers = catalog.appControls;
    const auto entry =
        std::find_if(offers.cbegin(), offers.cend(), [&action](const HostCatalog::AppControls &e) {
            return e.app == action.target;
        });
    // No entry for the target app: the app is named as the action names it.
    if (entry == offers.cend())
        return host + QStringLiteral(" doesn't have an app called ") + quoted(action.target) +
               QStringLiteral(" that offers its controls, so this would fail.");
    // The entry exists but lacks the item, or the action names none.
    const QString item = action.control ? quoted(*action.control) : QStringLiteral("that control");
    return quoted(entry->name) + QStringLiteral(" on ") + host + QStringLiteral(" doesn't offer ") +
           item + QStringLiteral(", so this would fail.");
}

} // namespace

bool catalogHasApp(const HostCatalog &catalog, const QString &name, AppUse use)
{
    // An id matches the name, or the name plus ".desktop"; an app with an empty or absent id is
    // found only by its display name, which ignores case.
    const Qt::CaseSensitivity idCase =
        use == AppUse::opening ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return std::any_of(
        catalog.apps.cbegin(), catalog.apps.cend(), [&](const HostCatalog::App &app) {
            const QString id = app.bundleID.value_or(QString());
            return (!id.isEmpty() && (id.compare(name, idCase) == 0 ||
                                      id.compare(name + desktopSuffix, idCase) == 0)) ||
                   app.name.compare(name, Qt::CaseInsensitive) == 0;
        });
}

std::optional<QString> missingAppControl(const QString &app, const std::optional<QString> &control,
                                         const std::optional<HostCatalog> &catalog)
{
    // With no catalog to look in, nothing counts as missing.
    if (!catalog)
        return std::nullopt;
    const auto &offers = catalog->appControls;
    const auto entry =
        std::find_if(offers.cbegin(), offers.cend(),
                     [&app](const HostCatalog::AppControls &e) { return e.app == app; });
    // Anything not offered by a found entry is worded by appControlPhrase.
    if (entry != offers.cend() && entry->item(control))
        return std::nullopt;
    return appControlPhrase(app, control, catalog);
}

std::optional<QString> missingTarget(const Action &action,
                                     const std::optional<HostCatalog> &catalog)
{
    // An empty target is not looked for.
    if (!catalog || action.target.isEmpty())
        return std::nullopt;
    if (action.type == Action::Kind::appControl)
        return missingAppControl(action.target, action.control, catalog);
    // An action that opens an app is checked before its kind is looked at, with ids compared
    // case-sensitively.
    if (const auto app = openCommandApp(action))
        return missingApp(*app, *catalog, AppUse::opening);
    switch (action.type) {
    case Action::Kind::applescript:
        // Only a script that quits a named app is checked, with ids in any case.
        if (const auto app = quittingAppName(action.target))
            return missingApp(*app, *catalog, AppUse::quitting);
        return std::nullopt;
    case Action::Kind::shortcut:
        // Shortcuts match by exact name.
        if (catalog->shortcuts.contains(action.target))
            return std::nullopt;
        return action.target;
    case Action::Kind::app:
    case Action::Kind::shell:
    case Action::Kind::script:
    case Action::Kind::appControl:
        return std::nullopt;
    }
    // Reached only for a kind outside those listed.
    return std::nullopt;
}

QString hostNameOf(const std::optional<HostInfo> &hostInfo)
{
    // With no host info the sentence reads "the host".
    return hostInfo ? OutsideText::withHiddenShown(hostInfo->hostName) : QStringLiteral("the host");
}

QStringList missingTargetProblems(const Control &control, const std::optional<HostCatalog> &catalog,
                                  const std::optional<HostInfo> &hostInfo)
{
    QStringList problems;
    // At most three sentences, one per action that is set and has a missing target.
    for (const auto *action : {&control.action, &control.onAction, &control.offAction}) {
        if (!*action)
            continue;
        const std::optional<QString> missing = missingTarget(**action, catalog);
        if (!missing)
            continue;
        if ((*action)->type == Action::Kind::appControl) {
            // The catalog is present here, since missingTarget reports nothing missing without
            // one.
            problems.append(appControlProblem(**action, *catalog, hostNameOf(hostInfo)));
            continue;
        }
        // Every missing target that is not a shortcut is an app, whether opened or quit.
        const QString kindWord = (*action)->type == Action::Kind::shortcut
                                     ? QStringLiteral("a shortcut")
                                     : QStringLiteral("an app");
        problems.append(hostNameOf(hostInfo) + QStringLiteral(" doesn't have ") + kindWord +
                        QStringLiteral(" called ") + quoted(*missing) +
                        QStringLiteral(", so this would fail."));
    }
    return problems;
}

} // namespace Quorvel
