// Requests of deck editors: the editing gate and replacing the whole deck.

#include "QuorvelHostKit/Service/HostCoordinator.h"

#include "Platform/Text/OutsideText.h"
#include "QuorvelHostKit/HostKitLogging.h"
#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostRefusals.h"
#include "QuorvelHostKit/Service/HostSettings.h"

#include <coroutine>

namespace Quorvel {

namespace {

// Waits for a device's deck to be checked aside.
class DeckCheckAwaiter {
public:
    DeckCheckAwaiter(HostDeckInForce &inForce, Deck deck)
        : m_inForce(inForce), m_deck(std::move(deck))
    {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_inForce.checkDeviceDeck(std::move(m_deck),
                                  [this, waiter](DeckParseAside::Outcome outcome) {
                                      m_outcome = std::move(outcome);
                                      waiter.resume();
                                  });
    }
    DeckParseAside::Outcome await_resume() { return std::move(*m_outcome); }

private:
    HostDeckInForce &m_inForce;
    Deck m_deck;
    std::optional<DeckParseAside::Outcome> m_outcome;
};

} // namespace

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

QCoro::Task<> HostCoordinator::updateDeck(QString requestID, Deck deck, QUuid client)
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
        co_return;
    }

    // Checked, encoded once (the same message goes to the devices) and indexed aside, after
    // every edit of the deck file taken before it.
    const quint64 start = m_starts;
    DeckParseAside::Outcome checked = co_await DeckCheckAwaiter(m_deckInForce, std::move(deck));
    // The coordinator is being destroyed: nothing of it may be touched any more.
    if (checked.abandoned)
        co_return;
    // The host stopped meanwhile, whether or not it started again: the device is gone with the
    // connections of that start, and nothing changes on a host that was off.
    if (!m_running || start != m_starts)
        co_return;
    if (!checked.deck) {
        m_activityLog.add(HostActivity::make(
            device, QStringLiteral("Refused changes to the actions"), HostActivity::Outcome::failed,
            checked.problems.join(QLatin1Char(' '))));
        answer(false, checked.problems);
        co_return;
    }

    // The deck file is replaced only as the deck in force came from it. An edit taken after this
    // deck came (put in force next, or refused), or one on disk not taken yet (the save compares
    // the file's bytes), stands; so does a file that can't be read. The device hears that its
    // deck was not saved, and nothing of it is put in force: what is in force is what the file
    // holds.
    QString error;
    const bool saved =
        !checked.fileEditedSince &&
        (checked.fileBytes.isEmpty()
             ? m_deckFile.save(*checked.deck, device, &error).has_value()
             : m_deckFile.save(*checked.deck, checked.fileBytes, device, &error).has_value());
    if (!saved) {
        if (checked.fileEditedSince)
            error = HostDeckFile::editedHere();
        qCWarning(lcHostCoordinator, "Couldn't save the actions from %s: %s",
                  qUtf8Printable(OutsideText::forLog(device)), qUtf8Printable(error));
        m_activityLog.add(HostActivity::make(device, QStringLiteral("Couldn't save the actions"),
                                             HostActivity::Outcome::failed, error));
        answer(false, {QStringLiteral("Couldn't save the actions: ") + error});
        co_return;
    }
    qCInfo(lcHostCoordinator, "Deck replaced by %s", qUtf8Printable(OutsideText::forLog(device)));
    m_activityLog.setLastLog(QStringLiteral("Actions updated by ") + device);
    m_activityLog.add(HostActivity::make(device, QStringLiteral("Changed the actions"),
                                         HostActivity::Outcome::ok));
    answer(true, {});
    m_deckInForce.putInForce(std::move(checked));
}

} // namespace Quorvel
