/*
 * Gives the application's window table one factory for the set-up window and one for the settings
 * window, so the table builds each only when it is asked for. The set-up window's finish hides it
 * and then has the table forget it on the next turn of the event loop. The settings window
 * restores its saved geometry when made and saves it on every hide or close through this object's
 * event filter. The destructor saves once more and has the table forget both.
 */
#include "QuorvelSetup/SetupWindows.h"

#include "Quorvel/AppState.h"
#include "Quorvel/OutsideAccess.h"
#include "Quorvel/TrayWatch.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelSetup/FileRevealer.h"
#include "QuorvelSetup/OnboardingWindow.h"
#include "QuorvelWidgets/WindowPlacement.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace Quorvel {

SetupWindows::SetupWindows(AppState &app, Options options, QObject *parent)
    : QObject(parent), m_app(app), m_options(std::move(options))
{
    WindowTable &windows = app.windows();
    // Both factories capture this, so they must not be called after this object is gone.
    windows.setFactory(WindowTable::onboarding, [this] { return makeOnboarding(); });
    windows.setFactory(WindowTable::settings, [this] { return makeSettings(); });
}

SetupWindows::~SetupWindows()
{
    // The geometry is saved before the table forgets the windows.
    if (SettingsWindow *settings = settingsWindow())
        saveGeometry(settings);
    m_app.windows().forget(WindowTable::onboarding);
    m_app.windows().forget(WindowTable::settings);
}

OnboardingWindow *SetupWindows::onboardingWindow() const
{
    // qobject_cast gives null when the table holds no window or a window of another type.
    return qobject_cast<OnboardingWindow *>(m_app.windows().window(WindowTable::onboarding));
}

SettingsWindow *SetupWindows::settingsWindow() const
{
    return qobject_cast<SettingsWindow *>(m_app.windows().window(WindowTable::settings));
}

SetupWindows::Options SetupWindows::programOptions(OutsideAccess &outside, const TrayWatch &tray,
                                                   FileManager &fileManager, QObject *owner)
{
    // The revealer belongs to owner; the lambda keeps only its pointer.
    auto *revealer = new FileRevealer(fileManager, owner);
    Options options;
    options.services.general.approvals = &outside.approvals();
    // outside is captured by reference, so it must outlive these options.
    options.services.general.copyReport = [&outside](std::function<void()> copied) {
        outside.copyDiagnosticReport(std::move(copied));
    };
    options.services.showInFiles = [revealer](const QString &path) { revealer->reveal(path); };
    options.services.updater = &outside.updater();
    options.services.version = Updater::versionString();
    options.tray = &tray;
    return options;
}

QWidget *SetupWindows::makeOnboarding()
{
    OnboardingWindow::Options options;
    const TrayWatch *tray = m_options.tray;
    // With no TrayWatch the window takes it that a tray is there.
    options.trayAvailable = !tray || tray->available();
    // The deferred forget is tied to this, so it is dropped if this object goes first.
    options.finish = [this] {
        if (OnboardingWindow *window = onboardingWindow())
            window->hide();
        // The window goes once "Done" has returned; the next opening starts over.
        QTimer::singleShot(0, this, [this] { m_app.windows().forget(WindowTable::onboarding); });
    };
    auto *window = new OnboardingWindow(m_app, std::move(options));
    // The window is the connection's context, so the connection ends when the window does.
    if (tray) {
        connect(tray, &TrayWatch::trayStarted, window,
                [window, tray] { window->setTrayAvailable(tray->available()); });
    }
    centreOnScreen(window);
    return window;
}

QWidget *SetupWindows::makeSettings()
{
    auto *window = new SettingsWindow(m_app, m_options.services);
    const QByteArray saved = openClientSettings()->value(geometryKey).toByteArray();
    // An empty value, or one that restoreGeometry rejects, falls back to centring.
    if (saved.isEmpty() || !window->restoreGeometry(saved))
        centreOnScreen(window);
    window->installEventFilter(this);
    return window;
}

bool SetupWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Both Hide and Close are handled; the cast skips any other watched object.
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        if (auto *window = qobject_cast<SettingsWindow *>(watched))
            saveGeometry(window);
    }
    // The event is always passed on, never swallowed.
    return QObject::eventFilter(watched, event);
}

void SetupWindows::saveGeometry(const QWidget *window) const
{
    const auto settings = openClientSettings();
    settings->setValue(geometryKey, window->saveGeometry());
    // sync writes the value out at once rather than waiting.
    settings->sync();
}

} // namespace Quorvel
