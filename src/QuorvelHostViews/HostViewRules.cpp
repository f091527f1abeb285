/*
 * Pure functions that map host state (a control's state, a network status, the pairing token,
 * flags from the views) to the texts, tones and choices the host views display. The views only
 * copy these results into widgets. codeSetByEnvironment is the one that also consults the
 * environment.
 */
#include "QuorvelHostViews/HostViewRules.h"

#include "QuorvelCore/Keychain/PairingCodeFile.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelWidgets/ShownText.h"

#include <QCoreApplication>

namespace Quorvel::HostViewRules {

RowIndicator rowIndicator(const Control &control, const std::optional<ControlState> &state)
{
    switch (control.type) {
    case ControlType::button:
        // A button has no state to show, so it gets the default indicator, of kind none.
        return {};
    case ControlType::toggle: {
        // Missing state and a state without isOn both count as unknown and give grey; isOn false
        // gives a red dot.
        const std::optional<bool> on = state ? state->isOn : std::nullopt;
        const StatusTone tone =
            !on ? StatusTone::gray : (*on ? StatusTone::green : StatusTone::red);
        return {RowIndicator::Kind::dot, tone, {}};
    }
    case ControlType::metric:
        break;
    }
    // A metric breaks out of the switch to here. A detail of "42%" is shown after
    // ShownText::withHiddenShown; with no state or no detail the row shows an em dash.
    const std::optional<QString> detail = state ? state->detail : std::nullopt;
    return {RowIndicator::Kind::text, StatusTone::secondary,
            detail ? ShownText::withHiddenShown(*detail) : QStringLiteral("\u2014")};
}

QString clientCountText(qsizetype count)
{
    // %n with the count picks the plural form through Qt's translation. Without a translation, the
    // source text is used with %n replaced, so 3 gives "3 client(s) connected". The count is
    // narrowed to int for translate.
    return QCoreApplication::translate("HostMenuView", "%n client(s) connected", nullptr,
                                       int(count));
}

NetworkLine networkLine(LocalNetworkMonitor::Status status)
{
    using Status = LocalNetworkMonitor::Status;
    switch (status) {
    case Status::checking:
        return {QStringLiteral("network"), QStringLiteral("Checking network visibility\u2026"),
                StatusTone::secondary, false};
    case Status::discoverable:
        return {QStringLiteral("checkmark.circle"),
                QStringLiteral("Discoverable on the local network"), StatusTone::secondary, false};
    case Status::blocked:
        return {QStringLiteral("exclamationmark.triangle.fill"),
                QStringLiteral("Devices can't find this computer: the discovery service "
                               "(avahi-daemon) is not running. Start it; Quorvel reconnects by "
                               "itself within a minute."),
                StatusTone::orange, true};
    case Status::notVisible:
        // notVisible breaks out to the fallback below; it and blocked are the two results flagged
        // as warnings.
        break;
    }
    return {QStringLiteral("exclamationmark.triangle.fill"),
            QStringLiteral("Devices can't find this computer. Check the network connection, and "
                           "that no firewall blocks mDNS (UDP 5353); Quorvel reconnects by itself "
                           "within a minute."),
            StatusTone::orange, true};
}

QString codeText(const PairingToken &code, bool revealed)
{
    return revealed ? code.displayText() : QString(hiddenCodeBullets, QChar(0x2022));
}

bool codeSetByEnvironment(const PairingToken &inForce)
{
    // When the store reports no environment value, the comparison is skipped. Otherwise the
    // variable is re-read and parsed on every call and compared with the token in force.
    if (!HostTokenStore::isSetByEnvironment()) {
        return false;
    }
    return PairingToken::parse(qEnvironmentVariable(HostTokenStore::environmentKey)) == inForce;
}

NewCodeLine newCodeLine(bool setByEnvironment, bool confirmRotate)
{
    // The environment takes precedence over confirmRotate: while the code comes from the
    // environment, neither the offer nor the confirmation is chosen.
    if (setByEnvironment) {
        return NewCodeLine::setByEnvironment;
    }
    return confirmRotate ? NewCodeLine::confirm : NewCodeLine::offer;
}

QString deckEditingExplanation(bool allowed)
{
    return allowed ? QStringLiteral("Paired devices can change what this computer runs.")
                   : QStringLiteral("Only edits made on this computer (deck.json) apply.");
}

QString keptAsideText(const std::optional<KeptAside::File> &codeFile,
                      const std::optional<KeptAside::File> &idFile)
{
    // Builds the shared first sentence from what was kept, the problem recorded for it and the
    // path it was kept under.
    const auto kept = [](const QString &what, const KeptAside::File &file) {
        return QStringLiteral("Quorvel couldn't read its %1 as it was (%2) and kept it as %3.")
            .arg(what, file.problem, PairingCodeFile::shownPath(file.keptAs));
    };
    QStringList lines;
    if (codeFile)
        lines.append(kept(QStringLiteral("pairing code file"), *codeFile) +
                     QStringLiteral(" This is a new code: devices paired before need it, unless "
                                    "you put the old code back in ") +
                     PairingCodeFile::shownPath(codeFile->path) +
                     QStringLiteral(" and restart Quorvel."));
    if (idFile)
        lines.append(kept(QStringLiteral("host id file"), *idFile) +
                     QStringLiteral(" Devices paired before take this computer for a new one and "
                                    "ask for its code, unless you put the old id back in ") +
                     PairingCodeFile::shownPath(idFile->path) +
                     QStringLiteral(" and restart Quorvel."));
    // One line per file kept aside, joined by newlines. Both files give two lines; neither gives
    // an empty string, which the view uses to hide the notice.
    return lines.join(u'\n');
}

} // namespace Quorvel::HostViewRules
