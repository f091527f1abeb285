#pragma once

#include "QuorvelClientUI/RemoteParts.h"
#include "QuorvelClientViews/RemoteViewRules.h"

#include <QPointer>
#include <QWidget>

namespace Quorvel {

class ControlRow;
class DeckView;
class HostListView;
class PlainLabel;
class NetworkNotice;
class BusyLine;

// What the remote shows without a connection: offline, looking for or unable to reach the
// remembered host (with a greyed copy of its last actions), or the list of hosts. Says nothing
// without the parts' front and finder.
class NotConnectedView : public QWidget {
    Q_OBJECT
public:
    NotConnectedView(const RemoteParts &parts, bool showsHostList, QWidget *parent = nullptr);

    RemoteViewRules::NotConnectedCase shownCase() const { return m_case; }
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString lookingForText() const;
    // The greyed rows made, in deck order; empty while no preview is shown.
    QList<ControlRow *> previewRows() const;
    // The greyed copy of the last actions; hidden while it is not shown.
    DeckView *preview() const { return m_preview; }
    bool showsOtherHosts() const;
    HostListView *hostList() const { return m_hostList; }

private:
    void refresh();

    QPointer<RemoteFront> m_front;
    QPointer<HostFinder> m_finder;
    QPointer<HostSession> m_session;
    bool m_showsHostList;
    RemoteViewRules::NotConnectedCase m_case = RemoteViewRules::NotConnectedCase::nothing;
    NetworkNotice *m_notice;
    BusyLine *m_looking;
    DeckView *m_preview;
    PlainLabel *m_otherHosts;
    HostListView *m_hostList;
};

} // namespace Quorvel
