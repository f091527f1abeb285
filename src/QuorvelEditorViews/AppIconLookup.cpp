/*
 * Answers icon requests from a bounded cache keyed by app identifier, or by name when there is
 * none. Misses are kept as none too. On a cache miss, load asks the finder by identifier and then
 * by name, and iconOf turns the entry's icon field into a QIcon.
 */
#include "QuorvelEditorViews/AppIconLookup.h"

#include "Platform/Desktop/DesktopEntries.h"

#include <QFileInfo>

namespace Quorvel {

AppIconLookup::AppIconLookup(Finder finder) : m_finder(std::move(finder)) {}

AppIconLookup &AppIconLookup::shared()
{
    static AppIconLookup lookup(&DesktopEntries::find);
    return lookup;
}

std::optional<QIcon> AppIconLookup::icon(const QString &name, const std::optional<QString> &appID)
{
    // An identifier that is present but empty is still the key, though load then searches by name.
    const QString key = appID ? *appID : name;
    if (const std::optional<QIcon> *found = m_cache.find(key))
        return *found;
    const std::optional<QIcon> result = load(name, appID);
    // Every answer costs answerCost beside its key; a miss is kept as well, so it is not searched
    // again.
    m_cache.insert(key, result, answerCost);
    return result;
}

std::optional<QIcon> AppIconLookup::load(const QString &name, const std::optional<QString> &appID)
{
    std::optional<DesktopEntry> entry;
    // Each call of the finder is counted, so the tests can tell a cache hit from a search.
    if (appID && !appID->isEmpty()) {
        ++m_searches;
        entry = m_finder(*appID);
    }
    if (!entry && !name.isEmpty()) {
        ++m_searches;
        entry = m_finder(name);
    }
    return entry ? iconOf(*entry) : std::nullopt;
}

std::optional<QIcon> AppIconLookup::iconOf(const DesktopEntry &entry)
{
    if (entry.icon.isEmpty())
        return std::nullopt;
    QIcon icon =
        QFileInfo(entry.icon).isAbsolute() ? QIcon(entry.icon) : QIcon::fromTheme(entry.icon);
    // An icon that loads as nothing is treated as a missing app, so the caller draws its
    // placeholder.
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

} // namespace Quorvel
