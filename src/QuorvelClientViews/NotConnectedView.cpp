#include "QuorvelClientViews/NotConnectedView.h"

#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientViews/BusyLine.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/NetworkNotice.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int notConnectedStackSpacing = 10;
constexpr int notConnectedNoticeSpacing = 4;

} // namespace

NotConnectedView::NotConnectedView(const RemoteParts &parts, bool showsHostList, QWidget *parent)
    : QWidget(parent), m_front(parts.front), m_finder(parts.finder),
      m_session(parts.session), m_showsHostList(showsHostList),
      m_notice(new NetworkNotice(notConnectedNoticeSpacing, this)),
      m_looking(new BusyLine({}, this)), m_preview(new DeckView(parts.actions(), this)),
      m_otherHosts(new PlainLabel(QStringLiteral("Other hosts here"), TextStyle::caption,
                                  StatusTone::secondary, this)),
      m_hostList(new HostListView(parts, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(notConnectedStackSpacing);
    layout->addWidget(m_notice);
    layout->addWidget(m_looking);

    // The last actions can't be used until the host is back: greyed as anything disabled is,
    // no fainter (faded as well, their titles read at under 2:1).
    m_preview->setEnabled(false);
    layout->addWidget(m_preview);

    layout->addWidget(m_otherHosts);
    layout->addWidget(m_hostList);
    layout->addStretch();

    if (m_front) {
        for (auto signal :
             {&RemoteFront::rememberedHostNameChanged, &RemoteFront::preferredHostKeyChanged}) {
            connect(m_front, signal, this, &NotConnectedView::refresh);
        }
    }
    if (parts.session) {
        for (auto signal : {&HostSession::statusChanged, &HostSession::deckChanged})
            connect(parts.session, signal, this, &NotConnectedView::refresh);
    }
    if (m_finder) {
        for (auto signal : {&HostFinder::isOfflineChanged, &HostFinder::localNetworkBlockedChanged,
                            &HostFinder::searchIsTakingLongChanged, &HostFinder::hostsChanged}) {
            connect(m_finder, signal, this, &NotConnectedView::refresh);
        }
    }
    refresh();
}

QString NotConnectedView::noticeTitle() const
{
    return m_notice->isHidden() ? QString() : m_notice->title();
}

QString NotConnectedView::noticeMessage() const
{
    return m_notice->isHidden() ? QString() : m_notice->message();
}

QString NotConnectedView::lookingForText() const
{
    return m_looking->isHidden() ? QString() : m_looking->text();
}

QList<ControlRow *> NotConnectedView::previewRows() const
{
    return m_preview->isHidden() ? QList<ControlRow *>() : m_preview->rows();
}

bool NotConnectedView::showsOtherHosts() const
{
    return !m_otherHosts->isHidden();
}

void NotConnectedView::refresh()
{
    if (!m_front || !m_finder) {
        return;
    }
    using Case = RemoteViewRules::NotConnectedCase;
    m_case = RemoteViewRules::notConnectedCase(
        m_finder->isOffline(), m_finder->localNetworkBlocked(),
        m_front->isWaitingForRememberedHost(), m_finder->searchIsTakingLong(), m_showsHostList);
    const QString name = RemoteViewRules::rememberedName(m_front->rememberedHostName());

    m_notice->setVisible(m_case == Case::offline || m_case == Case::cantReach);
    if (m_case == Case::offline) {
        m_notice->set(
            QStringLiteral("wifi.slash"), QStringLiteral("This computer is offline."),
            StatusTone::none,
            QStringLiteral("Quorvel reconnects by itself when you're back on a network."));
    } else if (m_case == Case::cantReach) {
        m_notice->set(
            QStringLiteral("wifi.exclamationmark"),
            QStringLiteral("Can't reach ") + name + QLatin1Char('.'), StatusTone::none,
            QStringLiteral("It may be asleep or turned off, or on a different network from "
                           "this computer. Quorvel connects by itself when it's back."));
    }
    m_looking->setVisible(m_case == Case::lookingFor);
    m_looking->setText(QStringLiteral("Looking for %1\u2026").arg(name));

    // Never the live deck: while a host's deck is in hand this view is not what shows, whatever
    // the network is said to be (a host reached while the computer counts as offline sent a
    // deck at the message limit, and this copy was made again for each one).
    const bool remembered =
        (m_case == Case::offline || m_case == Case::cantReach || m_case == Case::lookingFor) &&
        !(m_session && m_session->deck());
    // The greyed copy holds the deck only while it is shown: a connected surface keeps this
    // view in its stack and must not pay for a second copy of the deck.
    if (remembered)
        m_preview->showDeck(m_front->visibleDeck());
    else
        m_preview->showDeck(std::nullopt);
    m_preview->setVisible(remembered && m_preview->rowCount() > 0);
    const bool waiting = m_case == Case::cantReach || m_case == Case::lookingFor;
    const bool otherHosts = waiting && m_showsHostList && !m_finder->hosts().isEmpty();
    m_otherHosts->setVisible(otherHosts);
    m_hostList->setVisible(otherHosts || m_case == Case::hostList);
}

} // namespace Quorvel
