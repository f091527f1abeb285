/*
 * Points Qt's icon lookup at the system icon folder and keeps the named and fallback icon themes
 * matched to the palette. setUp picks the desktop's theme, or the fallback when none or "hicolor"
 * is named. It then installs a single application-wide event filter that switches both themes to
 * their dark or light variant whenever a palette change flips darkness. Calling setUp again finds
 * that filter by its object name and only reapplies the themes.
 */
#include "QuorvelWidgets/IconTheme.h"

#include "QuorvelWidgets/StatusColors.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QStringList>

#include <algorithm>

namespace Quorvel::IconTheme {

namespace {

const QString darkSuffix = QStringLiteral("-dark");

// A theme counts as installed when any search path holds "<theme>/index.theme"; variantFor keeps
// the given theme otherwise.
bool installed(const QString &theme)
{
    const QStringList paths = QIcon::themeSearchPaths();
    return std::any_of(paths.cbegin(), paths.cend(), [&theme](const QString &path) {
        return QDir(path).exists(theme + QStringLiteral("/index.theme"));
    });
}

// Follows the application's palette with the icon themes. It watches every object's events, so
// the themes change on the first palette change any widget hears of, before any widget draws or
// fetches its pictures again.
class PaletteFollower : public QObject {
public:
    explicit PaletteFollower(const QString &desktopTheme)
        : QObject(qApp), m_desktopTheme(desktopTheme)
    {
        setObjectName(QStringLiteral("quorvelIconThemeFollower"));
        follow();
    }

    void follow()
    {
        const QPalette palette = QApplication::palette();
        // Remembered so only a change of darkness re-picks themes, not each of the many palette
        // events.
        m_dark = isDarkPalette(palette);
        const QString theme = variantFor(m_desktopTheme, palette);
        if (QIcon::themeName() != theme)
            QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(variantFor(QLatin1String(fallbackTheme), palette));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // PaletteChange reaches every widget; the darkness check lets only the first one after a
        // flip call follow().
        if ((event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::PaletteChange) &&
            isDarkPalette(QApplication::palette()) != m_dark)
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_desktopTheme;
    bool m_dark = false;
};

PaletteFollower *follower()
{
    // Found by object name, which is how a second setUp spots the running follower.
    return qApp ? qApp->findChild<PaletteFollower *>(QStringLiteral("quorvelIconThemeFollower"),
                                                     Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

QString variantFor(const QString &theme, const QPalette &palette)
{
    const bool darkTheme = theme.endsWith(darkSuffix);
    QString wanted = theme;
    // E.g. "breeze" on a dark palette wants "breeze-dark"; "breeze-dark" on a light one wants
    // "breeze" (six characters chopped).
    if (isDarkPalette(palette) && !darkTheme)
        wanted = theme + darkSuffix;
    else if (!isDarkPalette(palette) && darkTheme)
        wanted = theme.chopped(darkSuffix.size());
    return installed(wanted) ? wanted : theme;
}

void setUp()
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QLatin1String(iconFolder))) {
        paths.append(QLatin1String(iconFolder));
        QIcon::setThemeSearchPaths(paths);
    }
    if (PaletteFollower *running = follower()) {
        running->follow();
        return;
    }
    // Without a theme of its own even the fallback is never consulted.
    QString desktopTheme = QIcon::themeName();
    if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
        desktopTheme = QLatin1String(fallbackTheme);
    if (!qApp) {
        QIcon::setFallbackThemeName(QLatin1String(fallbackTheme));
        QIcon::setThemeName(desktopTheme);
        return;
    }
    // Parented to qApp in its constructor, so the application owns it.
    qApp->installEventFilter(new PaletteFollower(desktopTheme));
}

} // namespace Quorvel::IconTheme
