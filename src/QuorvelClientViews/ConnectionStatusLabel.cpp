/*
 * Keeps a one-line connection status, a symbol with text in a tone, in step with the session, the
 * host finder and the front. The constructor wires each source's change signals to refresh and
 * calls it once. refresh gathers what the sources still alive report into StatusInputs, lets
 * RemoteViewRules::statusLine pick the line, and keeps that line for line().
 */
#include "QuorvelClientViews/ConnectionStatusLabel.h"

#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

ConnectionStatusLabel::ConnectionStatusLabel(RemoteFront *front, HostSession *session,
                                             HostFinder *finder, QWidget *parent)
    : QWidget(parent), m_front(front), m_session(session), m_finder(finder),
      m_label(new SymbolLabel({}, {}, TextStyle::caption, StatusTone::secondary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->textLabel()->setWrapping();
    // Only the session's status is followed here; the finder and the front add their own signals
    // below.
    if (m_session)
        connect(m_session, &HostSession::statusChanged, this, &ConnectionStatusLabel::refresh);
    if (m_front) {
        for (auto signal :
             {&RemoteFront::rememberedHostNameChanged, &RemoteFront::preferredHostKeyChanged}) {
            connect(m_front, signal, this, &ConnectionStatusLabel::refresh);
        }
    }
    if (m_finder) {
        for (auto signal : {&HostFinder::isOfflineChanged, &HostFinder::searchIsTakingLongChanged,
                            &HostFinder::hostsChanged}) {
            connect(m_finder, signal, this, &ConnectionStatusLabel::refresh);
        }
    }
    // Fills the label at once rather than waiting for the first change signal.
    refresh();
}

void ConnectionStatusLabel::refresh()
{
    // Without a session nothing is set: the label keeps the empty symbol and text it was made
    // with, and line() keeps its default.
    if (!m_session) {
        return;
    }
    RemoteViewRules::StatusInputs inputs;
    inputs.status = m_session->status();
    // A finder or front that is absent or already deleted (the QPointer reads null) leaves its
    // inputs at the StatusInputs defaults.
    if (m_finder) {
        inputs.isOffline = m_finder->isOffline();
        inputs.searchIsTakingLong = m_finder->searchIsTakingLong();
    }
    if (m_front) {
        inputs.isWaitingForRememberedHost = m_front->isWaitingForRememberedHost();
        inputs.rememberedHostName = m_front->rememberedHostName();
    }
    m_line = RemoteViewRules::statusLine(inputs);
    m_label->set(m_line.symbol, m_line.text, m_line.tone);
}

} // namespace Quorvel
