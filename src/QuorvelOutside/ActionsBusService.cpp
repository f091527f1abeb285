#include "QuorvelOutside/ActionsBusService.h"

#include "QuorvelOutside/ActionRunner.h"
#include "QuorvelOutside/BusText.h"

#include <QDBusError>
#include <QDBusMetaType>

#include <algorithm>

namespace Quorvel {

namespace {

QDBusMessage errorReply(const QDBusMessage &call, const ActionIntentError &error)
{
    return call.createErrorReply(error.dbusName(), BusText::outgoing(error.text));
}

// Every text of the entities as the bus carries it.
QList<ActionEntity> forBus(QList<ActionEntity> entities)
{
    for (ActionEntity &entity : entities) {
        entity.id = BusText::outgoing(entity.id);
        entity.title = BusText::outgoing(entity.title);
        entity.kind = BusText::outgoing(entity.kind);
        entity.icon = BusText::outgoing(entity.icon);
    }
    return entities;
}

constexpr auto listedID = ActionRunner::IdForm::asListedOnTheBus;

// Held by the handler of one waiting call; the call stops counting when the last copy goes.
struct WaitingToken {
    explicit WaitingToken(std::shared_ptr<int> count) : count(std::move(count)) { ++*this->count; }
    ~WaitingToken() { --*count; }
    WaitingToken(const WaitingToken &) = delete;
    WaitingToken &operator=(const WaitingToken &) = delete;

    std::shared_ptr<int> count;
};

} // namespace

ActionsBusService::ActionsBusService(ActionRunner *runner, QObject *parent) : QObject(parent)
{
    qDBusRegisterMetaType<ActionEntity>();
    qDBusRegisterMetaType<QList<ActionEntity>>();
    if (runner)
        serve(runner);
}

bool ActionsBusService::registerOn(QDBusConnection connection)
{
    m_registered = connection.registerObject(
        objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    return m_registered;
}

bool ActionsBusService::registerOn(SessionPresence &presence)
{
    m_registered = presence.exportObject(objectPath, this);
    return m_registered;
}

void ActionsBusService::serve(ActionRunner *runner)
{
    m_runner = runner;
    // The first deck of a session is no change; every later one is.
    ClientModel *model = runner->model();
    connect(&model->session(), &HostSession::deckChanged, this, [this, model] {
        if (model->session().deck())
            emit ActionsChanged();
    });
}

bool ActionsBusService::refusedBeforeServing()
{
    if (m_runner)
        return false;
    sendErrorReply(QDBusError::Failed, QStringLiteral("Quorvel is still starting: try again."));
    return true;
}

std::shared_ptr<const void> ActionsBusService::admitCall()
{
    if (refusedBeforeServing())
        return nullptr;
    if (*m_waiting >= maxWaitingCalls) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("Too many calls are waiting for the host (%1): try again "
                                      "once some have been answered.")
                           .arg(maxWaitingCalls));
        return nullptr;
    }
    return std::make_shared<const WaitingToken>(m_waiting);
}

QDBusMessage ActionsBusService::delayReply()
{
    setDelayedReply(true);
    return message();
}

QString ActionsBusService::runLater(const QString &id, std::optional<bool> desiredState)
{
    const std::shared_ptr<const void> waiting = admitCall();
    if (!waiting)
        return QString();
    const QDBusMessage call = delayReply();
    QDBusConnection bus = connection();
    // The handler holds the token: the call counts as waiting until the handler is done.
    m_runner->runAction(
        id, desiredState, this,
        [call, bus, waiting](const ActionRunner::Ran &ran) mutable {
            bus.send(ran.error ? errorReply(call, *ran.error)
                               : call.createReply(BusText::outgoing(ran.text)));
        },
        listedID);
    return QString();
}

QString ActionsBusService::Run(const QString &id)
{
    return runLater(id, std::nullopt);
}

QString ActionsBusService::TurnOn(const QString &id)
{
    return runLater(id, true);
}

QString ActionsBusService::TurnOff(const QString &id)
{
    return runLater(id, false);
}

void ActionsBusService::answerFound(
    const QString &id,
    std::function<QDBusMessage(const QDBusMessage &call, const ActionRunner::Found &found)> reply)
{
    const std::shared_ptr<const void> waiting = admitCall();
    if (!waiting)
        return;
    const QDBusMessage call = delayReply();
    QDBusConnection bus = connection();
    m_runner->findAction(
        id, this,
        [call, bus, waiting, reply](const ActionRunner::Found &found) mutable {
            bus.send(found.error ? errorReply(call, *found.error) : reply(call, found));
        },
        listedID);
}

bool ActionsBusService::IsOn(const QString &id)
{
    answerFound(id, [](const QDBusMessage &call, const ActionRunner::Found &found) {
        return call.createReply(found.state && found.state->isOn.value_or(false));
    });
    return false;
}

QString ActionsBusService::GetValue(const QString &id, QString &dialog)
{
    answerFound(id, [](const QDBusMessage &call, const ActionRunner::Found &found) {
        const QString value = ActionRunner::valueText(found.state);
        const QString said = ActionEntity::from(*found.control).title + QStringLiteral(": ") +
                             (value.isEmpty() ? QStringLiteral("no value yet") : value);
        return call.createReply({BusText::outgoing(value), BusText::outgoing(said)});
    });
    dialog.clear();
    return QString();
}

QList<ActionEntity> ActionsBusService::ListActions()
{
    if (refusedBeforeServing())
        return {};
    return forBus(ActionEntity::list(m_runner->model()->visibleDeck()));
}

QList<ActionEntity> ActionsBusService::ActionsByIds(const QStringList &ids)
{
    if (refusedBeforeServing())
        return {};
    QList<ActionEntity> named;
    for (const ActionEntity &entity : ActionEntity::list(m_runner->model()->visibleDeck())) {
        if (std::any_of(ids.cbegin(), ids.cend(),
                        [&entity](const QString &id) { return BusText::names(entity.id, id); }))
            named.append(entity);
    }
    return forBus(named);
}

QList<ActionEntity> ActionsBusService::SearchActions(const QString &text)
{
    if (refusedBeforeServing())
        return {};
    QList<ActionEntity> found;
    for (const ActionEntity &entity :
         forBus(ActionEntity::list(m_runner->model()->visibleDeck()))) {
        if (entity.title.contains(text, Qt::CaseInsensitive))
            found.append(entity);
    }
    return found;
}

} // namespace Quorvel
