/*
 * Advertises one ServiceDescription through a single Avahi entry group on a session of its own.
 * publish() stores the description and calls republish(), which starts each round from the
 * described name, frees any old group and registers at once if the session is Running; otherwise
 * it restarts the session and lets handleSessionState() register when Running is reported.
 * registerService() retries names already taken on this machine with Avahi's alternative names,
 * and handleGroupState() does the same for names taken on the network. Outcomes leave through
 * post() as established or failed, and a failure leaves publishing on, so a later Running state
 * registers again.
 */
#include "Platform/Avahi/AvahiPublisher.h"

#include "Platform/Avahi/AvahiTxtRecord.h"
#include "Platform/PlatformLogging.h"
#include "Platform/Text/OutsideText.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace Quorvel {
namespace {

// Names taken by this machine's own services are renamed at once; beyond this many the name is
// given up as broken rather than looped on.
constexpr int maximumLocalRenames = 100;

// Avahi returns a newly allocated string, so it is copied into a QString and released with
// avahi_free; each call gives the next name, for example "Printer" then "Printer #2", then
// "Printer #3".
QString alternativeName(const QString &name)
{
    // The temporary QByteArray lives until the end of this statement, so its data stays valid
    // during the call.
    char *alternative = avahi_alternative_service_name(name.toUtf8().constData());
    const QString result = QString::fromUtf8(alternative);
    avahi_free(alternative);
    return result;
}

} // namespace

AvahiPublisher::AvahiPublisher(QObject *parent) : ServicePublisher(parent)
{
    connect(&m_session, &AvahiSession::stateChanged, this, &AvahiPublisher::handleSessionState);
}

AvahiPublisher::~AvahiPublisher()
{
    freeGroup();
}

void AvahiPublisher::publish(const ServiceDescription &service)
{
    // Stored before republish(), which does nothing unless publishing is on.
    m_service = service;
    setPublishing(true);
    republish();
}

void AvahiPublisher::republish()
{
    if (!isPublishing()) {
        return;
    }
    beginRound();
    // A name picked after an earlier collision is dropped, so each round starts again from the
    // described name.
    m_currentName = m_service.name;
    freeGroup();
    switch (m_session.state()) {
    case AvahiSession::State::Running:
        registerService();
        break;
    case AvahiSession::State::Connecting:
        // The daemon is away; the failure is reported now, while the session keeps waiting and
        // handleSessionState() registers once it runs again.
        fail(m_session.errorString());
        break;
    case AvahiSession::State::Registering:
        // No action here; the Running state that follows makes handleSessionState() register.
        break;
    case AvahiSession::State::Stopped:
    case AvahiSession::State::Failed:
        // stop() frees a failed or old client and clears its error, so start() makes a fresh one.
        m_session.stop();
        // Reports its state at once; handleSessionState() registers or fails from there.
        m_session.start();
        break;
    }
}

void AvahiPublisher::stop()
{
    setPublishing(false);
    freeGroup();
    m_session.stop();
}

void AvahiPublisher::handleSessionState(AvahiSession::State state)
{
    if (!isPublishing()) {
        return;
    }
    switch (state) {
    case AvahiSession::State::Running:
        registerService();
        break;
    case AvahiSession::State::Registering:
        // The daemon claims a new host name; the records come back once it runs again.
        if (m_group) {
            // reset() withdraws the entries but keeps the group, which registerService() fills
            // again on Running.
            avahi_entry_group_reset(m_group);
        }
        break;
    case AvahiSession::State::Connecting:
    case AvahiSession::State::Failed:
        // The client this group was made with is being replaced, so the group cannot be reused.
        freeGroup();
        fail(m_session.errorString());
        break;
    case AvahiSession::State::Stopped:
        break;
    }
}

void AvahiPublisher::registerService()
{
    AvahiClient *client = m_session.client();
    // Null unless the session is Registering or Running; nothing is registered then.
    if (!client) {
        return;
    }
    if (!m_group) {
        m_group = avahi_entry_group_new(client, &AvahiPublisher::groupCallback, this);
        if (!m_group) {
            fail(AvahiSession::clientError(client));
            return;
        }
    } else {
        // After a collision the same group is emptied and refilled under the new name.
        avahi_entry_group_reset(m_group);
    }
    const QByteArray type = m_service.type.toUtf8();
    const QByteArray domain = m_service.domain.toUtf8();
    AvahiStringList *txt = avahiStringList(m_service.txt);
    // Starting at AVAHI_ERR_COLLISION makes the loop run at least once; attempts 0 to 100 try the
    // current name and up to 100 alternatives, and any other result, success or error, ends the
    // loop.
    int result = AVAHI_ERR_COLLISION;
    for (int attempt = 0; attempt <= maximumLocalRenames && result == AVAHI_ERR_COLLISION;
         ++attempt) {
        if (attempt > 0) {
            // Each retry renames from the last try, so attempt 1 tries "Name #2" and attempt 2
            // tries "Name #3".
            m_currentName = alternativeName(m_currentName);
        }
        // An empty domain is passed as null, which Avahi takes as its default domain.
        result = avahi_entry_group_add_service_strlst(
            m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
            m_currentName.toUtf8().constData(), type.constData(),
            domain.isEmpty() ? nullptr : domain.constData(), nullptr, m_service.port, txt);
    }
    // One list served every attempt and is freed once they are done.
    avahi_string_list_free(txt);
    if (result >= 0) {
        // Only a fully added group is committed; whether the name holds arrives later through
        // groupCallback().
        result = avahi_entry_group_commit(m_group);
    }
    if (result < 0) {
        const QString reason = QString::fromUtf8(avahi_strerror(result));
        qCWarning(lcAvahi, "Could not advertise %s: %s",
                  qUtf8Printable(OutsideText::forLog(m_currentName)), qUtf8Printable(reason));
        fail(reason);
    }
}

void AvahiPublisher::groupCallback(AvahiEntryGroup *group, AvahiEntryGroupState state,
                                   void *userdata)
{
    // userdata is the publisher given to avahi_entry_group_new().
    static_cast<AvahiPublisher *>(userdata)->handleGroupState(group, state);
}

void AvahiPublisher::handleGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state)
{
    // A group that was replaced may still report; only the current one counts.
    if (m_group && group != m_group) {
        return;
    }
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        qCInfo(lcAvahi, "Advertised %s", qUtf8Printable(OutsideText::forLog(m_currentName)));
        // Reports the name finally in use, which may be an alternative to the described one.
        post(&ServicePublisher::established, m_currentName);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
        const QString taken = m_currentName;
        m_currentName = alternativeName(taken);
        qCInfo(lcAvahi, "Service name %s is taken; advertising as %s",
               qUtf8Printable(OutsideText::forLog(taken)),
               qUtf8Printable(OutsideText::forLog(m_currentName)));
        // Re-registers under the new name by resetting and refilling the same group.
        registerService();
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        fail(AvahiSession::clientError(avahi_entry_group_get_client(group)));
        break;
    case AVAHI_ENTRY_GROUP_UNCOMMITED:
    case AVAHI_ENTRY_GROUP_REGISTERING:
        break;
    }
}

void AvahiPublisher::freeGroup()
{
    if (m_group) {
        AvahiEntryGroup *group = m_group;
        // Cleared before avahi_entry_group_free(), so the member never points at a freed group.
        m_group = nullptr;
        avahi_entry_group_free(group);
    }
}

void AvahiPublisher::fail(const QString &reason)
{
    // Publishing stays on, so a later Running state registers again.
    post(&ServicePublisher::failed, reason);
}

} // namespace Quorvel
