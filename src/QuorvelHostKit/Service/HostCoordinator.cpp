#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "QuorvelCore/Model/Message.h"
#include "QuorvelCore/ObservedField.h"
#include "QuorvelHostKit/Execution/AppControls.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/Execution/SystemExecutor.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostDiagnostics.h"
#include "QuorvelHostKit/Service/HostDisplayName.h"
#include "QuorvelHostKit/Service/HostSettings.h"
#include "QuorvelHostKit/Service/HostStatusFile.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

// The system picks the listener's port; it is advertised, so devices need not know it.
constexpr quint16 anyPort = 0;

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

// The status as the diagnostics name it: the case's own name, not its raw value.
QString caseName(LocalNetworkMonitor::Status status)
{
    switch (status) {
    case LocalNetworkMonitor::Status::checking:
        return QStringLiteral("checking");
    case LocalNetworkMonitor::Status::discoverable:
        return QStringLiteral("discoverable");
    case LocalNetworkMonitor::Status::blocked:
        return QStringLiteral("blocked");
    case LocalNetworkMonitor::Status::notVisible:
        return QStringLiteral("notVisible");
    }
    return {};
}

// Runs work on the next turn of the event loop, only while the context still exists.
template<typename Work> void later(QObject *context, Work work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

HostCoordinator::HostCoordinator(QObject *parent) : HostCoordinator(Options{}, parent) {}

HostCoordinator::HostCoordinator(Options options, QObject *parent)
    : HostFront(parent), m_statusWriter(options.fileRetry),
      m_deckFile(options.fileRetry, options.deckWatcher), m_deckInForce(m_deckFile, m_activityLog),
      m_pairingCode(options.fileRetry), m_editingSetting(options.deckWatcher),
      m_keepAwake(options.idleInhibitors ? options.idleInhibitors()
                                         : IdleInhibitor::forThisSystem(),
                  [this] { return m_running; }),
      m_hostID(options.fileRetry), m_hostName(hostDisplayName())
{
    m_server = std::make_unique<HostServer>(
        m_hostName, m_hostID.id(), anyPort,
        std::unique_ptr<ServicePublisher>(options.discovery->makePublisher(nullptr)));
    m_door = std::make_unique<HostDoor>(*m_server, m_pairingCode, m_activityLog);
    m_localNetwork = std::make_unique<HostLocalNetwork>(HostLocalNetwork::Parts{
        .discovery = *options.discovery,
        .hostID = m_hostID.id(),
        .timings = options.localNetwork,
        .server = *m_server,
        .pairingCode = m_pairingCode,
        .door = *m_door,
    });
    connect(m_localNetwork.get(), &HostLocalNetwork::reported, this,
            &HostCoordinator::writeStatusFile);
    m_appControls = std::make_unique<AppControls>();
    m_executor = std::make_unique<SystemExecutor>(m_appControls.get());
    if (options.executorTools) {
        m_executor->setTools(*options.executorTools);
    }
    m_monitor = std::make_unique<StateMonitor>(m_executor.get(), m_deckInForce.sharedDeck(),
                                               m_deckInForce.index(), StatusCheck::defaultInterval);
    // A deck put in force reaches the monitor, every paired device with the states, and the
    // status file.
    connect(&m_deckInForce, &HostDeckInForce::applied, this, [this] {
        m_monitor->update(m_deckInForce.sharedDeck(), m_deckInForce.index());
        // Encoded once per deck, and only when a device is there to hear it.
        if (m_server->hasPairedClients()) {
            if (const QString &message = m_deckInForce.deckMessage(); !message.isEmpty())
                m_server->broadcastEncoded(message);
            const QList<ControlState> states = m_monitor->allStates();
            m_server->broadcast(Message(Message::StateUpdate{{states.cbegin(), states.cend()}}));
        }
        m_statusAfterDeck.changed();
    });
    connect(&m_deckInForce, &HostDeckInForce::fileRefused, this, &HostCoordinator::writeStatusFile);
    m_runs = std::make_unique<HostRuns>(HostRuns::Parts{
        .server = *m_server,
        .executor = *m_executor,
        .monitor = *m_monitor,
        .deck = m_deckInForce,
        .door = *m_door,
        .activityLog = m_activityLog,
        .hostName = m_hostName,
        .recheckAttempts = options.recheckAttempts,
        .recheckDelay = options.recheckDelay,
    });
    installServerCallbacks();
    // The host starts under the name it knows now and takes the one the user gave this computer
    // when it comes.
    options.hostNames->prettyName(this, [this](const QString &prettyName) {
        const QString name = hostDisplayName(prettyName);
        if (name == m_hostName)
            return;
        m_hostName = name;
        m_server->setServiceName(name);
        if (m_running)
            writeStatusFile();
    });
    greetPairedDevices();
    connect(&m_editingSetting, &HostEditingSetting::applied, this, [this] {
        for (const QUuid &client : m_door->authenticatedClients()) {
            m_server->send(Message(hostInfo(client)), client);
        }
        writeStatusFile();
    });
    connect(&m_keepAwake, &HostKeepAwake::heldChanged, this, [this] {
        if (m_running) {
            writeStatusFile();
        }
    });
}

HostCoordinator::~HostCoordinator()
{
    // A device's deck still being checked aside holds its request's handling (a coroutine and
    // its place among the link's requests): it ends now, while the coordinator is whole, rather
    // than never.
    m_deckInForce.abandonWorkAside();
    // The parts that report to the coordinator go first, so that none reports into a coordinator
    // that is being taken apart.
    m_deckFile.stopWatching();
    m_editingSetting.stopWatching();
    m_localNetwork.reset();
    m_monitor.reset();
    m_server.reset();
}

void HostCoordinator::installServerCallbacks()
{
    const QPointer<HostCoordinator> self(this);
    m_server->onStateChanged = [self](const ListenerState &state) {
        if (self) {
            later(self, [self, state] {
                // A report still on its way when the host stopped tells of a listener that is
                // gone; the "stopped" that stop() recorded stands.
                if (!self->m_running)
                    return;
                self->m_listenerStatus.take(state, self->m_server->listeningPort());
                self->writeStatusFile();
            });
        }
    };
    m_server->onClientConnected = [self](const HostServer::Client &client) {
        if (self) {
            later(self, [self, id = client.id] { self->m_door->challenge(id); });
        }
    };
    m_server->onClientDisconnected = [self](const QUuid &client) {
        if (self) {
            later(self, [self, client] {
                self->m_door->forget(client);
                self->writeStatusFile();
            });
        }
    };
    m_server->onMessage = [self](const QUuid &client, const Message &message) {
        if (self) {
            later(self, [self, client, message] {
                // A request still on its way when hosting was turned off is not served: its
                // connection is gone, and nothing may run or change on a host that is off.
                if (self->m_running) {
                    self->handle(message, client);
                }
            });
        }
    };
}

void HostCoordinator::start()
{
    ++m_starts;
    setRunning(true);
    m_keepAwake.hostStarted();

    m_localNetwork->start();

    if (const std::optional<QString> error = m_server->start(m_pairingCode.token())) {
        m_listenerStatus.set(QStringLiteral("failed: ") + *error);
        qCCritical(lcHostCoordinator, "Could not start listener: %s", qUtf8Printable(*error));
        return;
    }

    const QPointer<HostCoordinator> self(this);
    StateMonitor *monitor = m_monitor.get();
    m_appControls->onChange = [self, monitor](const QString &app) {
        if (self) {
            later(self, [monitor, app] { monitor->recheck(app); });
        }
    };
    connect(m_appControls.get(), &AppControls::offersChanged, this,
            &HostCoordinator::appControlOffersChanged, Qt::UniqueConnection);
    m_appControls->start();
    m_monitor->startPolling([self](const QList<ControlState> &states) {
        if (self) {
            self->m_server->broadcast(
                Message(Message::StateUpdate{{states.cbegin(), states.cend()}}));
            self->m_deckInForce.takeStates(states);
        }
    });
    m_deckFile.startWatching(
        // Taken in the turn the watcher reads it: a device's save compares the file with the
        // bytes the watcher knows, which must be those of the newest edit taken.
        [self](const QByteArray &bytes) {
            if (self && self->m_running)
                self->m_deckInForce.takeFileEdit(bytes);
        },
        [self](const FileRead &refused) {
            if (self) {
                later(self, [self, refused] {
                    if (self->m_running) {
                        self->m_deckInForce.refuseFile(
                            DeckStore::LoadError::fromRead(refused).errorDescription());
                    } else {
                        // Told at the next start.
                        self->m_deckFile.forgetReported();
                    }
                });
            }
        });
    m_editingSetting.startWatching();
}

void HostCoordinator::stop()
{
    setRunning(false);
    m_keepAwake.hostStopped();
    m_localNetwork->stop();
    m_deckFile.stopWatching();
    // An edit dropped here is taken at the next start, with any made while the host is off.
    if (m_deckInForce.dropFileEdits())
        m_deckFile.forgetReported();
    m_editingSetting.stopWatching();
    m_server->stop();
    // The server dropped every connection without telling the door one by one.
    m_door->forgetAll();
    m_appControls->consumer().stop();
    m_monitor->stop();
    // The server reports no state once stopped; the listener's end is shown and recorded here,
    // with whatever a deck put in force changed.
    m_listenerStatus.set(QStringLiteral("stopped"));
    m_statusAfterDeck.cancel();
    if (!writeStatusFile()) {
        // Its last copy says that the host listens: a script, or the report of the next start,
        // would believe in a host that is gone, also once this program has ended and the
        // "stopped" that waits for room with it. A removal needs no room.
        m_statusWriter.removeStale();
    }
}

bool HostCoordinator::rotatePairingCode()
{
    const bool saved = m_pairingCode.renew();
    m_activityLog.add(HostActivity::make(
        HostActivity::thisComputer, QStringLiteral("Made a new pairing code; devices pair again"),
        HostActivity::Outcome::info));
    m_door->forgetAll();
    m_server->restart(m_pairingCode.token());
    return saved;
}

HostParts HostCoordinator::parts()
{
    return HostParts{this,         &m_deckInForce, &m_editingSetting, &m_listenerStatus,
                     m_door.get(), &m_activityLog, &m_pairingCode,    m_localNetwork.get()};
}

std::optional<quint16> HostCoordinator::port() const
{
    return m_server->listeningPort();
}

QStringList HostCoordinator::diagnosticsText() const
{
    HostDiagnostics diagnostics;
    diagnostics.hostName = m_hostName;
    diagnostics.listenerStatus = m_listenerStatus.text();
    diagnostics.localNetwork = caseName(m_localNetwork->status());
    diagnostics.connectedClientNames = m_door->connectedClientNames();
    diagnostics.pairingSetByEnvironment = HostTokenStore::isSetByEnvironment();
    diagnostics.allowDeckEditing = m_editingSetting.allowed();
    diagnostics.keepsAwake = m_keepAwake.wanted();
    diagnostics.keepAwakeDetail = m_keepAwake.detail();
    diagnostics.deck = m_deckInForce.deck();
    diagnostics.deckProblem = m_deckInForce.problem();
    diagnostics.activity = m_activityLog.entries();
    return diagnostics.lines();
}

HostInfo HostCoordinator::hostInfo(const QUuid &client) const
{
    return HostInfo{m_hostName, applicationVersion(),
                    m_editingSetting.allowed() || m_door->clients().isLocalEditor(client)};
}

bool HostCoordinator::writeStatusFile()
{
    HostStatusFile status;
    status.version = applicationVersion();
    status.hostName = m_hostName;
    status.port = m_server->listeningPort();
    status.listener = m_listenerStatus.text();
    status.localNetwork = rawValue(m_localNetwork->status());
    status.clients = int(m_door->authenticatedClients().size());
    status.deckEditingAllowed = HostSettings::stored(HostEditingSetting::setting);
    status.deckProblem = m_deckInForce.problem();
    status.keepAwake = m_keepAwake.wanted();
    status.awakeLockHeld = m_keepAwake.held();
    if (const QString problem = m_keepAwake.problem(); !problem.isEmpty()) {
        status.awakeLockProblem = problem;
    }
    status.updatedAt = QDateTime::currentDateTimeUtc();
    return m_statusWriter.write(status);
}

void HostCoordinator::setRunning(bool running)
{
    assignObserved(this, m_running, running, &HostCoordinator::runningChanged);
}

} // namespace Quorvel
