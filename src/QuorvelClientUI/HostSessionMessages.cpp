#include "QuorvelClientUI/HostSession.h"

#include "Platform/Discovery/ServiceDescription.h"
#include "Platform/Text/OutsideText.h"
#include "Platform/Text/TextClip.h"
#include "QuorvelClientUI/ClientUILogging.h"
#include "QuorvelClientUI/DeckCache.h"
#include "QuorvelClientUI/RunMarks.h"

namespace Quorvel {

namespace {

// The host's words for a hello whose proof does not match its code; other refusals of a hello
// (a handshake that took too long, for one) are passing and are answered by reconnecting.
const QString wrongCodeRefusal = QStringLiteral("pairing code is missing or wrong");

// Characters of a host's version text kept, as many as of any application's version offered over
// the app-control protocol.
constexpr qsizetype longestVersion = 256;

bool clipped(QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return false;
    text = clipWithEllipsis(text, limit);
    return true;
}

bool clipped(std::optional<QString> &text, qsizetype limit)
{
    return text && clipped(*text, limit);
}

// The message with its texts cut to what a host that follows the protocol sends at most, when one
// is longer: its name to its service's, outputs and words to the most it reports. What the remote
// keeps of a hostile host is then what it keeps of any, and no view lays out a megabyte.
std::optional<Message> clippedToTheWire(const Message &message)
{
    if (const auto *info = message.as<HostInfo>()) {
        HostInfo kept = *info;
        const QString name = clipToUtf8Bytes(kept.hostName, serviceNameMaxBytes);
        const bool nameCut = name != kept.hostName;
        kept.hostName = name;
        if (clipped(kept.version, longestVersion) || nameCut)
            return Message(kept);
    } else if (const auto *result = message.as<Message::ActionResult>()) {
        Message::ActionResult kept = *result;
        if (clipped(kept.output, Message::longestOutput))
            return Message(kept);
    } else if (const auto *result = message.as<Message::TestResult>()) {
        Message::TestResult kept = *result;
        if (clipped(kept.output, Message::longestOutput))
            return Message(kept);
    } else if (const auto *error = message.as<Message::Error>()) {
        Message::Error kept = *error;
        const bool messageCut = clipped(kept.message, Message::longestOutput);
        if (clipped(kept.code, Message::longestOutput) || messageCut)
            return Message(kept);
    } else if (const auto *result = message.as<Message::DeckUpdateResult>()) {
        Message::DeckUpdateResult kept = *result;
        bool cut = false;
        for (QString &problem : kept.problems)
            cut = clipped(problem, Message::longestOutput) || cut;
        if (cut)
            return Message(kept);
    }
    return std::nullopt;
}

} // namespace

void HostSession::handleMessage(const Message &message, const DiscoveredHost &host,
                                const PairingToken &code)
{
    if (const std::optional<Message> kept = clippedToTheWire(message)) {
        handleMessage(*kept, host, code);
        return;
    }
    using Kind = Message::Kind;
    switch (message.kind()) {
    case Kind::challenge:
        answerChallenge(message.as<Message::Challenge>()->nonce, code);
        return;
    case Kind::hostInfo: {
        const HostInfo &info = *message.as<HostInfo>();
        m_facts.setHostInfo(info);
        emit hostNamed(info.hostName);
        return;
    }
    case Kind::deck:
        handleDeck(std::make_shared<const std::optional<Deck>>(*message.as<Deck>()), host);
        return;
    case Kind::stateUpdate:
        m_states.merge(message.as<Message::StateUpdate>()->states);
        m_states.setArrived(true);
        return;
    case Kind::catalog:
        m_facts.setCatalog(*message.as<HostCatalog>());
        return;
    case Kind::actionResult:
        m_requests.takeActionResult(message);
        return;
    case Kind::deckUpdateResult:
        m_requests.takeDeckUpdateResult(message);
        return;
    case Kind::testResult:
        m_requests.pending().resume(message.as<Message::TestResult>()->requestID, message);
        return;
    case Kind::error:
        handleError(*message.as<Message::Error>(), host, code);
        return;
    case Kind::hello:
    case Kind::triggerAction:
    case Kind::updateDeck:
    case Kind::test:
    case Kind::requestState:
    case Kind::requestCatalog:
        // These go from a remote to a host.
        return;
    }
}

void HostSession::handleDeck(SharedDeck deck, const DiscoveredHost &host)
{
    setDeck(std::move(deck));
    if (m_deckCache)
        m_keepDeck.changed();
    setStatus(ConnectionStatus::connected(host));
}

void HostSession::answerChallenge(const QString &nonce, const PairingToken &code)
{
    // The proof uses the code this link was opened with: the TLS handshake has just shown that
    // the host holds it, whatever the Keychain may hold by now.
    Message::Hello hello;
    hello.clientName = m_clientName;
    hello.protocolVersion = Message::protocolVersion;
    hello.auth = code.proof(nonce);
    if (const std::optional<PairingToken> &editorKey = m_facts.editorKey())
        hello.editorAuth = editorKey->proof(nonce);
    send(Message(hello));
}

void HostSession::handleError(const Message::Error &error, const DiscoveredHost &host,
                              const PairingToken &code)
{
    if (error.code == Message::ErrorCode::unauthorized) {
        if (error.message == wrongCodeRefusal) {
            emit codeRefused(host, code,
                             host.shownName() +
                                 QStringLiteral(" didn't accept the code. Check it in "
                                                "Quorvel's settings on ") +
                                 host.shownName() + QStringLiteral(" (This Computer → Pairing)."));
        } else {
            // The host closes the link next; the closed link is retried as usual.
            qCInfo(lcClientModel, "Host refused the link: %s",
                   qUtf8Printable(OutsideText::forLog(error.message)));
        }
        return;
    }
    if (error.code == Message::ErrorCode::versionMismatch) {
        m_facts.setRefusedForVersion(true);
        setStatus(ConnectionStatus::failed(
            host.shownName() +
            QStringLiteral(" runs a different version of Quorvel. Update both to the latest "
                           "version.")));
        qCInfo(lcClientModel, "Version mismatch: %s",
               qUtf8Printable(OutsideText::forLog(error.message)));
        return;
    }
    if (error.code == Message::ErrorCode::unknownControl) {
        // The message names the control id. No result follows for it, so it is no longer
        // waiting; a run waiting for it ends now with the refusal.
        if (m_marks.pendingControls().contains(error.message))
            m_marks.removePending(error.message);
        if (m_requests.pending().endRunsOf(error.message, Message(error)))
            return;
    }
    m_marks.setLastNotice(error.code + QStringLiteral(": ") + error.message);
}

} // namespace Quorvel
