/*
 * Stacks the remote's surface from top to bottom: the connection status, one main page (pairing,
 * deck or not connected), the last notice, the host list and the edit button, each with its
 * divider. refresh asks RemoteViewRules::rootParts which parts show. The answer rests on the
 * session's status and deck, whether a notice exists, how many hosts were found and whether an
 * edit callback was given. refresh runs whenever any of these change. Any part may be null, and
 * without a session refresh does nothing. Showing the view starts the host search through the
 * front.
 */
#include "QuorvelClientViews/ClientRootView.h"

#include "QuorvelClientUI/HostFinder.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelClientViews/ConnectionStatusLabel.h"
#include "QuorvelClientViews/DeckView.h"
#include "QuorvelClientViews/HostListView.h"
#include "QuorvelClientViews/NotConnectedView.h"
#include "QuorvelClientViews/PairingView.h"
#include "QuorvelWidgets/BorderlessButton.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/FirstTabStop.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int rootStackSpacing = 10;
constexpr int padding = 12;
// The surface's width, padding included.
constexpr int surfaceWidth = 280;

// Pages one at a time, as tall as the page shown. Qt's stacked layout answers its sizes and its
// height for a width with its tallest page, hidden ones included; a layout asks a widget that has
// a layout through that layout, so the menu, as tall as its content at its width, kept the room
// of a long deck for the short pairing view that replaced it.
class CurrentPageLayout : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;
    QSize sizeHint() const override
    {
        return currentWidget() ? currentWidget()->sizeHint() : QSize(0, 0);
    }
    QSize minimumSize() const override
    {
        const QWidget *page = currentWidget();
        // In each dimension, the larger of the page's minimum size hint and any minimum set on it.
        return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QSize(0, 0);
    }
    bool hasHeightForWidth() const override
    {
        return currentWidget() && currentWidget()->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        // -1 is Qt's answer for no height-for-width, so callers fall back to the size hint.
        return hasHeightForWidth() ? currentWidget()->heightForWidth(width) : -1;
    }
};

} // namespace

ClientRootView::ClientRootView(const RemoteParts &parts, std::function<void()> onEditDeck,
                               QWidget *parent)
    : QWidget(parent), m_front(parts.front), m_finder(parts.finder), m_session(parts.session),
      m_marks(parts.marks), m_onEditDeck(std::move(onEditDeck)),
      m_status(new ConnectionStatusLabel(parts.front, parts.session, parts.finder, this)),
      m_statusDivider(new Divider(this)), m_main(new QWidget(this)),
      m_pages(new CurrentPageLayout(m_main)),
      m_pairing(new PairingView(parts.front, parts.session, parts.codes, m_main)),
      m_deck(new DeckView(parts.session, parts.marks, m_main)),
      m_notConnected(new NotConnectedView(parts, true, m_main)), m_noticeDivider(new Divider(this)),
      m_notice(new PlainLabel({}, TextStyle::caption2, StatusTone::secondary, this)),
      m_hostsDivider(new Divider(this)),
      m_hostsLabel(
          new PlainLabel(QStringLiteral("Hosts"), TextStyle::caption, StatusTone::secondary, this)),
      m_hostList(new HostListView(parts, this)), m_editDivider(new Divider(this)),
      m_edit(new BorderlessButton(QStringLiteral("Edit Actions\u2026"), TextStyle::caption,
                                  StatusTone::none, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(rootStackSpacing);
    applyTextStyle(m_status, TextStyle::caption);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_pairing);
    m_pages->addWidget(m_deck);
    m_pages->addWidget(m_notConnected);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setReachableWhenCut(true);

    layout->addWidget(m_status);
    layout->addWidget(m_statusDivider);
    layout->addWidget(m_main);
    layout->addWidget(m_noticeDivider);
    layout->addWidget(m_notice);
    layout->addWidget(m_hostsDivider);
    layout->addWidget(m_hostsLabel);
    layout->addWidget(m_hostList);
    layout->addWidget(m_editDivider);
    layout->addWidget(m_edit, 0, Qt::AlignLeft);
    layout->addStretch();

    // Without a callback a click does nothing; rootParts is also told whether one exists and
    // decides whether the button shows.
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (m_onEditDeck)
            m_onEditDeck();
    });
    if (m_session) {
        // The status and the deck decide the main page, so a change to either reruns refresh.
        for (auto signal : {&HostSession::statusChanged, &HostSession::deckChanged})
            connect(m_session, signal, this, &ClientRootView::refresh);
    }
    if (m_marks)
        connect(m_marks, &RunMarks::lastNoticeChanged, this, &ClientRootView::refresh);
    if (m_finder)
        connect(m_finder, &HostFinder::hostsChanged, this, &ClientRootView::refresh);
    refresh();
}

QSize ClientRootView::sizeHint() const
{
    // The width is what widthForFont gives for surfaceWidth at this font. The height follows from
    // that width, or from QWidget's own hint when no height-for-width answer (-1) comes back.
    const int width = widthForFont(surfaceWidth, font());
    const int height = heightForWidth(width);
    return {width, height >= 0 ? height : QWidget::sizeHint().height()};
}

QString ClientRootView::noticeText() const
{
    // Empty while the notice is hidden, even if the label still holds its last text.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

DeckView *ClientRootView::shownDeckView() const
{
    if (m_pages->currentWidget() == m_deck)
        return m_deck;
    // The not-connected page may show a preview deck; it counts only while it is visible within
    // this view.
    if (m_pages->currentWidget() == m_notConnected && m_notConnected->preview()->isVisibleTo(this))
        return m_notConnected->preview();
    return nullptr;
}

void ClientRootView::showEvent(QShowEvent *event)
{
    // Each show asks the front to search; start does nothing while a search is already running.
    if (m_front) {
        m_front->start();
    }
    QWidget::showEvent(event);
}

void ClientRootView::refresh()
{
    // Without a session the pages and parts stay as they were built.
    if (!m_session) {
        return;
    }
    const std::optional<QString> notice = m_marks ? m_marks->lastNotice() : std::nullopt;
    m_parts = RemoteViewRules::rootParts(
        m_session->status(), m_session->deck().has_value(), notice.has_value(),
        m_finder ? m_finder->hosts().size() : 0, bool(m_onEditDeck));
    using Main = RemoteViewRules::RootParts::Main;
    // The code typed in was right: the keys go on to the host's first action once it shows.
    const QWidget *focused = QApplication::focusWidget();
    // The flag stays set across the refreshes in between, until a deck with rows is the page
    // shown.
    if (m_parts.main != Main::pairing && focused && m_pairing->isAncestorOf(focused))
        m_focusFirstAction = true;
    m_status->setVisible(m_parts.header);
    m_statusDivider->setVisible(m_parts.header);
    if (m_parts.main == Main::pairing) {
        m_pages->setCurrentWidget(m_pairing);
    } else if (m_parts.main == Main::deck) {
        m_pages->setCurrentWidget(m_deck);
    } else {
        m_pages->setCurrentWidget(m_notConnected);
    }
    // The page shown decides the height.
    m_pages->invalidate();
    m_main->updateGeometry();
    m_noticeDivider->setVisible(m_parts.notice);
    m_notice->setVisible(m_parts.notice);
    const std::optional<RunNotice> run = m_marks ? m_marks->lastRunNotice() : std::nullopt;
    // Wrapping follows the run result. With no notice, the text is built from an empty string and
    // the run result.
    m_notice->setWrapping(RemoteViewRules::noticeLines(run));
    m_notice->setText(RemoteViewRules::noticeText(notice.value_or(QString()), run));
    m_hostsDivider->setVisible(m_parts.hosts);
    m_hostsLabel->setVisible(m_parts.hosts);
    m_hostList->setVisible(m_parts.hosts);
    m_editDivider->setVisible(m_parts.edit);
    m_edit->setVisible(m_parts.edit);
    if (m_focusFirstAction && m_parts.main == Main::deck && !m_deck->rows().isEmpty()) {
        // Cleared before queuing, so later refreshes do not queue a second move of the focus.
        m_focusFirstAction = false;
        // Once the new rows have shown: a hidden control takes no focus.
        QMetaObject::invokeMethod(this, &ClientRootView::focusFirstAction, Qt::QueuedConnection);
    }
}

void ClientRootView::focusFirstAction()
{
    // By the time the queued call runs, the view may be hidden or the page changed; the focus is
    // then left where it is.
    if (!isVisible() || m_pages->currentWidget() != m_deck)
        return;
    if (QWidget *stop = firstTabStop(m_deck)) {
        // Keys brought the user here, so the ring shows where they went.
        stop->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        stop->setFocus(Qt::TabFocusReason);
    }
}

} // namespace Quorvel
