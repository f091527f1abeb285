/*
 * Helpers both review steps share: trimming that keeps line breaks, and the set of taken ids.
 */
#include "QuorvelClientUI/Editor/AddActionRules.h"

namespace Quorvel::AddActionRules {

// Example: " \tname\n " gives "name\n", because the line break stops the trim.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QSet<QString> usedIDs(const std::vector<Control> &existing)
{
    QSet<QString> ids;
    for (const Control &control : existing)
        ids.insert(control.id);
    return ids;
}

} // namespace Quorvel::AddActionRules
