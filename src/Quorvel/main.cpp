#include "Platform/Desktop/DesktopNotifier.h"
#include "Platform/Desktop/FileManager.h"
#include "Platform/Desktop/StatusNotifierHost.h"
#include "Platform/Memory/MallocArenas.h"
#include "Platform/Session/HostNameLookup.h"
#include "Platform/Session/QuitSignals.h"
#include "Platform/Session/SessionBusPresence.h"
#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppMenu.h"
#include "Quorvel/AppState.h"
#include "Quorvel/CommandLine.h"
#include "Quorvel/DesktopRegistration.h"
#include "Quorvel/EditorWindows.h"
#include "Quorvel/Launcher.h"
#include "Quorvel/OutsideAccess.h"
#include "Quorvel/TrayPresence.h"
#include "Quorvel/TrayWatch.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelHostKit/Service/HostDisplayName.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelOutside/Updater.h"
#include "QuorvelSetup/SetupWindows.h"
#include "QuorvelWidgets/ViewRules.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Quorvel;

namespace {

// How long a copy that can't start waits for its notice to be shown before it ends anyway.
constexpr std::chrono::seconds noticeWait{3};

// Without a platform named and without a display, Qt would fail with several lines of its own;
// one line that says what is missing helps more.
bool hasDisplay(const QStringList &arguments)
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           arguments.contains(QStringLiteral("-platform")) ||
           arguments.contains(QStringLiteral("--platform"));
}

// A build started from its build folder registers its desktop entry and bus service file so that
// links and start at login find it, and says so when it wrote something. Any other copy is an
// installed program: it takes over from a build registered earlier, whose files would otherwise
// keep starting the build (or fail once it is gone), and says so once, as they are gone then.
void registerOrReplaceBuild()
{
    const QString buildDir = QStringLiteral(QUORVEL_BUILD_DIR);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QCoreApplication::applicationFilePath().startsWith(buildDir + u'/')) {
        const DesktopRegistration::Removed removed = DesktopRegistration::removeBuilds(dataHome);
        if (!removed.paths.isEmpty()) {
            std::fprintf(stderr,
                         "quorvel: removed the registration of the build in %s from %s (%s): links "
                         "and the bus start this program now\n",
                         qPrintable(OutsideText::forLog(removed.builds.join(QStringLiteral(", ")))),
                         qPrintable(dataHome), qPrintable(removed.paths.join(QStringLiteral(", "))));
        }
        return;
    }
    const QStringList written = DesktopRegistration::registerFrom(
        QStringLiteral(QUORVEL_GENERATED_DESKTOP_DIR), dataHome);
    if (!written.isEmpty()) {
        std::fprintf(stderr,
                     "quorvel: registered this build for links and start at login in %s "
                     "(desktop entry and bus service file)\n",
                     qPrintable(dataHome));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    keepMallocLean();
    // Asking for the usage or the version needs no display and starts nothing.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const CommandLine asked = CommandLine::read(arguments);
    if (asked.kind == CommandLine::Kind::help || asked.kind == CommandLine::Kind::version) {
        const QString text = asked.kind == CommandLine::Kind::help
                                 ? CommandLine::usage()
                                 : CommandLine::versionLine(Updater::versionString());
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (!hasDisplay(arguments)) {
        // No Qt option can be in play here (none names a platform), so a wrong option is the
        // user's mistake to point out before the missing display.
        if (asked.kind == CommandLine::Kind::unknownOption) {
            std::fputs(qPrintable(CommandLine::unknownOptionLine(asked.option)), stderr);
            return 2;
        }
        std::fprintf(stderr, "quorvel: no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY "
                             "(Wayland) is set; start it from a desktop session\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(Updater::shortVersion());
    QApplication::setDesktopFileName(QStringLiteral("com.vantrel.quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    ViewRules::install();

    // Read again without the options Qt took for itself.
    const CommandLine commandLine = CommandLine::read(application.arguments().mid(1));
    if (commandLine.kind == CommandLine::Kind::unknownOption) {
        std::fputs(qPrintable(CommandLine::unknownOptionLine(commandLine.option)), stderr);
        return 2;
    }

    // Before anything that could ask Qt about the tray (which keeps its first answer).
    StatusNotifierHost trayHost;
    TrayWatch trayWatch(trayHost);
    QuitSignals quitSignals;
    LaunchRequest request = LaunchRequest::fromArguments(application.arguments().mid(1));
    request.senderProcess = qint64(getppid());
    SessionBusPresence::Options onTheBus;
    onTheBus.busName = Launcher::defaultBusName;
    onTheBus.homeFolder = HostTokenStore::folderPath();
    Launcher launcher(request, std::make_unique<SessionBusPresence>(std::move(onTheBus)),
                      Launcher::Options());

    // The remote's model goes before the application object: closing its link to a host at the
    // end needs the application still there (Qt's TLS ties itself to it while the socket closes).
    std::unique_ptr<ClientModel> model;
    std::unique_ptr<AppState> state;
    std::unique_ptr<TrayPresence> presence;
    std::unique_ptr<OutsideAccess> outside;
    std::unique_ptr<EditorWindows> editorWindows;
    std::unique_ptr<SetupWindows> setupWindows;
    const auto quit = [&state] {
        if (state)
            state->quit();
        else
            QCoreApplication::exit(0);
    };
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, quit);
    QObject::connect(&launcher, &Launcher::endHere, &application,
                     [](int status) { QCoreApplication::exit(status); });
    // Its session over, a copy that outlived its bus would keep the home for nobody.
    QObject::connect(&launcher, &Launcher::sessionEnded, &application, quit);
    // Said where a person sees it, as the copy was most likely started from the desktop; it ends
    // once the notice is shown or has had its time.
    std::unique_ptr<DesktopNotifier> notifier;
    QObject::connect(
        &launcher, &Launcher::cannotRun, &application, [&notifier](const QString &why) {
            notifier = std::make_unique<DesktopNotifier>(QStringLiteral("Quorvel"),
                                                         QStringLiteral("com.vantrel.quorvel"),
                                                         [] { QApplication::beep(); });
            const auto end = [] { QCoreApplication::exit(1); };
            QObject::connect(notifier.get(), &DesktopNotifier::shown, notifier.get(), end);
            QObject::connect(notifier.get(), &DesktopNotifier::fellBack, notifier.get(), end);
            QTimer::singleShot(noticeWait, notifier.get(), end);
            notifier->notify(QStringLiteral("Quorvel didn't start"), why);
        });
    QObject::connect(&launcher, &Launcher::runHere, &application, [&] {
        registerOrReplaceBuild();
        model = std::make_unique<ClientModel>(hostDisplayName(), KeychainTokenStore(), true);
        // Introduced by the name the user gave this computer once it is known.
        systemHostNameLookup().prettyName(model.get(), [&model](const QString &prettyName) {
            model->session().setClientName(hostDisplayName(prettyName));
        });
        AppState::Options options;
        options.launch = launcher.request();
        options.model = model.get();
        state = std::make_unique<AppState>(std::move(options));
        OutsideAccess::Options outsideOptions;
        outsideOptions.busService = &launcher.actions();
        outside = std::make_unique<OutsideAccess>(*state, outsideOptions);
        editorWindows = std::make_unique<EditorWindows>(*state);
        setupWindows = std::make_unique<SetupWindows>(
            *state,
            SetupWindows::programOptions(*outside, trayWatch, sessionFileManager(), state.get()));
        QObject::connect(&launcher, &Launcher::requested, state.get(), &AppState::handle);
        // The session's end through session management quits the event loop directly; it takes
        // the same path as every other way out (a second call does nothing).
        QObject::connect(&application, &QCoreApplication::aboutToQuit, state.get(),
                         &AppState::quit);
        presence = TrayPresence::onDesktop(*state, new AppMenu(*state), &TrayPresence::markIcon,
                                           trayWatch);
    });
    QMetaObject::invokeMethod(&launcher, &Launcher::start, Qt::QueuedConnection);
    const int status = application.exec();
    notifier.reset();
    presence.reset();
    setupWindows.reset();
    editorWindows.reset();
    outside.reset();
    state.reset();
    model.reset();
    return status;
}
