/*
 * Keeps the user's sharing switch and, while it is on, a provider that offers the deck's actions
 * to consumers. The constructor ties the session's deck, status, host info and live states to
 * scheduleRepublish, which folds the changes that come before its queued call into one republish.
 * republish replaces the provider's whole list only when the shape differs, else pushes live texts
 * and on-states. Consumer presses come back through handlePress to run the action on the connected
 * host.
 */
#include "QuorvelClientUI/ActionSharing.h"

#include "Platform/Files/SettingsSwitch.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/HostStates.h"
#include "QuorvelClientUI/SharedControls.h"

#include <QCoreApplication>
#include <QTimer>

namespace Quorvel {

namespace {

// Empty when the application set no version, so the provider is then given none rather than an
// empty string.
std::optional<QString> applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

} // namespace

bool ActionSharing::storedChoice()
{
    return SettingsSwitch::read(*openClientSettings(), shareActionsSwitch);
}

ActionSharing::ActionSharing(ClientModel &model, Knobwire::Discovery discovery, QString app,
                             QObject *parent)
    : QObject(parent), m_model(model), m_discovery(std::move(discovery)), m_app(std::move(app)),
      m_isEnabled(storedChoice())
{
    // Connected even while sharing is off: scheduleRepublish ignores changes until a provider
    // exists, so turning sharing on later needs no new connections.
    for (auto signal : {&HostSession::deckChanged, &HostSession::statusChanged})
        connect(&m_model.session(), signal, this, &ActionSharing::scheduleRepublish);
    connect(&m_model.session().facts(), &HostFacts::hostInfoChanged, this,
            &ActionSharing::scheduleRepublish);
    connect(&m_model.session().hostStates(), &HostStates::statesChanged, this,
            &ActionSharing::scheduleRepublish);
    if (m_isEnabled)
        startOffering();
}

ActionSharing::~ActionSharing() = default;

void ActionSharing::setEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    openClientSettings()->setValue(shareActionsKey, enabled);
    emit isEnabledChanged();
    if (enabled)
        startOffering();
    else
        stopOffering();
}

QString ActionSharing::statusText() const
{
    return sharingStatusText(m_isEnabled, m_users);
}

void ActionSharing::setUsers(const QStringList &users)
{
    if (m_users == users)
        return;
    m_users = users;
    emit usersChanged();
}

QList<Knobwire::Control> ActionSharing::currentControls() const
{
    const std::optional<HostInfo> &info = m_model.session().facts().hostInfo();
    const std::optional<QString> hostName =
        info ? std::optional<QString>(info->hostName) : m_model.rememberedHostName();
    // As the provider keeps them (the first 512, texts clipped): compared with the provider's own,
    // a larger deck or a longer title was never the same, and every state a host sent offered
    // the whole list anew.
    return offeredControls(m_model.visibleDeck(), m_model.session().hostStates().all(),
                           m_model.session().isConnected(), hostName);
}

void ActionSharing::startOffering()
{
    // A second start keeps the running provider, so its consumers and callbacks are not replaced.
    if (m_provider)
        return;
    m_provider = std::make_unique<Knobwire::KnobwireProvider>(
        m_app, providerName, applicationVersion(), currentControls(), m_discovery);
    m_provider->onPress = [this](const Knobwire::KnobwireProvider::Press &press) {
        handlePress(press);
    };
    m_provider->onConsumersChange = [this](const QList<Knobwire::Hello> &consumers) {
        // Consumers are reported by the names they introduced themselves with, in the provider's
        // order; an unchanged list emits nothing.
        QStringList names;
        for (const Knobwire::Hello &hello : consumers)
            names.append(hello.name);
        setUsers(names);
    };
    m_provider->start();
    qCDebug(lcActionSharing) << "offering" << m_provider->controls().size() << "actions";
}

void ActionSharing::stopOffering()
{
    if (m_provider) {
        m_provider->stop();
        m_provider.reset();
    }
    // Users are cleared even when no provider ran, so the status line lists no consumers once
    // sharing is off.
    setUsers({});
}

void ActionSharing::scheduleRepublish()
{
    if (m_tracking || !m_provider)
        return;
    // Changes that arrive before the queued call runs, such as a deck change and a status change
    // in the same turn, set no second timer: one republish covers both.
    m_tracking = true;
    QTimer::singleShot(0, this, [this] {
        m_tracking = false;
        republish();
    });
}

void ActionSharing::republish()
{
    if (!m_provider)
        return;
    const QList<Knobwire::Control> fresh = currentControls();
    // When sameShape tells the two lists apart, the whole list is replaced and no single updates
    // follow.
    if (!sameShape(fresh, m_provider->controls())) {
        m_provider->setControls(fresh);
        return;
    }
    // Same controls: only their live values go out, and the provider sends what changed.
    for (const Knobwire::Control &control : fresh) {
        // A control whose text is now missing is cleared explicitly, as the update below is handed
        // no text for it.
        if (!control.text)
            m_provider->clearText(control.id);
        m_provider->update(control.id, std::nullopt, control.text, control.on);
    }
}

void ActionSharing::handlePress(const Knobwire::KnobwireProvider::Press &press)
{
    // Only the press going down acts, so a press and its release run the action once.
    if (!press.down)
        return;
    // Only a live deck of a connected host: a remembered deck may no longer match the host.
    const std::optional<Deck> &deck = m_model.session().deck();
    if (!m_model.session().isConnected() || !deck)
        return;
    const std::optional<Control> action = deck->control(press.id);
    if (!action)
        return;
    switch (action->type) {
    case ControlType::button:
        m_model.session().requests().runControl(action->id, std::nullopt);
        return;
    case ControlType::toggle: {
        const std::optional<ControlState> state = m_model.session().hostStates().state(action->id);
        // A toggle with no known state, or with isOn unset, counts as off, so the press turns it
        // on.
        const bool isOn = state && state->isOn.value_or(false);
        m_model.session().requests().runControl(action->id, !isOn);
        return;
    }
    // Pressing a metric sends nothing.
    case ControlType::metric:
        return;
    }
}

} // namespace Quorvel
