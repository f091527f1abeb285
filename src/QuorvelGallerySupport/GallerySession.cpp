/*
 * Owns the hosts and client models one page builds, in a kept list, and waits on their state by
 * running the event loop up to a limit. startHost and makeModel return raw pointers that stay
 * valid until endPage, which the destructor also calls.
 */
#include "QuorvelGallerySupport/GallerySession.h"

#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QTest>

namespace Quorvel {

namespace {

using namespace std::chrono_literals;

} // namespace

GallerySession::GallerySession(GalleryTextSet textSet) : m_text(GalleryText::of(textSet)) {}

GallerySession::~GallerySession()
{
    endPage();
}

bool GallerySession::waitFor(const std::function<bool()> &condition, int limitMs)
{
    return QTest::qWaitFor(condition, limitMs);
}

GalleryHost *GallerySession::startHost(const Deck &deck,
                                       const std::optional<QString> &environmentCode)
{
    // The host is kept before the wait, so one that never listens is still released at endPage.
    GalleryHost *host = keep(std::make_unique<GalleryHost>(deck, environmentCode, m_text.hostName));
    // A listener on loopback is up in milliseconds; the ceiling leaves room for a busy machine.
    return host->waitUntilListening(defaultLimitMs) ? host : nullptr;
}

ClientModel *GallerySession::makeModel(const QString &clientName, bool persistent,
                                       ClientTimings timings)
{
    return keep(
        std::make_unique<ClientModel>(clientName, KeychainTokenStore(), persistent, timings));
}

bool GallerySession::pair(ClientModel *model, GalleryHost *host)
{
    if (!model || !host)
        return false;
    // The code goes in as the host displays it, together with the host's listing on 127.0.0.1. The
    // wait then needs both a connection and a received deck.
    model->submitPairingCode(host->coordinator().pairingCode().token().displayText(),
                             host->listing());
    return waitFor(
        [model] { return model->session().isConnected() && model->session().deck().has_value(); });
}

ClientTimings GallerySession::quickTimings()
{
    ClientTimings timings;
    timings.searchTakingLong = 300ms;
    // A page that shows a failed link must see it before the model tries again.
    timings.reconnectDelay = 60s;
    return timings;
}

void GallerySession::endPage()
{
    // Popping from the back destroys the newest objects first, so a model made after its host goes
    // before that host.
    while (!m_kept.empty())
        m_kept.pop_back();
}

} // namespace Quorvel
