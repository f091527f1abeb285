/*
 * Builds the remote's lines of the diagnostic report: status, finder, host and deck lines are
 * written at once, the hosts line last. For each listed host a keyring lookup tells whether a
 * pairing code is saved; a shared Gathering holds the lines and answers so the callbacks can
 * outlive this call. Once every lookup has answered, or at once when no host is listed, finish
 * writes the hosts line and hands the lines to the caller through CallerReply.
 */
#include "QuorvelClientUI/ClientDiagnostics.h"

#include "QuorvelClientUI/CallerReply.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/HostCodeLookup.h"

#include <memory>

namespace Quorvel {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString statusDescription(const ClientConnectionStatus &status)
{
    using Kind = ClientConnectionStatus::Kind;
    // A status without a host names no one, giving for example "connecting to " with nothing after
    // it.
    const QString name = status.host() ? status.host()->name : QString();
    switch (status.kind()) {
    case Kind::connecting:
        return QStringLiteral("connecting to ") + name;
    case Kind::connected:
        return QStringLiteral("connected to ") + name;
    case Kind::needsPairing:
        return QStringLiteral("needs the pairing code for ") + name +
               (status.reason() ? QStringLiteral(": ") + *status.reason() : QString());
    case Kind::failed:
        return QStringLiteral("failed: ") + status.failureText();
    case Kind::idle:
        return QStringLiteral("not connected");
    }
    // Reached only for a kind outside the enum, which gets an empty description.
    return {};
}

} // namespace

void diagnosticSummary(const ClientModel &model, QObject *context,
                       std::function<void(QStringList)> onDone)
{
    // The lines as things stand now; the hosts line waits for the Keychain's answers.
    struct Gathering {
        QStringList lines;
        QList<DiscoveredHost> hosts;
        QList<bool> codeSaved;
        qsizetype answered = 0;
    };
    auto gathering = std::make_shared<Gathering>();
    const HostFinder &finder = model.finder();
    gathering->hosts = finder.hosts();
    // Sized to the hosts and false until each lookup answers, so an index names the same host in
    // both lists.
    gathering->codeSaved = QList<bool>(finder.hosts().size(), false);
    QStringList &lines = gathering->lines;
    lines << QStringLiteral("Status: ") + statusDescription(model.session().status());
    // Index 1 follows the Status line; the empty line held here is replaced by finish, so the
    // lines added below keep their places.
    constexpr qsizetype hostsLine = 1;
    lines << QString();
    // Written only when a host ID is excluded and the found and listed counts differ.
    if (finder.excludedHostID() && finder.foundHosts().size() != finder.hosts().size())
        lines << QStringLiteral("Also found: this computer's own host (not listed)");
    lines << QStringLiteral("Remembered host: ") +
                 model.rememberedHostName().value_or(QStringLiteral("none"));
    lines << QStringLiteral("Looking for hosts: ") + yesNo(finder.isBrowsing()) +
                 (finder.searchIsTakingLong() ? QStringLiteral(", nothing found for a while")
                                              : QString());
    lines << QStringLiteral("Local network blocked: ") + yesNo(finder.localNetworkBlocked()) +
                 QStringLiteral("; offline: ") + yesNo(finder.isOffline());
    if (model.session().facts().hostInfo()) {
        const HostInfo &info = *model.session().facts().hostInfo();
        lines << QStringLiteral("Host: ") + info.hostName + u' ' + info.version +
                     QStringLiteral(", editing from other devices ") +
                     (info.deckEditingAllowed ? QStringLiteral("allowed") : QStringLiteral("off"));
    }
    if (model.session().facts().tlsSummary())
        lines << QStringLiteral("TLS: ") + *model.session().facts().tlsSummary();
    if (const std::optional<Deck> visible = model.visibleDeck()) {
        lines << QStringLiteral("Actions: ") + QString::number(visible->controls.size()) +
                     (visible == model.session().deck() ? QString()
                                                        : QStringLiteral(" (remembered)"));
    }

    const auto finish = [gathering, answer = CallerReply(context, std::move(onDone))] {
        QStringList found;
        for (qsizetype i = 0; i < gathering->hosts.size(); ++i) {
            const DiscoveredHost &host = gathering->hosts.at(i);
            // A host that sent no protocol version shows as "v?".
            const QString version =
                host.protocolVersion ? QString::number(*host.protocolVersion) : QStringLiteral("?");
            found << host.name + QStringLiteral(" (v") + version +
                         QStringLiteral(", code saved: ") + yesNo(gathering->codeSaved.at(i)) +
                         QStringLiteral(")");
        }
        gathering->lines[hostsLine] =
            QStringLiteral("Hosts found: ") +
            (found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", ")));
        answer(gathering->lines);
    };
    // With no hosts no lookup would ever call finish, so it runs here at once.
    if (gathering->hosts.isEmpty()) {
        finish();
        return;
    }
    // The reads answer the caller even when this model is gone meanwhile.
    for (qsizetype i = 0; i < gathering->hosts.size(); ++i) {
        lookUpHostCode(model.codes().tokens(), gathering->hosts.at(i), context,
                       [gathering, i, finish](std::optional<PairingToken> code) {
                           gathering->codeSaved[i] = code.has_value();
                           // Answers may come in any order: with three hosts, whichever answer
                           // comes third brings the count to 3 and finishes.
                           if (++gathering->answered == gathering->hosts.size())
                               finish();
                       });
    }
}
} // namespace Quorvel
