/*
 * Wires the program's outside entry points to the application state. The constructor puts the
 * script actions on the session bus, routes incoming links through the link handler, claims the
 * quorvel: scheme, starts the actions list file and turns update findings into notices. The
 * diagnostic report is built from the state, the updater and the host. It is finished at once, or
 * after the client model's summary when the remote role is on.
 */
#include "Quorvel/OutsideAccess.h"

#include "Platform/Desktop/DesktopEntries.h"
#include "Platform/Desktop/SchemeHandler.h"
#include "Quorvel/AppLogging.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ClientDiagnostics.h"
#include "QuorvelClientUI/ClientModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QStandardPaths>

namespace Quorvel {

namespace {

const QString downloadAction = QStringLiteral("download");

} // namespace

// Members are built in declaration order, and the ones handed to others (`m_notifier`, `m_runner`,
// `m_approvals`, `m_notices`, `m_alert`) are declared above their users. Reordering the header's
// fields would pass references to objects not yet built.
OutsideAccess::OutsideAccess(AppState &state, Options options, QObject *parent)
    : QObject(parent), m_state(state),
      m_runner(state.remoteParts().front, state.remoteParts().session, options.connectionWait),
      m_busService(options.busService ? options.busService : &m_ownBusService),
      m_notifier(
          noticesAppName, noticesDesktopEntry, [] { QApplication::beep(); }, options.bus),
      m_notices(m_notifier), m_links(&m_runner, &m_approvals, &m_notices, &m_alert),
      m_callers([] { return CallerApplication(DesktopEntries::installed(), ownDesktopEntry); }),
      m_listFile(state.remoteParts().front, state.remoteParts().session, options.listFilePath),
      m_updater(options.appcast, Updater::shortVersion())
{
    // A given service was put on the bus earlier by its owner, so only this object's own service
    // is registered here. The check below covers both cases.
    if (!options.busService)
        m_busService->registerOn(options.bus);
    if (!m_busService->registered())
        qCWarning(lcApp) << "The actions for scripts could not be put on the session bus";
    m_busService->serve(&m_runner);

    // The sender is handed over as a callback, so the process lookup runs only if the handler asks
    // for it.
    state.setLinkHandler([this](const QUrl &link, std::optional<qint64> senderProcess) {
        // The opener is looked for only once the link is taken.
        m_links.handleLink(link, [this, senderProcess] { return senderOf(senderProcess); });
    });
    const QString entry =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, ownDesktopEntry);
    // The scheme is claimed only when the program's desktop entry is installed, and only if no
    // other handler already has it.
    if (!entry.isEmpty())
        SchemeHandler::claimIfUnclaimed(QStringLiteral("quorvel"), entry);
    m_listFile.startObserving();
    // Writes the list file a last time while the program quits.
    connect(&state, &AppState::quitting, this, [this] { m_listFile.writeFinal(); });

    connect(&m_updater, &Updater::updateFound, this, [this](const AppcastItem &item) {
        m_notifier.notify(Updater::availableText(item.displayVersion),
                          QStringLiteral("Download it in your browser."),
                          {downloadAction, QStringLiteral("Download")});
    });
    // The first argument is ignored, so any notice carrying the download key opens the download.
    connect(&m_notifier, &DesktopNotifier::actionInvoked, this,
            [this](quint32, const QString &key) {
                if (key == downloadAction)
                    m_updater.openDownload();
            });
}

// Returns nullopt when there is no pid or no installed entry matches it. An empty name falls back
// to the id; for example, id "a.desktop" with no name gives a sender named "a.desktop" too.
std::optional<LinkSender> OutsideAccess::senderOf(std::optional<qint64> pid)
{
    if (!pid)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = m_callers.find(*pid);
    if (!entry)
        return std::nullopt;
    return LinkSender{entry->id, entry->name.isEmpty() ? entry->id : entry->name};
}

void OutsideAccess::diagnosticReport(QObject *context, std::function<void(QString)> onDone)
{
    DiagnosticReport report;
    report.now = QDateTime::currentDateTime();
    report.version = Updater::versionString();
    report.location = QCoreApplication::applicationFilePath();
    report.homePath = QDir::homePath();
    report.osLine = DiagnosticReport::linuxLine();
    report.remote = m_state.roles().remote();
    report.hosting = m_state.roles().hosting();
    report.startsAtLogin = m_state.startsAtLogin();
    report.automaticallyChecks = m_updater.automaticallyChecks();
    report.getsTestBuilds = m_updater.getsTestBuilds();
    report.availableVersion = m_updater.pendingVersion();
    if (HostCoordinator *host = m_state.host())
        report.hostLines = host->diagnosticsText();
    // The editor line appears only while the local editor model exists and its session is
    // connected.
    if (const ClientModel *editor = m_state.localEditorModel();
        editor && editor->session().isConnected())
        report.editor = DiagnosticReport::Editor{true, editor->session().canEditDeck()};
    // Without the remote role, `onDone` runs synchronously before this returns. Otherwise it runs
    // later from the summary callback, so callers must handle both.
    if (!report.remote) {
        onDone(report.text());
        return;
    }
    // `report` is copied into the mutable lambda so that its remote lines can be filled in after
    // this method has returned.
    diagnosticSummary(m_state.model(), context, [report, onDone](const QStringList &lines) mutable {
        report.remoteLines = lines;
        onDone(report.text());
    });
}

void OutsideAccess::copyDiagnosticReport(std::function<void()> onCopied)
{
    // Uses this object as the context for the report callback. `onCopied` is optional and may be
    // empty.
    diagnosticReport(this, [onCopied = std::move(onCopied)](const QString &text) {
        QApplication::clipboard()->setText(text);
        if (onCopied)
            onCopied();
    });
}

} // namespace Quorvel
