/*
 * Shows the host's activity log as one of three contents: a not-hosting panel when there is no
 * host, an empty state when the log has no entries, or a scrolled list of ActivityRow widgets.
 * rebuild picks and builds the content, and runs again whenever the app's host changes.
 * activityChanged, connected to the current host's log, rebuilds only when the kind of content
 * must change, and otherwise updates the list in place. updateRows reuses rows by entry id and
 * keeps the row the reader is looking at in the same place on screen while rows come and go above
 * it.
 */
#include "QuorvelSetup/ActivitySettings.h"

#include "Quorvel/AppState.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"
#include "QuorvelSetup/ActivityRow.h"
#include "QuorvelSetup/NotHosting.h"
#include "QuorvelWidgets/EmptyState.h"
#include "QuorvelWidgets/PageScroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

QWidget *nothingYet()
{
    return new EmptyState(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Nothing yet"),
                          QStringLiteral("Actions your devices run on this computer, and devices "
                                         "connecting or being turned away, show up here."));
}

} // namespace

ActivitySettings::ActivitySettings(AppState &app, QWidget *parent)
    : QWidget(parent), m_app(app), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&app, &AppState::hostChanged, this, &ActivitySettings::rebuild);
    rebuild();
}

void ActivitySettings::rebuild()
{
    // The old content leaves the layout and is hidden at once, but is deleted through deleteLater,
    // once control is back in the event loop.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // Every pointer into the old content is cleared, so none points into the widget being deleted.
    m_notHosting = nullptr;
    m_nothingYet = false;
    m_rows.clear();
    m_scroll = nullptr;
    m_rowsLayout = nullptr;
    m_anchor = nullptr;
    // The log's signal moves only when the host itself changed, so a rebuild for the same host
    // does not connect it twice.
    if (m_host != m_app.host()) {
        if (m_host)
            disconnect(&m_host->activityLog(), nullptr, this, nullptr);
        m_host = m_app.host();
        if (m_host)
            connect(&m_host->activityLog(), &HostActivityLog::changed, this,
                    &ActivitySettings::activityChanged);
    }
    if (!m_host) {
        m_notHosting = new NotHosting(m_app);
        m_content = m_notHosting;
    } else if (m_host->activityLog().entries().isEmpty()) {
        m_nothingYet = true;
        m_content = nothingYet();
    } else {
        auto *list = new QWidget;
        m_rowsLayout = new QVBoxLayout(list);
        // The stretch below the rows keeps them at the top when there are too few to fill the
        // view; rows go in at indexes before it.
        m_rowsLayout->addStretch(1);
        m_scroll = new PageScroll(list);
        // Framed, and a stop of its own: its rows take no keys, and the keys scroll it.
        m_scroll->setFrameShape(QFrame::StyledPanel);
        m_scroll->setFocusPolicy(Qt::StrongFocus);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // The list grows after its rows change, once its layout has run.
        connect(bar, &QScrollBar::rangeChanged, this, &ActivitySettings::keepAnchorInPlace);
        // The reader moved on: where they are now is theirs.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_anchor = nullptr; });
        m_content = m_scroll;
        updateRows();
    }
    m_layout->addWidget(m_content);
}

void ActivitySettings::activityChanged()
{
    const bool showsList = m_rowsLayout != nullptr;
    // The list is shown exactly when there is a host with entries; when that no longer matches
    // what is shown, as when the first entry arrives or the log empties, the whole content is
    // rebuilt.
    if (showsList != (m_host && !m_host->activityLog().entries().isEmpty())) {
        rebuild();
        return;
    }
    if (showsList)
        updateRows();
}

void ActivitySettings::updateRows()
{
    // When the view is scrolled down, the anchor is the first row whose bottom reaches the top of
    // the view, with its offset from it. At the top no anchor is taken, so new rows above come
    // into sight. For example, with the bar at 120 and a row from y 100 to 150, that row is the
    // anchor with offset -20.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_anchor = nullptr;
    if (bar->value() > 0) {
        for (ActivityRow *row : std::as_const(m_rows)) {
            if (row->geometry().bottom() >= bar->value()) {
                m_anchor = row;
                m_anchorOffset = row->y() - bar->value();
                break;
            }
        }
    }

    // Keyed by entry id, an entry that stays keeps its widget; what is left in kept afterwards is
    // only the rows whose entries are gone.
    QHash<QUuid, ActivityRow *> kept;
    for (ActivityRow *row : std::as_const(m_rows))
        kept.insert(row->entryID(), row);
    QList<ActivityRow *> rows;
    for (const HostActivity &entry : m_host->activityLog().entries()) {
        ActivityRow *row = kept.take(entry.id);
        rows.append(row ? row : new ActivityRow(entry));
    }
    for (ActivityRow *gone : std::as_const(kept)) {
        // A removed anchor leaves nothing to hold in place, so the view stays where it is.
        if (gone == m_anchor)
            m_anchor = nullptr;
        m_rowsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Rows are put in the log's order, and only those not already at their index are moved.
    for (qsizetype index = 0; index < rows.size(); ++index) {
        ActivityRow *row = rows.at(index);
        if (m_rowsLayout->indexOf(row) == index)
            continue;
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->insertWidget(int(index), row);
    }
    m_rows = rows;
    keepAnchorInPlace();
}

void ActivitySettings::keepAnchorInPlace()
{
    if (!m_anchor || !m_scroll)
        return;
    // The layout runs at once so that the anchor's y is already its new place; the later
    // rangeChanged call does this again once the list has grown.
    m_scroll->widget()->layout()->activate();
    // The anchor's new y minus its offset: with offset -20 and the anchor now at y 300, the view
    // scrolls to 320.
    m_scroll->verticalScrollBar()->setValue(m_anchor->y() - m_anchorOffset);
}

} // namespace Quorvel
