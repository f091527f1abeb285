#include "QuorvelSetup/SettingsWindow.h"

#include "QuorvelSetup/ActivitySettings.h"
#include "QuorvelSetup/UpdateSettings.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

namespace {

// The tabs, never smaller than the window's least size, than their pages can be, or than their
// names take: a minimum size set on them would stand for the pages' own, and a page grown wider
// by a larger font was cut at the window's edge; names that did not fit were scrolled by
// buttons squeezed below their size.
class SettingsTabs : public QTabWidget {
public:
    QSize minimumSizeHint() const override
    {
        QSize least = QTabWidget::minimumSizeHint().expandedTo(SettingsWindow::minimumTabSize);
        least.setWidth(std::max(least.width(), tabBar()->sizeHint().width()));
        return least;
    }
};

} // namespace

SettingsWindow::SettingsWindow(AppState &app, Services services, QWidget *parent)
    : QWidget(parent), m_tabs(new SettingsTabs),
      m_general(new GeneralSettings(app, std::move(services.general))),
      m_host(new HostSettings(app, std::move(services.showInFiles))),
      m_activity(new ActivitySettings(app))
{
    setWindowTitle(windowTitleText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    m_tabs->addTab(m_general, SymbolIcons::icon(QStringLiteral("gearshape")),
                   QStringLiteral("General"));
    m_tabs->addTab(m_host, SymbolIcons::icon(QStringLiteral("desktopcomputer")),
                   QStringLiteral("This Computer"));
    m_tabs->addTab(m_activity, SymbolIcons::icon(QStringLiteral("list.bullet.rectangle")),
                   QStringLiteral("Activity"));
    if (services.updater) {
        m_updates = new UpdateSettings(*services.updater, services.version);
        m_tabs->addTab(m_updates, SymbolIcons::icon(QStringLiteral("arrow.triangle.2.circlepath")),
                       QStringLiteral("Updates"));
    }
    resize(defaultSize);
}

QString SettingsWindow::currentTag() const
{
    return tags.value(m_tabs->currentIndex());
}

void SettingsWindow::selectTab(const QString &tag)
{
    const qsizetype index = tags.indexOf(tag);
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(int(index));
}

} // namespace Quorvel
