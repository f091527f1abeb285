/*
 * Lists the finder's hosts as clickable rows and keeps three things in step with outside signals:
 * the rows with the finder's host list, each row's mark with the session's status, and the notice
 * or searching line with where the search stands. syncHosts rebuilds every row only when the host
 * list differs in length or in any entry, and it refreshes the marks either way. refreshNotice
 * picks one search notice from three of the finder's flags. A click asks the front to connect, and
 * a right click opens a menu whose only item forgets the host's stored code; the code cache is
 * then refreshed.
 */
#include "QuorvelClientViews/HostListView.h"

#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientViews/BusyLine.h"
#include "QuorvelClientViews/HostRow.h"
#include "QuorvelClientViews/NetworkNotice.h"
#include "QuorvelClientViews/RemoteViewRules.h"
#include "QuorvelClientViews/StoredCodeCache.h"

#include <QMenu>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Space between the notice's title and its message, passed to NetworkNotice.
constexpr int hostListNoticeSpacing = 6;

// Shared by the menu and menuItems(), so the two list the same text.
const QString forgetItem = QStringLiteral("Forget Pairing Code");

} // namespace

HostListView::HostListView(const RemoteParts &parts, QWidget *parent)
    : QWidget(parent), m_front(parts.front), m_finder(parts.finder), m_session(parts.session),
      m_codes(new StoredCodeCache(parts.finder, parts.session, parts.codes, this)),
      m_notice(new NetworkNotice(hostListNoticeSpacing, this)),
      m_searching(
          new BusyLine(QStringLiteral("Searching for hosts on the local network\u2026"), this)),
      m_rowsBox(new QWidget(this)), m_rowsLayout(new QVBoxLayout(m_rowsBox))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notice);
    layout->addWidget(m_searching);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addWidget(m_rowsBox);

    if (m_finder) {
        // Connections run in the order made, so hostsChanged rebuilds the rows before the notice
        // is worked out again; the notice also depends on whether the host list is empty.
        connect(m_finder, &HostFinder::hostsChanged, this, &HostListView::syncHosts);
        for (auto signal : {&HostFinder::hostsChanged, &HostFinder::localNetworkBlockedChanged,
                            &HostFinder::searchIsTakingLongChanged}) {
            connect(m_finder, signal, this, &HostListView::refreshNotice);
        }
    }
    if (m_session)
        connect(m_session, &HostSession::statusChanged, this, &HostListView::refreshMarks);
    // Fills the view from the state already held, since the signals report only later changes.
    syncHosts();
    refreshNotice();
}

QList<HostRow *> HostListView::rows() const
{
    return m_rows;
}

QString HostListView::noticeTitle() const
{
    return m_notice->isHidden() ? QString() : m_notice->title();
}

bool HostListView::showsSearching() const
{
    return !m_searching->isHidden();
}

QStringList HostListView::menuItems(const HostRow *row) const
{
    if (row && m_codes->hasCode(row->host())) {
        return {forgetItem};
    }
    return {};
}

void HostListView::syncHosts()
{
    if (!m_finder) {
        return;
    }
    const QList<DiscoveredHost> &hosts = m_finder->hosts();
    // Compared entry by entry in order. The same hosts in a new order count as different and
    // rebuild every row, while [A, B] against rows for [A, B] keeps them all.
    bool same = hosts.size() == m_rows.size();
    for (qsizetype i = 0; same && i < hosts.size(); ++i)
        same = m_rows[i]->host() == hosts[i];
    if (!same) {
        // A deleted widget leaves its layout. Each row's lambdas are connected with the row as
        // sender, so they go with it.
        qDeleteAll(m_rows);
        m_rows.clear();
        for (const DiscoveredHost &host : hosts) {
            auto *row = new HostRow(host, m_rowsBox);
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            // Without a front the click does nothing.
            connect(row, &HostRow::clicked, this, [this, row] {
                if (m_front)
                    m_front->connectTo(row->host());
            });
            connect(row, &HostRow::customContextMenuRequested, this,
                    [this, row](const QPoint &position) { showMenu(row, position); });
            m_rowsLayout->addWidget(row);
            m_rows.append(row);
        }
    }
    // With no hosts the box hides, leaving only the notice or the searching line.
    m_rowsBox->setHidden(m_rows.isEmpty());
    // Runs whether or not the rows were rebuilt, so new rows get their marks at once.
    refreshMarks();
}

void HostListView::refreshMarks()
{
    if (!m_session) {
        return;
    }
    for (HostRow *row : std::as_const(m_rows))
        row->setMark(RemoteViewRules::hostMark(m_session->status(), row->host()));
}

void HostListView::refreshNotice()
{
    if (!m_finder) {
        return;
    }
    using Notice = RemoteViewRules::SearchNotice;
    // The searching line and the notice take different cases, so they never show together; any
    // other case hides both.
    const Notice notice =
        RemoteViewRules::searchNotice(m_finder->hosts().isEmpty(), m_finder->localNetworkBlocked(),
                                      m_finder->searchIsTakingLong());
    m_searching->setVisible(notice == Notice::searching);
    m_notice->setVisible(notice == Notice::blocked || notice == Notice::takingLong);
    // Text is set only in the two cases that show the notice. Otherwise the old text stays while
    // hidden, and noticeTitle() reports empty then.
    if (notice == Notice::blocked) {
        m_notice->set(
            QStringLiteral("wifi.exclamationmark"),
            QStringLiteral("Quorvel can't see your local network."), StatusTone::orange,
            QStringLiteral("The discovery service (avahi-daemon) is not running. Once it runs, "
                           "Quorvel finds your hosts by itself."));
    } else if (notice == Notice::takingLong) {
        m_notice->set(
            QStringLiteral("wifi.exclamationmark"), QStringLiteral("No hosts found yet."),
            StatusTone::orange,
            QStringLiteral("Check that Quorvel is running on the host computer, on this same "
                           "network, and that no firewall blocks mDNS (UDP 5353)."));
    }
}

void HostListView::showMenu(HostRow *row, const QPoint &position)
{
    const QStringList items = menuItems(row);
    // No menu at all when the row's host has no stored code.
    if (items.isEmpty()) {
        return;
    }
    // Opened and answered without an event loop of its own: a status change may make the page
    // that holds this list again while the menu is open, and the menu goes with the list.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *forget = menu->addAction(forgetItem);
    // Held by QPointer: if syncHosts deletes the row while the menu is open, choosing the item
    // does nothing.
    connect(forget, &QAction::triggered, this, [this, row = QPointer<HostRow>(row)] {
        if (row)
            this->forget(row);
    });
    // popup() returns at once; the menu deletes itself on close.
    menu->popup(row->mapToGlobal(position));
}

void HostListView::forget(const HostRow *row)
{
    if (m_front && row) {
        // Afterwards the code cache that menuItems() consults is refreshed.
        m_front->forgetPairingCode(row->host());
        m_codes->refresh();
    }
}

} // namespace Quorvel
