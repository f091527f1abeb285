/*
 * Gathers what is wrong with one action for the editor. The validator's rule problems come first
 * with the action's quoted id stripped and reworded, then the duplicate-id note, then the host's
 * missing targets. Repeated lines are dropped at the end.
 */
#include "QuorvelClientUI/Editor/ActionProblems.h"

#include "QuorvelClientUI/Editor/MissingTarget.h"
#include "QuorvelClientUI/Editor/ProblemWording.h"

#include "QuorvelCore/Model/DeckValidator.h"

namespace Quorvel {

QStringList ruleProblemsAlone(const Control &control)
{
    return DeckValidator::controlProblems(control);
}

QStringList actionProblems(const Control &control, const RowIDs &rowIDs,
                           const std::optional<HostCatalog> &catalog,
                           const std::optional<HostInfo> &hostInfo)
{
    return actionProblems(control, ruleProblemsAlone(control), rowIDs, catalog, hostInfo);
}

QStringList actionProblems(const Control &control, const QStringList &ruleProblems,
                           const RowIDs &rowIDs, const std::optional<HostCatalog> &catalog,
                           const std::optional<HostInfo> &hostInfo)
{
    QStringList problems;
    if (!ruleProblems.isEmpty()) {
        // The validator names the action as "\"id\": "; for id "mute" that is 8 characters removed
        // from each message. remove drops every occurrence, not only a leading one.
        const QString label = u'"' + control.id + QStringLiteral("\": ");
        for (QString text : ruleProblems) {
            text.remove(label);
            problems.append(friendlyProblem(text));
        }
    }
    if (isDuplicateID(control.id, rowIDs))
        problems.append(duplicateIDProblem);
    problems.append(missingTargetProblems(control, catalog, hostInfo));
    // A switch that opens and quits one missing app fails the same way twice; one line says it.
    problems.removeDuplicates();
    return problems;
}

} // namespace Quorvel
