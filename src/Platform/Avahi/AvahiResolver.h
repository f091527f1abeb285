/*
 * Declares the Avahi-backed ServiceResolver; its hooks start, drop and end one Avahi service
 * resolver, and the session's state reports decide when the lookup may begin again.
 */
#pragma once

#include "Platform/Avahi/AvahiSession.h"
#include "Platform/Discovery/ServiceResolver.h"

#include <avahi-client/lookup.h>

namespace Quorvel {

// The Avahi daemon's resolver: one service resolver on a session of its own.
class AvahiResolver : public ServiceResolver {
    Q_OBJECT
public:
    explicit AvahiResolver(QObject *parent = nullptr);
    ~AvahiResolver() override;

private:
    // Static entry point for Avahi, with this object passed as userdata.
    static void resolverCallback(::AvahiServiceResolver *resolver, AvahiIfIndex interface,
                                 AvahiProtocol protocol, AvahiResolverEvent event, const char *name,
                                 const char *type, const char *domain, const char *hostName,
                                 const AvahiAddress *address, uint16_t port, AvahiStringList *txt,
                                 AvahiLookupResultFlags flags, void *userdata);
    // Hooks overridden from ServiceResolver.
    void lookUp() override;
    void release() override;
    void timedOut() override;
    void ended() override;
    void handleSessionState(AvahiSession::State state);
    void startLookup();

    AvahiSession m_session;
    ::AvahiServiceResolver *m_resolver = nullptr;
};

} // namespace Quorvel
