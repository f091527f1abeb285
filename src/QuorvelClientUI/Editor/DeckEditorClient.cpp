/*
 * The non-virtual parts of DeckEditorClient, built on the virtual accessors: the host key from the
 * status, screening of a test before it is sent, and the host name as shown.
 */
#include "QuorvelClientUI/Editor/DeckEditorClient.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelClientUI/CallerReply.h"

namespace Quorvel {

std::optional<QString> DeckEditorClient::hostKey() const
{
    const std::optional<DiscoveredHost> host = status().host();
    if (!host)
        return std::nullopt;
    return host->stableKey();
}

void DeckEditorClient::test(const Action &action, QObject *context,
                            std::function<void(ClientTestOutcome)> onDone)
{
    // A NUL in the target is answered locally through CallerReply with a failed outcome, and
    // sendTest is never called.
    if (action.target.contains(QChar(0))) {
        const CallerReply answer(context, std::move(onDone));
        answer(ClientTestOutcome::action(false, nulInTarget));
        return;
    }
    sendTest(action, context, std::move(onDone));
}

QString DeckEditorClient::hostName() const
{
    const std::optional<HostInfo> info = hostInfo();
    // The host's name is flattened to one line before it is shown.
    return info ? OutsideText::oneLineShown(info->hostName) : QStringLiteral("the host");
}

} // namespace Quorvel
