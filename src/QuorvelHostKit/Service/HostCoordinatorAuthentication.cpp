// The table that routes each request to its handler behind the authentication gate and the
// client's limit of requests in flight, and the answers for the states and the catalog.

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

void HostCoordinator::installRequestHandlers()
{
    // What a device is told first once paired: its rights, the deck and the states.
    connect(m_door.get(), &HostDoor::paired, this, [this](const QUuid &client) {
        writeStatusFile();
        m_editingSetting.reload();
        m_server->send(Message(hostInfo(client)), client);
        m_server->send(Message(m_deckInForce.deck()), client);
        sendStates(*m_server, *m_monitor, client);
    });
    using Door = HostRequestTable::Door;
    // Hello is how a client gets authenticated, so it passes the door; a second hello from an
    // authenticated one is checked (and refused) like any other.
    m_requests.add(Message::Kind::hello, Door::open,
                   HostRequestTable::immediate([this](const Message &message, const QUuid &client) {
                       m_door->handleHello(client, *message.as<Message::Hello>());
                   }));
    m_requests.add(Message::Kind::triggerAction, Door::paired,
                   [this](const Message &message, const QUuid &client) {
                       const auto &trigger = *message.as<Message::TriggerAction>();
                       return m_runs->trigger(trigger.requestID, trigger.controlID,
                                              trigger.desiredState, client);
                   });
    m_requests.add(Message::Kind::updateDeck, Door::paired,
                   HostRequestTable::immediate([this](const Message &message, const QUuid &client) {
                       const auto &update = *message.as<Message::UpdateDeck>();
                       updateDeck(update.requestID, update.deck, client);
                   }));
    m_requests.add(Message::Kind::test, Door::paired,
                   [this](const Message &message, const QUuid &client) {
                       const auto &test = *message.as<Message::Test>();
                       // Tried actions run on this computer: only a deck editor may.
                       m_editingSetting.reload();
                       return m_runs->test(test.requestID, test.action, test.statusCheck, client,
                                           mayEdit(client));
                   });
    m_requests.add(Message::Kind::requestState, Door::paired,
                   HostRequestTable::immediate([this](const Message &, const QUuid &client) {
                       sendStates(*m_server, *m_monitor, client);
                   }));
    m_requests.add(Message::Kind::requestCatalog, Door::paired,
                   [this](const Message &, const QUuid &client) { return sendCatalog(client); });
}

QCoro::Task<> HostCoordinator::handle(Message message, QUuid client)
{
    const HostRequestTable::Entry *entry = m_requests.find(message.kind());
    if (entry && entry->door == HostRequestTable::Door::open) {
        co_await entry->handler(message, client);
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
    // Every type without a handler is one the host sends, never receives: dropped without a word.
    if (entry) {
        co_await entry->handler(message, client);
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
