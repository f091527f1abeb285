#pragma once

#include "QuorvelClientUI/Editor/DeckEditorClient.h"

namespace Quorvel {

class HostSession;

// The deck editor's view of a real session with a host: every value and request passes straight
// through.
class SessionEditorClient : public DeckEditorClient {
    Q_OBJECT

public:
    // The session must outlive this adapter.
    explicit SessionEditorClient(HostSession &session, QObject *parent = nullptr);

    ClientConnectionStatus status() const override;
    std::optional<Deck> deck() const override;
    std::optional<HostInfo> hostInfo() const override;
    std::optional<HostCatalog> catalog() const override;
    bool canEditDeck() const override;

    void updateDeck(const Deck &deck, QObject *context,
                    std::function<void(QStringList)> onDone) override;
    void check(const StatusCheck &statusCheck, QObject *context,
               std::function<void(ClientTestOutcome)> onDone) override;
    void requestCatalog() override;

protected:
    void sendTest(const Action &action, QObject *context,
                  std::function<void(ClientTestOutcome)> onDone) override;

private:
    HostSession &m_session;
};

} // namespace Quorvel
