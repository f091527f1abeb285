#pragma once

#include "QuorvelClientViews/RemoteViewRules.h"

#include <QPointer>
#include <QWidget>

namespace Quorvel {

class HostFinder;
class HostSession;
class RemoteFront;
class SymbolLabel;

// The remote's one-line status: where the connection stands, with a symbol and a colour. It
// follows the session's status, the search (offline, taking long) and the front's remembered
// host; without a finder or a front it reads the status alone.
class ConnectionStatusLabel : public QWidget {
    Q_OBJECT
public:
    ConnectionStatusLabel(RemoteFront *front, HostSession *session, HostFinder *finder,
                          QWidget *parent = nullptr);

    RemoteViewRules::StatusLine line() const { return m_line; }

private:
    void refresh();

    QPointer<RemoteFront> m_front;
    QPointer<HostSession> m_session;
    QPointer<HostFinder> m_finder;
    SymbolLabel *m_label;
    RemoteViewRules::StatusLine m_line;
};

} // namespace Quorvel
