#pragma once

#include "Platform/Desktop/RecentCallerApplication.h"
#include "QuorvelOutside/ActionListFile.h"
#include "QuorvelOutside/ActionRunner.h"
#include "QuorvelOutside/ActionsBusService.h"
#include "QuorvelOutside/DesktopLinkNotices.h"
#include "QuorvelOutside/DiagnosticReport.h"
#include "QuorvelOutside/LinkApprovalAlert.h"
#include "QuorvelOutside/LinkApprovals.h"
#include "QuorvelOutside/LinkHandler.h"
#include "QuorvelOutside/Updater.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel {

class AppState;

// What reaches the running program from outside, tied to the application state: the actions for
// scripts on the session bus, the links with their approvals and notices, the actions list file,
// the update checks and the diagnostic report.
class OutsideAccess : public QObject {
    Q_OBJECT
public:
    static inline const QString ownDesktopEntry = QStringLiteral("com.vantrel.quorvel.desktop");
    // Whom the desktop's notices are from.
    static inline const QString noticesAppName = QStringLiteral("Quorvel");
    static inline const QString noticesDesktopEntry = QStringLiteral("com.vantrel.quorvel");
    static inline const QString defaultAppcast =
        QStringLiteral("https://updates.vantrel.com/quorvel/appcast.xml");

    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString listFilePath = ActionListFile::defaultPath();
        QUrl appcast = QUrl(defaultAppcast);
        std::chrono::milliseconds connectionWait = ActionRunner::defaultConnectionWait;
        // The actions' object, put on the bus before the program took its name (see Launcher);
        // without one, an object of its own is put on the bus here.
        ActionsBusService *busService = nullptr;
    };

    OutsideAccess(AppState &state, Options options, QObject *parent = nullptr);

    ActionRunner &runner() { return m_runner; }
    LinkApprovals &approvals() { return m_approvals; }
    LinkApprovalAlert &alert() { return m_alert; }
    LinkHandler &links() { return m_links; }
    ActionListFile &listFile() { return m_listFile; }
    Updater &updater() { return m_updater; }
    bool busServiceRegistered() const { return m_busService->registered(); }

    // The installed application behind a process, for a link's approval.
    std::optional<LinkSender> senderOf(std::optional<qint64> pid);

    // The report, once the client model has given its lines.
    void diagnosticReport(QObject *context, std::function<void(QString)> onDone);
    // Puts the report on the clipboard, then calls onCopied.
    void copyDiagnosticReport(std::function<void()> onCopied = {});

private:
    AppState &m_state;
    ActionRunner m_runner;
    ActionsBusService m_ownBusService;
    ActionsBusService *m_busService;
    LinkApprovals m_approvals;
    DesktopNotifier m_notifier;
    DesktopLinkNotices m_notices;
    LinkApprovalAlert m_alert;
    LinkHandler m_links;
    RecentCallerApplication m_callers;
    ActionListFile m_listFile;
    Updater m_updater;
};

} // namespace Quorvel
