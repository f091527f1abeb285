// The consumer's list of provider entries and what its user asks of the providers.

#include "Knobwire/KnobwireConsumer.h"

#include "Knobwire/Clip.h"
#include "Knobwire/KnobwireConsumerLink.h"
#include "Knobwire/KnobwireLogging.h"
#include "Knobwire/Limits.h"

#include <QThread>

#include <algorithm>

namespace Knobwire {

std::optional<KnobwireConsumer::Provider> KnobwireConsumer::provider(const QString &app) const
{
    // Returns a copy of the entry, or none when the app is not listed.
    const qsizetype index = indexOf(app);
    if (index < 0) {
        return std::nullopt;
    }
    return m_providers.at(index);
}

qsizetype KnobwireConsumer::indexOf(const QString &app) const
{
    // Every lookup checks the thread; the list is meant to be touched only from this object's
    // thread.
    checkThread();
    const auto found = std::find_if(m_providers.cbegin(), m_providers.cend(),
                                    [&app](const Provider &entry) { return entry.app == app; });
    // A linear search that returns the position in list order, or -1 when the app is absent.
    return found == m_providers.cend() ? -1 : found - m_providers.cbegin();
}

void KnobwireConsumer::checkThread() const
{
    if (QThread::currentThread() != thread()) {
        // A call from another thread is only logged; the lookup goes on anyway.
        qCCritical(lcKnobwireConsumer, "The provider list was used outside its own thread");
    }
}

void KnobwireConsumer::replaceEntry(qsizetype index, const Provider &entry)
{
    // Every change to an entry goes through here, so providersChanged and onChange both fire, in
    // that order, with the new entry.
    m_providers[index] = entry;
    emit providersChanged();
    if (onChange) {
        onChange(entry);
    }
}

void KnobwireConsumer::restore(const QList<Provider> &providers)
{
    bool added = false;
    for (const Provider &stored : providers) {
        // Clipped before the duplicate check: two stored identifiers that differ only in
        // dropped characters are one application.
        const QString app = clip(stored.app, Limits::maxName);
        // Empty identifiers, apps that are already listed, and anything beyond maxPeers are
        // skipped without a signal.
        if (app.isEmpty() || indexOf(app) >= 0 || m_providers.size() >= Limits::maxPeers) {
            continue;
        }
        const QString name = clip(stored.name, Limits::maxName);
        Provider entry{.app = app,
                       .name = name.isEmpty() ? app : name,
                       .version = stored.version
                                      ? std::optional(clip(*stored.version, Limits::maxName))
                                      : std::nullopt,
                       .controls = knownControls(stored.controls),
                       .isConnected = false};
        // Appended in its remembered() form after the entries already listed.
        m_providers.append(entry.remembered());
        added = true;
    }
    // One providersChanged for the whole batch, and none when nothing was added.
    if (added) {
        emit providersChanged();
    }
}

void KnobwireConsumer::forget(const QString &app)
{
    // An app with a current link, even one still handshaking, is kept. m_candidates is not
    // consulted.
    if (m_links.contains(app)) {
        return;
    }
    // Meter wishes are cleared even when the app has no entry.
    m_wantedMeters.remove(app);
    if (m_providers.removeIf([&app](const Provider &entry) { return entry.app == app; }) > 0) {
        emit providersChanged();
    }
}

void KnobwireConsumer::makeRoom()
{
    // The list runs from the entry connected longest ago to the one connected last.
    const auto remembered =
        std::find_if(m_providers.cbegin(), m_providers.cend(), [this](const Provider &entry) {
            // The first match is the one connected longest ago. Entries that are connected, or
            // that still have a link, are never evicted.
            return !entry.isConnected && !m_links.contains(entry.app);
        });
    if (remembered == m_providers.cend()) {
        return;
    }
    const QString app = remembered->app;
    // The evicted app's meter wishes go with it, so a later provider with that identifier starts
    // without them.
    m_wantedMeters.remove(app);
    m_providers.erase(remembered);
    emit providersChanged();
}

void KnobwireConsumer::markConnected(const QString &app, const Link *link,
                                     const QList<Control> &controls)
{
    qsizetype index = indexOf(app);
    if (index < 0) {
        return;
    }
    // Connected now: the last entry to give its place to a newcomer.
    if (!m_providers.at(index).isConnected && index != m_providers.size() - 1) {
        m_providers.move(index, m_providers.size() - 1);
        index = m_providers.size() - 1;
    }
    const Provider entry{.app = m_providers.at(index).app,
                         .name = link->name,
                         .version = link->version,
                         .controls = controls,
                         .isConnected = true};
    // A re-sent identical controls list changes nothing and emits nothing.
    if (entry != m_providers.at(index)) {
        replaceEntry(index, entry);
    }
}

void KnobwireConsumer::applyUpdate(const QString &app, const Update &update)
{
    const qsizetype index = indexOf(app);
    if (index < 0) {
        return;
    }
    // The update is applied to a copy. An unknown control id leaves the entry and the signals
    // untouched.
    Provider entry = m_providers.at(index);
    const auto control =
        std::find_if(entry.controls.begin(), entry.controls.end(),
                     [&update](const Control &each) { return each.id == update.id; });
    if (control == entry.controls.end()) {
        return;
    }
    control->apply(update);
    if (entry != m_providers.at(index)) {
        replaceEntry(index, entry);
    }
}

void KnobwireConsumer::markDisconnected(const QString &app)
{
    const qsizetype index = indexOf(app);
    if (index < 0) {
        return;
    }
    const Provider remembered = m_providers.at(index).remembered();
    // A repeated disconnect finds the entry already in remembered form and emits nothing.
    if (remembered != m_providers.at(index)) {
        replaceEntry(index, remembered);
    }
}

KnobwireConsumer::Link *KnobwireConsumer::readyLink(const QString &app) const
{
    Link *link = m_links.value(app);
    // Requests go only through the current link, once it is ready and open; candidates never carry
    // them.
    return link && link->ready && !link->connection->closed() ? link : nullptr;
}

bool KnobwireConsumer::turn(const QString &app, const QString &id, double value)
{
    Link *link = readyLink(app);
    const std::optional<Provider> entry = provider(app);
    const std::optional<Control> control = entry ? entry->control(id) : std::nullopt;
    // Only a level control that canTurn() takes a value.
    if (!link || !control || control->kind != Control::Kind::level || !control->canTurn()) {
        return false;
    }
    // The value is normalized by Control::normalizedValue before it is sent.
    link->connection->send(Message::turn(id, Control::normalizedValue(value), std::nullopt));
    return true;
}

bool KnobwireConsumer::turn(const QString &app, const QString &id, int steps)
{
    // A zero turn is refused and nothing is sent.
    if (steps == 0) {
        return false;
    }
    Link *link = readyLink(app);
    const std::optional<Provider> entry = provider(app);
    const std::optional<Control> control = entry ? entry->control(id) : std::nullopt;
    // A read-only step counter is refused as a read-only level is: the provider ignores it.
    if (!link || !control || control->kind != Control::Kind::steps || !control->canTurn()) {
        return false;
    }
    // Steps beyond ±Limits::maxTurnSteps are sent as that bound.
    link->connection->send(Message::turn(
        id, std::nullopt, std::clamp(steps, -Limits::maxTurnSteps, Limits::maxTurnSteps)));
    return true;
}

bool KnobwireConsumer::press(const QString &app, const QString &id, bool down)
{
    Link *link = readyLink(app);
    const std::optional<Provider> entry = provider(app);
    const std::optional<Control> control = entry ? entry->control(id) : std::nullopt;
    if (!link || !control || !control->kind.isPressable()) {
        return false;
    }
    link->connection->send(Message::press(id, down));
    return true;
}

bool KnobwireConsumer::tap(const QString &app, const QString &id)
{
    // The release is sent only if the press was; a refused press sends nothing at all.
    return press(app, id, true) && press(app, id, false);
}

void KnobwireConsumer::subscribeMeter(const QString &app, const QString &id, bool on)
{
    QSet<QString> wanted = m_wantedMeters.value(app);
    // An unchanged wish returns early, so no duplicate subscribe or unsubscribe message is sent.
    if (wanted.contains(id) == on) {
        return;
    }
    if (on) {
        wanted.insert(id);
    } else {
        wanted.remove(id);
    }
    // The wish is stored before the link checks, so it survives having no link or no such meter,
    // and handleControls acts on it later.
    m_wantedMeters.insert(app, wanted);
    Link *link = readyLink(app);
    const std::optional<Provider> entry = provider(app);
    const std::optional<Control> control = entry ? entry->control(id) : std::nullopt;
    if (!link || !control || control->kind != Control::Kind::meter) {
        return;
    }
    // link->subscribed is kept in step with the message, so the next controls list does not ask
    // for this meter a second time.
    if (on) {
        link->subscribed.insert(id);
    } else {
        link->subscribed.remove(id);
    }
    link->connection->send(Message::meterSubscribe(id, on));
}

} // namespace Knobwire
