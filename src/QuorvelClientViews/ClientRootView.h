#pragma once

#include "QuorvelClientUI/RemoteParts.h"
#include "QuorvelClientViews/RemoteViewRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace Quorvel {

class BorderlessButton;
class ConnectionStatusLabel;
class DeckView;
class Divider;
class HostListView;
class NotConnectedView;
class PairingView;
class PlainLabel;

// The remote role's whole surface: the status line, then pairing, the host's actions or what
// stands instead of them, the last notice, the other hosts and the way to the deck editor. Its
// views each take the parts they use. Showing it starts the front's search; it never stops or
// disconnects it. Says nothing without the parts' session.
class ClientRootView : public QWidget {
    Q_OBJECT
public:
    // Without onEditDeck there is no "Edit Actions…" button.
    ClientRootView(const RemoteParts &parts, std::function<void()> onEditDeck = {},
                   QWidget *parent = nullptr);

    const RemoteViewRules::RootParts &parts() const { return m_parts; }
    ConnectionStatusLabel *statusLabel() const { return m_status; }
    DeckView *deckView() const { return m_deck; }
    // The actions shown now, live or the greyed copy of the last ones; none while neither is.
    DeckView *shownDeckView() const;
    PairingView *pairingView() const { return m_pairing; }
    NotConnectedView *notConnectedView() const { return m_notConnected; }
    HostListView *hostList() const { return m_hostList; }
    BorderlessButton *editButton() const { return m_edit; }
    QString noticeText() const;
    // As wide as the menu was drawn for, wider in step with a larger font; in the menu it takes
    // the menu's width.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void focusFirstAction();

    QPointer<RemoteFront> m_front;
    QPointer<HostFinder> m_finder;
    QPointer<HostSession> m_session;
    QPointer<RunMarks> m_marks;
    std::function<void()> m_onEditDeck;
    RemoteViewRules::RootParts m_parts;
    ConnectionStatusLabel *m_status;
    Divider *m_statusDivider;
    // The main part's pages, one shown at a time.
    QWidget *m_main;
    QStackedLayout *m_pages;
    PairingView *m_pairing;
    DeckView *m_deck;
    NotConnectedView *m_notConnected;
    Divider *m_noticeDivider;
    PlainLabel *m_notice;
    Divider *m_hostsDivider;
    PlainLabel *m_hostsLabel;
    HostListView *m_hostList;
    Divider *m_editDivider;
    BorderlessButton *m_edit;
    // The pairing view held the keys when the code was taken: they go on to the first action.
    bool m_focusFirstAction = false;
};

} // namespace Quorvel
