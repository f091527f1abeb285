// The host's message routing: the route of every kind of message, the dispatcher that takes each
// request past the authentication gate and the client's limit of requests in flight to its
// handler, what a device is told once paired, and the answers for the states and the catalog.

#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "QuorvelHostKit/Execution/HostCatalogBuilder.h"
#include "QuorvelHostKit/Execution/StateMonitor.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include <QPointer>

namespace Quorvel {

namespace {

void sendStates(HostServer &server, const StateMonitor &monitor, const QUuid &client)
{
    const QList<ControlState> states = monitor.allStates();
    server.send(Message(Message::StateUpdate{{states.cbegin(), states.cend()}}), client);
}

} // namespace

void HostCoordinator::greetPairedDevices()
{
    // What a device is told first once paired: its rights, the deck and the states.
    connect(m_door.get(), &HostDoor::paired, this, [this](const QUuid &client) {
        writeStatusFile();
        m_editingSetting.reload();
        m_server->send(Message(hostInfo(client)), client);
        if (const QString &deck = m_deckInForce.deckMessage(); !deck.isEmpty())
            m_server->sendEncoded(deck, client);
        sendStates(*m_server, *m_monitor, client);
    });
}

std::optional<HostRequestRoute> HostCoordinator::route(Message::Kind kind)
{
    using Door = HostRequestRoute::Door;
    using Kind = Message::Kind;
    // Every kind has its case and there is no default: a kind added to Message and routed
    // nowhere fails the build here.
    switch (kind) {
    case Kind::hello:
        // Hello is how a client gets authenticated, so it passes the door; a second hello from
        // an authenticated one is checked (and refused) like any other.
        return HostRequestRoute{
            Door::open,
            HostRequestRoute::immediate([this](const Message &message, const QUuid &client) {
                m_door->handleHello(client, *message.as<Message::Hello>());
            })};
    case Kind::triggerAction:
        return HostRequestRoute{Door::paired, [this](const Message &message, const QUuid &client) {
                                    const auto &trigger = *message.as<Message::TriggerAction>();
                                    return m_runs->trigger(trigger.requestID, trigger.controlID,
                                                           trigger.desiredState, client);
                                }};
    case Kind::updateDeck:
        return HostRequestRoute{Door::paired, [this](const Message &message, const QUuid &client) {
                                    const auto &update = *message.as<Message::UpdateDeck>();
                                    return updateDeck(update.requestID, update.deck, client);
                                }};
    case Kind::test:
        return HostRequestRoute{Door::paired, [this](const Message &message, const QUuid &client) {
                                    const auto &test = *message.as<Message::Test>();
                                    // Tried actions run on this computer: only a deck editor may.
                                    m_editingSetting.reload();
                                    return m_runs->test(test.requestID, test.action,
                                                        test.statusCheck, client, mayEdit(client));
                                }};
    case Kind::requestState:
        return HostRequestRoute{
            Door::paired, HostRequestRoute::immediate([this](const Message &, const QUuid &client) {
                sendStates(*m_server, *m_monitor, client);
            })};
    case Kind::requestCatalog:
        return HostRequestRoute{Door::paired, [this](const Message &, const QUuid &client) {
                                    return sendCatalog(client);
                                }};
    // The kinds the host sends and never serves: past the door, dropped without a word.
    case Kind::deckUpdateResult:
    case Kind::catalog:
    case Kind::testResult:
    case Kind::hostInfo:
    case Kind::challenge:
    case Kind::deck:
    case Kind::stateUpdate:
    case Kind::actionResult:
    case Kind::error:
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<> HostCoordinator::handle(Message message, QUuid client)
{
    const std::optional<HostRequestRoute> found = route(message.kind());
    if (found && found->door == HostRequestRoute::Door::open) {
        co_await found->handler(message, client);
        co_return;
    }
    if (!m_door->clients().isAuthenticated(client)) {
        qCInfo(lcHostCoordinator, "Dropping message from unauthenticated client");
        m_server->sendAndClose(Message(Message::Error{Message::ErrorCode::unauthorized,
                                                      QStringLiteral("pair this device first")}),
                               client);
        co_return;
    }
    const std::optional<RequestsInFlight::Ticket> ticket = m_requestsInFlight.enter(client);
    if (!ticket) {
        m_server->send(Message(Message::Error{QString::fromLatin1(RequestsInFlight::refusalCode),
                                              QStringLiteral("wait for the answers to earlier "
                                                             "requests")}),
                       client);
        co_return;
    }
    // A kind without a route is one the host sends, never receives: dropped without a word.
    if (found) {
        co_await found->handler(message, client);
    }
}

QCoro::Task<> HostCoordinator::sendCatalog(QUuid client)
{
    if (!checkEditingAllowed(client)) {
        co_return;
    }
    const QPointer<HostCoordinator> self(this);
    const HostCatalog catalog =
        co_await HostCatalogBuilder::build(m_executor.get(), m_appControls.get());
    if (self) {
        m_server->send(Message(catalog), client);
    }
}

} // namespace Quorvel
