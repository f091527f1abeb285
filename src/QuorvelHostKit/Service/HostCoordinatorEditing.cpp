// Requests of deck editors: the editing gate and replacing the whole deck.

#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Model/DeckValidator.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostRefusals.h"
#include "QuorvelHostKit/Service/HostSettings.h"

namespace Quorvel {

bool HostCoordinator::mayEdit(const QUuid &client) const
{
    return m_editingSetting.allowed() || m_door->clients().isLocalEditor(client);
}

bool HostCoordinator::checkEditingAllowed(const QUuid &client)
{
    m_editingSetting.reload();
    if (mayEdit(client)) {
        return true;
    }
    m_server->send(Message(Message::Error{Message::ErrorCode::deckEditingDisabled,
                                          HostRefusals::editingOff(m_hostName)}),
                   client);
    return false;
}

void HostCoordinator::updateDeck(const QString &requestID, const Deck &deck, const QUuid &client)
{
    const auto answer = [this, requestID, client](bool ok, const QStringList &problems) {
        m_server->send(Message(Message::DeckUpdateResult{requestID, ok, problems}), client);
    };
    m_editingSetting.reload();
    const QString device = m_door->deviceName(client);
    if (!mayEdit(client)) {
        qCInfo(lcHostCoordinator, "Refused deck update from %s: editing from other devices is off",
               qUtf8Printable(OutsideText::forLog(device)));
        m_activityLog.add(HostActivity::make(
            device,
            QStringLiteral("Refused changes to the actions: editing from other devices is off"),
            HostActivity::Outcome::failed));
        answer(false, {HostRefusals::editingOffWithHowTo(m_hostName, HostSettings::filePath())});
        return;
    }

    QStringList problems = DeckValidator::problems(deck);
    // The host escapes more than a device may have sent, so a deck that just fit in the
    // request could still be too large to reach the devices. Encoded once: the same message
    // goes to the devices.
    QString message;
    if (const std::optional<QString> tooLarge = DeckStore::deckMessageProblem(deck, &message)) {
        problems.append(*tooLarge);
    }
    if (!problems.isEmpty()) {
        m_activityLog.add(
            HostActivity::make(device, QStringLiteral("Refused changes to the actions"),
                               HostActivity::Outcome::failed, problems.join(QLatin1Char(' '))));
        answer(false, problems);
        return;
    }

    QString error;
    if (!m_deckFile.save(deck, device, &error)) {
        qCWarning(lcHostCoordinator, "Couldn't save the actions from %s: %s",
                  qUtf8Printable(OutsideText::forLog(device)), qUtf8Printable(error));
        m_activityLog.add(HostActivity::make(device, QStringLiteral("Couldn't save the actions"),
                                             HostActivity::Outcome::failed, error));
        answer(false, {QStringLiteral("Couldn't save the actions: ") + error});
        return;
    }
    qCInfo(lcHostCoordinator, "Deck replaced by %s", qUtf8Printable(OutsideText::forLog(device)));
    m_activityLog.setLastLog(QStringLiteral("Actions updated by ") + device);
    m_activityLog.add(HostActivity::make(device, QStringLiteral("Changed the actions"),
                                         HostActivity::Outcome::ok));
    answer(true, {});
    m_deckInForce.apply(deck, std::move(message));
}

} // namespace Quorvel
