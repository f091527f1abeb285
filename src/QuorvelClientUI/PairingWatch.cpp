/*
 * Polls the stored codes on a precise timer while the remote still asks for one host's code. Each
 * tick first asks stillAsking and stops the watch when it says no. Otherwise it starts an
 * asynchronous read, but only if none is in flight. The answer is rechecked against the current
 * watch before codeAppeared is emitted, and a code equal to the refused one never triggers it.
 */
#include "QuorvelClientUI/PairingWatch.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/PairingCodes.h"

namespace Quorvel {

PairingWatch::PairingWatch(PairingCodes &codes, std::chrono::milliseconds interval,
                           StillAsking stillAsking, QObject *parent)
    : QObject(parent), m_codes(codes), m_stillAsking(std::move(stillAsking))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &PairingWatch::check);
}

void PairingWatch::start(const DiscoveredHost &host, const std::optional<PairingToken> &refusedCode)
{
    m_host = host;
    m_refusedCode = refusedCode;
    // A read begun for an earlier start is not waited for; its answer is sorted out by the host
    // check in its handler.
    m_reading = false;
    m_timer.start();
    emit activeChanged();
}

void PairingWatch::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit activeChanged();
}

void PairingWatch::check()
{
    // Copied because stop or a new start may change m_host before the read answers.
    const DiscoveredHost host = m_host;
    if (!m_stillAsking(host)) {
        stop();
        return;
    }
    if (m_reading)
        return;
    m_reading = true;
    m_codes.stored(host, [this, host](std::optional<PairingToken> code) {
        m_reading = false;
        // The read is asynchronous: by now the watch may have stopped, moved to another host, or
        // the code may no longer be asked for.
        const bool stillWatching = m_timer.isActive() && m_host == host && m_stillAsking(host);
        if (!stillWatching || !code || code == m_refusedCode)
            return;
        qCInfo(lcClientModel, "A pairing code for %s appeared in the Keychain; connecting",
               qUtf8Printable(OutsideText::forLog(host.name)));
        emit codeAppeared(host);
    });
}

} // namespace Quorvel
