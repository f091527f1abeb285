/*
 * Resolves one named service to its host name, address, port and TXT record through an Avahi
 * service resolver on a session of its own. lookUp() starts the lookup if the session is
 * connected; otherwise it restarts the session, and handleSessionState() starts the lookup on
 * Running or Registering. While the daemon is away the resolver is dropped and made again when the
 * session reconnects, and a failed session ends the lookup with no result. resolverCallback()
 * hands the result to finish(), and ended() stops the session afterwards.
 */
#include "Platform/Avahi/AvahiResolver.h"

#include "Platform/Avahi/AvahiTxtRecord.h"
#include "Platform/PlatformLogging.h"
#include "Platform/Text/OutsideText.h"

#include <QHostAddress>

#include <avahi-common/address.h>
#include <avahi-common/error.h>

#include <net/if.h>

namespace Quorvel {
namespace {

// A link-local IPv6 address only works together with the interface it was found on.
QString addressText(const AvahiAddress *address, AvahiIfIndex interface)
{
    // A missing address gives empty text.
    if (!address) {
        return {};
    }
    char buffer[AVAHI_ADDRESS_STR_MAX];
    // AVAHI_ADDRESS_STR_MAX is large enough for any printed address.
    avahi_address_snprint(buffer, sizeof buffer, address);
    QString text = QString::fromLatin1(buffer);
    char interfaceName[IF_NAMESIZE];
    // Only IPv6 link-local addresses get a scope: fe80::1 found on an interface named eth0 becomes
    // "fe80::1%eth0". AVAHI_IF_UNSPEC is negative and is skipped, and an index without a name
    // leaves the address bare.
    if (address->proto == AVAHI_PROTO_INET6 && QHostAddress(text).isLinkLocal() && interface >= 0 &&
        if_indextoname(unsigned(interface), interfaceName)) {
        text += QLatin1Char('%') + QString::fromLatin1(interfaceName);
    }
    return text;
}

} // namespace

AvahiResolver::AvahiResolver(QObject *parent) : ServiceResolver(parent)
{
    connect(&m_session, &AvahiSession::stateChanged, this, &AvahiResolver::handleSessionState);
}

AvahiResolver::~AvahiResolver()
{
    release();
}

void AvahiResolver::lookUp()
{
    // Connected covers Registering too; per the session's rules, resolving works then.
    if (m_session.isConnected()) {
        startLookup();
    } else {
        // start() returns early while Connecting, so the session is reset first to make sure a new
        // client is made.
        m_session.stop();
        // Reports its state at once; handleSessionState() goes on from there.
        m_session.start();
    }
}

void AvahiResolver::handleSessionState(AvahiSession::State state)
{
    // Session reports that come while no lookup is running are ignored.
    if (!running()) {
        return;
    }
    switch (state) {
    case AvahiSession::State::Running:
    case AvahiSession::State::Registering:
        startLookup();
        break;
    case AvahiSession::State::Connecting:
        // The daemon may come back before the time-out; the lookup starts again then.
        release();
        break;
    case AvahiSession::State::Failed:
        // A failed session ends the lookup with no result.
        finish(std::nullopt);
        break;
    case AvahiSession::State::Stopped:
        break;
    }
}

void AvahiResolver::startLookup()
{
    AvahiClient *client = m_session.client();
    // An existing resolver means the lookup is already on, so a Registering report followed by a
    // Running one makes only one resolver.
    if (!client || m_resolver) {
        return;
    }
    const QByteArray domain = this->domain().toUtf8();
    m_resolver = avahi_service_resolver_new(
        client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name().toUtf8().constData(),
        type().toUtf8().constData(), domain.isEmpty() ? nullptr : domain.constData(),
        AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &AvahiResolver::resolverCallback, this);
    if (!m_resolver) {
        qCDebug(lcAvahi, "Could not resolve %s: %s", qUtf8Printable(OutsideText::forLog(name())),
                avahi_strerror(avahi_client_errno(client)));
        // A resolver that could not be made ends the lookup at once with no result.
        finish(std::nullopt);
    }
}

void AvahiResolver::resolverCallback(::AvahiServiceResolver *resolver, AvahiIfIndex interface,
                                     AvahiProtocol, AvahiResolverEvent event, const char *,
                                     const char *, const char *, const char *hostName,
                                     const AvahiAddress *address, uint16_t port,
                                     AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
{
    auto *self = static_cast<AvahiResolver *>(userdata);
    // Only the current resolver's report counts.
    if (resolver != self->m_resolver) {
        return;
    }
    // A failure, or a find without a host name, ends the lookup with no result.
    if (event != AVAHI_RESOLVER_FOUND || !hostName) {
        qCDebug(lcAvahi, "Could not resolve %s: %s",
                qUtf8Printable(OutsideText::forLog(self->name())),
                avahi_strerror(avahi_client_errno(avahi_service_resolver_get_client(resolver))));
        self->finish(std::nullopt);
        return;
    }
    // The TXT list is converted into the project's own record type.
    self->finish(ResolvedService{QString::fromUtf8(hostName), addressText(address, interface), port,
                                 txtRecordFromAvahi(txt)});
}

void AvahiResolver::timedOut()
{
    // Only logs the name.
    qCDebug(lcAvahi, "Resolving %s timed out", qUtf8Printable(OutsideText::forLog(name())));
}

void AvahiResolver::ended()
{
    // The resolver was freed as the resolution finished (allowed from its own callback); the
    // client is not freed from inside one of its callbacks, so the session ends on the way out.
    if (!running()) {
        // Stopping frees the client here, outside its callbacks.
        m_session.stop();
    }
}

void AvahiResolver::release()
{
    if (m_resolver) {
        ::AvahiServiceResolver *resolver = m_resolver;
        // Cleared before freeing, so m_resolver never points at a freed resolver.
        m_resolver = nullptr;
        avahi_service_resolver_free(resolver);
    }
}

} // namespace Quorvel
