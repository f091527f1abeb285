#pragma once

#include "Platform/Discovery/ServiceDiscovery.h"
#include "Platform/Files/CoalescedWrite.h"
#include "Platform/Session/HostNameLookup.h"
#include "QuorvelCore/Discovery/LocalNetworkMonitor.h"
#include "QuorvelCore/Link/HostServer.h"
#include "QuorvelCore/Link/ListenerState.h"
#include "QuorvelCore/Model/ControlState.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/HostInfo.h"
#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelHostKit/Execution/ExecutorTools.h"
#include "QuorvelHostKit/Service/DeckWatcher.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostDeckFile.h"
#include "QuorvelHostKit/Service/HostDeckInForce.h"
#include "QuorvelHostKit/Service/HostDoor.h"
#include "QuorvelHostKit/Service/HostEditingSetting.h"
#include "QuorvelHostKit/Service/HostFront.h"
#include "QuorvelHostKit/Service/HostIdFile.h"
#include "QuorvelHostKit/Service/HostKeepAwake.h"
#include "QuorvelHostKit/Service/HostListenerStatus.h"
#include "QuorvelHostKit/Service/HostLocalNetwork.h"
#include "QuorvelHostKit/Service/HostPairingCode.h"
#include "QuorvelHostKit/Service/HostParts.h"
#include "QuorvelHostKit/Service/HostRequestRoute.h"
#include "QuorvelHostKit/Service/HostRuns.h"
#include "QuorvelHostKit/Service/HostStatusWriter.h"
#include "QuorvelHostKit/Service/RequestsInFlight.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace Quorvel {

class AppControls;
class StateMonitor;
class SystemExecutor;

// The host role's single owner object: the listener, the executor, the state monitor and the
// app-control bridge, and the parts that each do one job: the door (the connected devices), the
// runs, the local network, the deck in force with the states, the listener's status, the host's
// files, the activity log, the editing setting and the keep-awake lock. It routes each request
// to its handler (one switch over the kinds of message), connects the parts, and writes the host
// status file.
//
// Made by the application when hosting is turned on, started once, stopped and dropped when
// hosting is turned off. Lives on the main thread; every callback of the parts it owns reaches it
// on the next turn of the event loop and does nothing once the coordinator is gone. Observed
// fields notify only when their value changes. The views take its parts (parts()) and see the
// coordinator itself only as the HostFront.
class HostCoordinator : public HostFront {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    struct Options {
        DeckWatcher::Timings deckWatcher;
        LocalNetworkMonitor::Timings localNetwork;
        int recheckAttempts = HostRuns::defaultRecheckAttempts;
        // Seconds.
        double recheckDelay = HostRuns::defaultRecheckDelay;
        // Where the host advertises itself and looks for its own advertisement; outlives the
        // coordinator.
        ServiceDiscovery *discovery = &systemServiceDiscovery();
        // Where the name the user gave this computer comes from; outlives the coordinator.
        HostNameLookup *hostNames = &systemHostNameLookup();
        // Makes the ways to keep the computer awake; unset means this system's.
        std::function<std::vector<std::unique_ptr<IdleInhibitor>>()> idleInhibitors;
        // When the pairing code, host id, status and sample deck files are tried again after a
        // failed write.
        PendingWrite::Timings fileRetry;
        // The programs actions and checks run through; unset means this system's.
        std::optional<ExecutorTools> executorTools;
    };

    explicit HostCoordinator(QObject *parent = nullptr);
    explicit HostCoordinator(Options options, QObject *parent = nullptr);
    ~HostCoordinator() override;

    // Starts the keep-awake lock, the publication of the code, the local-network monitor and the
    // listener; when the listener starts, also the app-control consumer, the state monitor's
    // polling and the watchers of the deck and settings files. Called once, right after creation.
    void start();
    // Ends what start() began. Deletes no file; keeps the devices, states and activity.
    void stop() override;
    // A new pairing code: every device is forgotten and must pair again. Answers whether the code
    // was saved; one that was not is tried again until it is, and lasts only this run until then.
    bool rotatePairingCode() override;
    // Whether devices may change the deck. Every time it is put in force (each assignment, and a
    // change written from outside) every paired device hears its new rights and the status file
    // is written.
    HostEditingSetting &editingSetting() { return m_editingSetting; }
    // The wish to keep the computer awake and the lock that does it while the host runs.
    HostKeepAwake &keepAwake() { return m_keepAwake; }
    const HostKeepAwake &keepAwake() const { return m_keepAwake; }

    // The deck in force, the deck file's problem and the actions' last known states.
    HostDeckInForce &deckInForce() { return m_deckInForce; }
    // What the listener is doing.
    const HostListenerStatus &listenerStatus() const { return m_listenerStatus; }
    // What the host did and was asked, and the last run or change.
    HostActivityLog &activityLog() { return m_activityLog; }
    // The code devices pair with, and its file.
    const HostPairingCode &pairingCode() const { return m_pairingCode; }
    // Whether devices on the local network can see this host, and its monitor.
    const HostLocalNetwork &localNetwork() const { return *m_localNetwork; }
    // The deck file, its saves and its watcher.
    HostDeckFile &deckFile() { return m_deckFile; }
    // The parts, as the views take them.
    HostParts parts();
    bool running() const { return m_running; }
    const QString &hostID() const { return m_hostID.id(); }
    const QString &hostName() const { return m_hostName; }
    // The connected devices: the challenge, the hello, the table and the names.
    const HostDoor &door() const { return *m_door; }
    // The runs of controls' actions and of tried ones, and their limit.
    const HostRuns &runs() const { return *m_runs; }
    // The client's requests whose handling has not ended yet, re-checks included.
    int requestsInFlight(const QUuid &client) const { return m_requestsInFlight.count(client); }

    HostServer &server() { return *m_server; }

    // The listener's port, none without one.
    std::optional<quint16> port() const;
    // The host section of the diagnostic report, one text per line.
    QStringList diagnosticsText() const;

    // For the request handlers.

    // What this client is told about the host, its editing rights included.
    HostInfo hostInfo(const QUuid &client) const;
    // True when the file now tells the host's state.
    bool writeStatusFile();
    // The editing gate: whether the client may try actions, change the deck and see the
    // catalog. A refusal is sent to the client as an error; its connection stays open.
    bool checkEditingAllowed(const QUuid &client);

    // The dispatcher: hands one message of one client to the handler of its route, past
    // the authentication gate and the client's limit of requests in flight, as the server's
    // message callback does. The task ends when the handling has, a run's re-check included; nobody
    // needs to wait for it.
    QCoro::Task<> handle(Message message, QUuid client);

signals:
    void runningChanged();
    // An application on this computer began or stopped offering its controls, or offers other
    // ones: what a catalog lists of them changed.
    void appControlOffersChanged();

private:
    void installServerCallbacks();
    // Tells each device once it is paired its rights, the deck and the states.
    void greetPairedDevices();
    // Where each kind of message a device sends goes; none for the kinds the host only sends.
    // Every kind has its case, so a new kind that nobody routed fails the build.
    std::optional<HostRequestRoute> route(Message::Kind kind);

    QCoro::Task<> sendCatalog(QUuid client);
    // A device's deck: checked aside in turn with the edits of the deck file, then saved and put
    // in force, or refused with every problem found. Ends once the device is answered.
    QCoro::Task<> updateDeck(QString requestID, Deck deck, QUuid client);
    // Editing rights without a refusal sent.
    bool mayEdit(const QUuid &client) const;

    void setRunning(bool running);

    // Each write that failed waits in the host's files until it succeeds, so what is on disk
    // catches up with the code, id, deck and state this run uses. They load in the order they
    // stand here: the deck, the code, the id.
    HostStatusWriter m_statusWriter;
    // The status write that follows a deck put in force: in a turn of the loop of its own, at
    // most one a second, not in the turn that puts a large deck in force (the write syncs).
    CoalescedWrite m_statusAfterDeck{[this] { writeStatusFile(); }};
    HostDeckFile m_deckFile;
    // Before the deck in force, which logs the file's edits.
    HostActivityLog m_activityLog;
    HostDeckInForce m_deckInForce;
    HostListenerStatus m_listenerStatus;
    HostPairingCode m_pairingCode;
    HostEditingSetting m_editingSetting;
    HostKeepAwake m_keepAwake;
    bool m_running = false;
    // Counts the starts: a device's save begun before the host stopped is not applied after it
    // started again.
    quint64 m_starts = 0;
    HostIdFile m_hostID;
    QString m_hostName;
    RequestsInFlight m_requestsInFlight;
    std::unique_ptr<HostServer> m_server;
    std::unique_ptr<HostDoor> m_door;
    std::unique_ptr<HostLocalNetwork> m_localNetwork;
    std::unique_ptr<AppControls> m_appControls;
    std::unique_ptr<SystemExecutor> m_executor;
    std::unique_ptr<StateMonitor> m_monitor;
    std::unique_ptr<HostRuns> m_runs;
};

} // namespace Quorvel
