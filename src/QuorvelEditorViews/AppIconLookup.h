#pragma once

#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Memory/BoundedCache.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

namespace Quorvel {

// Finds an application's icon on this computer from its desktop entry: by the app's identifier
// when one is known, else by its name. Answers are kept, a miss too, so long lists of apps are
// drawn again without reading the disk; the names come from a host's deck, so what is kept is
// bounded (BoundedCache): a deck of new long names drops the answers used longest ago, which are
// searched again when asked for. Main thread only.
class AppIconLookup {
public:
    // Finds the desktop entry a name or identifier names.
    using Finder = std::function<std::optional<DesktopEntry>(const QString &)>;

    // What the kept answers take at most, their keys counted.
    static constexpr qsizetype keptBudget = 1024 * 1024;
    // What one answer counts beside its key: the icon's handle (its pictures are drawn and kept
    // by Qt's own pixmap cache, which is bounded).
    static constexpr qsizetype answerCost = 256;

    explicit AppIconLookup(Finder finder);

    // The lookup over this computer's installed applications.
    static AppIconLookup &shared();

    // The icon, or none when this computer lacks the app (another host's deck).
    std::optional<QIcon> icon(const QString &name, const std::optional<QString> &appID);
    // How many times the desktop entries were searched, for the cache's tests.
    int searches() const { return m_searches; }
    // The bytes the kept answers count, their keys included.
    qsizetype bytesKept() const { return m_cache.bytesKept(); }

private:
    std::optional<QIcon> load(const QString &name, const std::optional<QString> &appID);
    static std::optional<QIcon> iconOf(const DesktopEntry &entry);

    Finder m_finder;
    BoundedCache<QString, std::optional<QIcon>> m_cache{keptBudget};
    int m_searches = 0;
};

} // namespace Quorvel
