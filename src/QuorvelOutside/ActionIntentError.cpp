/*
 * Builds the errors a script or link receives. Each error pairs one of four cases with the
 * finished text the caller shows. dbusName() turns the case into the bus error name. unusableID()
 * checks an id locally before any host is asked, and returns nothing when the id might name an
 * action.
 */
#include "QuorvelOutside/ActionIntentError.h"

#include "QuorvelCore/Link/DeviceText.h"

namespace Quorvel {

ActionIntentError ActionIntentError::notConnected(const QString &hostName)
{
    return {Case::notConnected,
            QStringLiteral("Couldn't reach ") + hostName +
                QStringLiteral(". It may be asleep or turned off, or on a different network from "
                               "this device.")};
}

ActionIntentError ActionIntentError::notPaired(const QString &hostName,
                                               const std::optional<QString> &reason)
{
    // This error is filed under notConnected, so a bus caller gets the NotConnected name. The
    // reason, when given, goes between the two sentences with a leading space.
    return {Case::notConnected, hostName + QStringLiteral(" isn't paired with this computer.") +
                                    (reason ? QStringLiteral(" ") + *reason : QString()) +
                                    QStringLiteral(" Enter its pairing code in Quorvel.")};
}

ActionIntentError ActionIntentError::noSuchAction(const QString &actionID, const QString &hostName)
{
    return {Case::noSuchAction,
            hostName + QStringLiteral(" has no action ") + actionID + QStringLiteral(" any more.")};
}

ActionIntentError ActionIntentError::alikeOnTheBus(const QString &firstID, const QString &secondID)
{
    // Two ids that the bus cannot tell apart count as noSuchAction, because neither id can be
    // reached by a call.
    return {Case::noSuchAction,
            QStringLiteral("Two actions, %1 and %2, have ids that a call on the bus can't tell "
                           "apart: give one of them another id.")
                .arg(firstID, secondID)};
}

ActionIntentError ActionIntentError::wrongKind(const QString &title, const QString &reason)
{
    // wrongKind("Lamp", "is a readout") gives "Lamp is a readout.", so reason must read on from
    // the title.
    return {Case::wrongKind, title + u' ' + reason + u'.'};
}

ActionIntentError ActionIntentError::failed(const QString &title, const QString &message)
{
    return {Case::failed, title + QStringLiteral(" didn't work: ") + message};
}

std::optional<ActionIntentError> ActionIntentError::unusableID(const QString &actionID)
{
    // The empty id is checked before the length, and neither message quotes the id, so an overlong
    // id never appears in the text.
    if (actionID.isEmpty())
        return ActionIntentError{Case::noSuchAction,
                                 QStringLiteral("No action was named: the id is empty.")};
    // size() counts UTF-16 code units, so a character outside the basic plane counts twice against
    // the limit.
    if (actionID.size() > DeviceText::maxIdLength)
        return overlongID();
    return std::nullopt;
}

ActionIntentError ActionIntentError::overlongID()
{
    return {Case::noSuchAction,
            QStringLiteral("No action has an id that long: ids have at most %1 characters.")
                .arg(DeviceText::maxIdLength)};
}

QString ActionIntentError::dbusName() const
{
    QString name;
    switch (kind) {
    case Case::notConnected:
        name = QStringLiteral("NotConnected");
        break;
    case Case::noSuchAction:
        name = QStringLiteral("NoSuchAction");
        break;
    case Case::wrongKind:
        name = QStringLiteral("WrongKind");
        break;
    case Case::failed:
        name = QStringLiteral("Failed");
        break;
    }
    // For example, Case::wrongKind gives "com.vantrel.quorvel.Error.WrongKind".
    return QStringLiteral("com.vantrel.quorvel.Error.") + name;
}

} // namespace Quorvel
