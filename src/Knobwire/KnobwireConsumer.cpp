/*
 * Runs the consumer side of the protocol. start() watches for announcements and goodbyes on the
 * discovery center, then posts a query. Each announcement passes a cheap check, then SenderCheck,
 * before handleAnnouncement opens a Link for the app in m_links, or a second Link in m_candidates
 * when the app's ready provider shows up on a new port. A link sends this process's hello with the
 * announced key, becomes ready on its first controls message, and only then adds or fills an entry
 * in m_providers and asks for the wanted meters. When the current link closes, its entry turns
 * remembered and a waiting candidate takes over; if there is none, a requery is scheduled with a
 * doubling delay. Every callback holds a QPointer, so it does nothing once the consumer is gone.
 */
#include "Knobwire/KnobwireConsumer.h"

#include "Knobwire/KnobwireConsumerLink.h"
#include "Knobwire/KnobwireLogging.h"
#include "Knobwire/Limits.h"
#include "Knobwire/PeerWiring.h"
#include "Knobwire/ProtocolVersion.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Knobwire {

namespace {

// Each lost link doubles the wait before the next query, so a provider that keeps failing is
// not asked again and again.
constexpr int requeryGrowth = 2;
// A meter that names no channel count is mono.
constexpr qsizetype defaultMeterChannels = 1;

// Passed to wirePeer together with m_timings.controlsLimit for each link this consumer opens.
const QString noControlsText = u"No controls"_s;

} // namespace

// m_observers and m_senderCheck are built from m_discovery.center, the member that has just been
// moved in, not from the moved-from parameter. This works only because m_discovery is declared
// before both of them.
KnobwireConsumer::KnobwireConsumer(const QString &app, const QString &name,
                                   const std::optional<QString> &version, Discovery discovery,
                                   Timings timings, QObject *parent)
    : QObject(parent), m_identity(Hello::own(app, name, version)),
      m_discovery(std::move(discovery)), m_timings(timings), m_observers(m_discovery.center),
      m_senderCheck(m_discovery.center.bus()), m_requeryDelay(timings.firstRequery)
{
    // Single-shot: each requery is started on its own by scheduleRequery, never repeated by the
    // timer.
    m_requeryTask.setSingleShot(true);
    m_requeryTask.setTimerType(Qt::PreciseTimer);
    connect(&m_requeryTask, &QTimer::timeout, this, [this] {
        // A timeout that arrives after stop() posts no query.
        if (m_running) {
            query();
        }
    });
}

KnobwireConsumer::~KnobwireConsumer() = default;

void KnobwireConsumer::start()
{
    // A second start() would register the observers twice, so it returns here.
    if (m_running) {
        return;
    }
    m_running = true;
    // The observers may outlive this object, and the QPointer turns their calls into no-ops once
    // it is destroyed.
    const QPointer<KnobwireConsumer> self(this);
    m_observers.observe(m_discovery.announceName(), [self](const std::optional<QString> &object,
                                                           const QString &sender) {
        // A missing or unparsable payload gives no announcement and is dropped.
        const auto announcement = object ? Announcement::fromJson(*object) : std::nullopt;
        if (self && announcement) {
            self->receiveAnnouncement(*announcement, sender);
        }
    });
    m_observers.observe(
        m_discovery.goodbyeName(), [self](const std::optional<QString> &object, const QString &) {
            const auto announcement = object ? Announcement::fromJson(*object) : std::nullopt;
            if (!self || !announcement) {
                return;
            }
            // Behind announcements still being checked, so the two keep their
            // order.
            self->m_senderCheck.enqueue([self, goodbye = *announcement] {
                if (self) {
                    self->handleGoodbye(goodbye);
                }
            });
        });
    // The query is posted only after both observers exist, so announcements answering it have
    // somewhere to arrive.
    query();
}

// The query carries only its name and no payload; every listening provider may answer it.
void KnobwireConsumer::query()
{
    m_discovery.center.post(m_discovery.queryName());
}

void KnobwireConsumer::receiveAnnouncement(const Announcement &announcement, const QString &sender)
{
    // The cheap refusals first, so that they cost no question to the bus.
    if (!m_running || announcement.protocol < protocolVersion ||
        announcement.app == m_identity.app) {
        return;
    }
    const QPointer<KnobwireConsumer> self(this);
    // SenderCheck gets the bus sender and the announced pid, and handleAnnouncement runs from its
    // callback. The announcement is copied into the lambda because the check can finish after this
    // call returns.
    m_senderCheck.verify(sender, announcement.pid, [self, announcement] {
        if (self) {
            self->handleAnnouncement(announcement);
        }
    });
}

void KnobwireConsumer::handleAnnouncement(const Announcement &announcement)
{
    // The checks from receiveAnnouncement are repeated, because verification can complete after
    // stop() or after the protocol state has changed.
    if (!m_running || announcement.protocol < protocolVersion ||
        announcement.app == m_identity.app) {
        return;
    }
    const QString &app = announcement.app;
    Link *current = m_links.value(app);
    if (!current) {
        // A known application is never refused; only new ones count against the limit, and only
        // live links do: a remembered entry gives its place to a provider that is there now.
        if (indexOf(app) < 0 && m_links.size() >= Limits::maxPeers) {
            return;
        }
        m_links.insert(app, connectTo(announcement));
        return;
    }
    // A repeated announcement for the same port leaves the existing link alone.
    if (current->port == announcement.port) {
        return;
    }
    if (current->ready) {
        // The provider started again on a new port: the old link serves until the new one
        // has its controls.
        if (Link *candidate = m_candidates.value(app)) {
            // A candidate for this port is already connecting. A candidate on an older port is
            // dropped and replaced.
            if (candidate->port == announcement.port) {
                return;
            }
            drop(candidate);
        }
        m_candidates.insert(app, connectTo(announcement));
        return;
    }
    // The link is not ready yet, so it is simply replaced. Setting replaced keeps its close from
    // scheduling a requery, and its close finds the new link in m_links, so the entry is left as
    // it is.
    current->replaced = true;
    drop(current);
    m_links.insert(app, connectTo(announcement));
}

void KnobwireConsumer::handleGoodbye(const Announcement &announcement)
{
    Link *current = m_links.value(announcement.app);
    if (current && current->port == announcement.port) {
        current->goodbyeHeard = true;
    }
}

KnobwireConsumer::Link *KnobwireConsumer::connectTo(const Announcement &announcement)
{
    // The link is a child of the consumer; linkClosed deletes it later.
    auto *link = new Link(this);
    link->app = announcement.app;
    link->name = announcement.name;
    link->port = announcement.port;
    link->connection = LineConnection::connect(announcement.port);
    const QPointer<KnobwireConsumer> self(this);
    const QPointer<Link> weakLink(link);
    LineConnection &connection = *link->connection;
    // The hello is built when the connection becomes ready, from the current identity and the key
    // of the announcement this link was opened for.
    connection.onReady = [self, weakLink, key = announcement.key] {
        if (!self || !weakLink) {
            return;
        }
        Hello hello = self->m_identity;
        hello.key = key;
        weakLink->connection->send(Message::hello(hello));
    };
    // Routes the link's messages to handle and its close to linkClosed, with the controls time
    // limit and its text.
    wirePeer(this, link, &KnobwireConsumer::handle, &KnobwireConsumer::linkClosed,
             m_timings.controlsLimit, noControlsText);
    // Started only after every handler is in place, so no early event goes unheard.
    connection.start();
    return link;
}

// Only cancels the connection. All changes to the entry and the maps happen later, in linkClosed.
void KnobwireConsumer::drop(Link *link)
{
    if (!link->connection->closed()) {
        link->connection->cancel();
    }
}

void KnobwireConsumer::handle(const Message &message, Link *link)
{
    if (const auto *hello = message.as<Hello>()) {
        handleHello(*hello, link);
    } else if (const auto *controls = message.as<Message::Controls>()) {
        handleControls(controls->controls, link);
    } else if (const auto *update = message.as<Update>()) {
        // A candidate's updates are ignored until it is promoted, and so are those of a link that
        // is not ready.
        if (link->ready && m_links.value(link->app) == link) {
            applyUpdate(link->app, *update);
        }
    } else if (const auto *meter = message.as<Message::Meter>()) {
        handleMeter(*meter, link);
    } else if (const auto *error = message.as<Message::Error>()) {
        qCInfo(lcKnobwireConsumer, "%s says: %s", qUtf8Printable(link->app),
               qUtf8Printable(error->message));
        if (onError) {
            onError(link->app, error->message);
        }
    }
}

void KnobwireConsumer::handleHello(const Hello &hello, Link *link)
{
    // Only the first hello counts; any later one is ignored.
    if (link->heardHello) {
        return;
    }
    // A peer that announced one app but says hello as another is failed, and its hello is not
    // stored.
    if (hello.app != link->app) {
        link->connection->fail(u"Announced as "_s + link->app + u", but said hello as "_s +
                               hello.app);
        return;
    }
    link->heardHello = true;
    link->name = hello.name;
    link->version = hello.version;
}

void KnobwireConsumer::handleControls(const QList<Control> &controls, Link *link)
{
    if (!link->heardHello) {
        link->connection->fail(Hello::firstText());
        return;
    }
    const QList<Control> kept = knownControls(controls);
    // Read before linkBecameReady sets the flag, so the first controls message subscribes every
    // wanted meter.
    const bool wasReady = link->ready;
    if (!link->ready) {
        linkBecameReady(link);
    }
    const QString app = link->app;
    // linkBecameReady may have dropped this link because the list was full, or left it as a
    // candidate that was not promoted.
    if (m_links.value(app) != link || link->connection->closed()) {
        return;
    }
    markConnected(app, link, kept);
    QSet<QString> wanted;
    const QSet<QString> wishes = m_wantedMeters.value(app);
    // Only meters that were wished for and are offered in this list are subscribed. Wishes for
    // meters the provider does not offer stay in m_wantedMeters for later links.
    for (const Control &control : kept) {
        if (control.kind == Control::Kind::meter && wishes.contains(control.id)) {
            wanted.insert(control.id);
        }
    }
    for (const QString &id : std::as_const(wanted)) {
        // When controls are re-sent, a meter already subscribed on this link is not asked for
        // again.
        if (!(wasReady && link->subscribed.contains(id))) {
            link->connection->send(Message::meterSubscribe(id, true));
        }
    }
    // Meters no longer offered fall out of the set without an unsubscribe message.
    link->subscribed = wanted;
}

void KnobwireConsumer::handleMeter(const Message::Meter &meter, Link *link)
{
    const QString &app = link->app;
    // Levels are passed on only from the current ready link, for a meter still wanted, and only
    // while onMeter is set.
    if (!link->ready || m_links.value(app) != link ||
        !m_wantedMeters.value(app).contains(meter.id) || !onMeter) {
        return;
    }
    const qsizetype index = indexOf(app);
    if (index < 0) {
        return;
    }
    const std::optional<Control> control = m_providers.at(index).control(meter.id);
    if (!control || control->kind != Control::Kind::meter) {
        return;
    }
    const qsizetype channels = control->channels.value_or(defaultMeterChannels);
    // The levels are cut to the control's channel count. With 2 channels and 4 levels, the first 2
    // are passed on; with 2 channels and 1 level, that single level is passed on.
    onMeter(app, meter.id, meter.levels.first(std::min(channels, meter.levels.size())));
}

void KnobwireConsumer::linkBecameReady(Link *link)
{
    link->ready = true;
    link->handshakeTimeout.stop();
    // A successful handshake resets the backoff, so the next loss waits firstRequery again.
    m_requeryDelay = m_timings.firstRequery;
    const QString app = link->app;
    // A ready candidate takes over from the old link. The old link is marked replaced so its close
    // neither requeries nor changes the entry.
    if (m_candidates.value(app) == link) {
        m_candidates.remove(app);
        Link *previous = m_links.value(app);
        m_links.insert(app, link);
        if (previous) {
            previous->replaced = true;
            drop(previous);
        }
    }
    // If an entry exists already, the markConnected call in handleControls fills it in.
    if (m_links.value(app) != link || indexOf(app) >= 0) {
        return;
    }
    // When the list is full, makeRoom may evict a remembered entry. If every entry is connected or
    // linked, the new link is dropped instead.
    if (m_providers.size() >= Limits::maxPeers) {
        makeRoom();
    }
    if (m_providers.size() < Limits::maxPeers) {
        // The entry is added empty and not connected, at the end of the list. handleControls then
        // fills it through markConnected.
        m_providers.append(Provider{.app = app,
                                    .name = link->name,
                                    .version = std::nullopt,
                                    .controls = {},
                                    .isConnected = false});
        emit providersChanged();
    } else {
        drop(link);
    }
}

void KnobwireConsumer::linkClosed(Link *link)
{
    link->handshakeTimeout.stop();
    // deleteLater rather than delete, since this call can come from inside the link's own signal.
    link->deleteLater();
    const QString app = link->app;
    // A closing candidate only leaves m_candidates; the current link and the entry are untouched.
    if (m_candidates.value(app) == link) {
        m_candidates.remove(app);
        return;
    }
    if (m_links.value(app) != link) {
        return;
    }
    m_links.remove(app);
    markDisconnected(app);
    // A waiting candidate becomes the current link even though it is not ready yet. Its first
    // controls message will mark the entry connected again.
    if (Link *candidate = m_candidates.take(app)) {
        m_links.insert(app, candidate);
        return;
    }
    // Only an unexpected loss brings a requery. A replaced link, or a provider that said goodbye
    // on this port, does not.
    if (m_running && !link->replaced && !link->goodbyeHeard) {
        scheduleRequery();
    }
}

void KnobwireConsumer::scheduleRequery()
{
    // At most one requery waits at a time; further losses while it waits do not stretch its delay.
    if (m_requeryTask.isActive()) {
        return;
    }
    const std::chrono::milliseconds delay = m_requeryDelay;
    // With the default timings the waits go 3000, 6000, 12000, 24000 and 48000 ms, then stay at
    // 60000 ms, until linkBecameReady resets them.
    m_requeryDelay = std::min(delay * requeryGrowth, m_timings.longestRequery);
    m_requeryTask.start(delay);
}

void KnobwireConsumer::stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    // The observers go first, so no new announcement opens a link while the others are being
    // closed.
    m_observers.removeAll();
    m_requeryTask.stop();
    QList<QPointer<Link>> taken;
    for (Link *link : std::as_const(m_links)) {
        taken.append(link);
    }
    for (Link *link : std::as_const(m_candidates)) {
        taken.append(link);
    }
    // The maps are emptied before any drop, so each link's close finds itself in neither map and
    // changes no entry and schedules no requery. The entries are marked below instead.
    m_links.clear();
    m_candidates.clear();
    for (const QPointer<Link> &link : std::as_const(taken)) {
        // The QPointer skips any link that is already destroyed.
        if (link) {
            drop(link);
        }
    }
    // The apps are collected first, because markDisconnected replaces elements of m_providers.
    QStringList connected;
    for (const Provider &entry : std::as_const(m_providers)) {
        if (entry.isConnected) {
            connected.append(entry.app);
        }
    }
    for (const QString &app : std::as_const(connected)) {
        markDisconnected(app);
    }
}

} // namespace Knobwire
