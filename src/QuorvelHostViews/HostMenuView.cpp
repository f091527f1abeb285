/*
 * Stacks the host's panel from the services in HostParts and keeps it current through their
 * signals. Three refreshers share the work. rebuildRows recreates one HostControlRow per control
 * when the deck changes. refreshStates pushes the latest states into those rows. refreshHeader
 * rewrites the deck name, listener, client count, last log line and file path. Each service is
 * held by QPointer and checked before use, so a missing or destroyed one leaves its lines as they
 * were.
 */
#include "QuorvelHostViews/HostMenuView.h"

#include "QuorvelHostKit/Service/DeckStore.h"
#include "QuorvelHostKit/Service/HostActivityLog.h"
#include "QuorvelHostKit/Service/HostDeckInForce.h"
#include "QuorvelHostKit/Service/HostDoor.h"
#include "QuorvelHostKit/Service/HostFront.h"
#include "QuorvelHostKit/Service/HostListenerStatus.h"
#include "QuorvelHostViews/DeckEditingView.h"
#include "QuorvelHostViews/HostControlRow.h"
#include "QuorvelHostViews/HostViewRules.h"
#include "QuorvelHostViews/LocalNetworkStatusView.h"
#include "QuorvelHostViews/PairingCodeView.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Gap in pixels between the stacked blocks.
constexpr int stackSpacing = 10;
// As a window of its own: an inset on every edge and a fixed width, at an ordinary font (it
// grows with a larger one).
constexpr int windowInset = 12;
constexpr int windowWidth = 300;
// The last log line takes at most two lines.
constexpr int logLines = 2;

} // namespace

HostMenuView::HostMenuView(const HostParts &parts, bool showsQuit, QWidget *parent)
    : QWidget(parent), m_front(parts.front), m_deck(parts.deck), m_listenerStatus(parts.listener),
      m_door(parts.door), m_activity(parts.activity),
      m_deckName(new SymbolLabel(QStringLiteral("rectangle.grid.2x2"), {}, TextStyle::headline,
                                 StatusTone::none, this)),
      m_listener(new PlainLabel({}, TextStyle::caption, StatusTone::secondary, this)),
      m_clients(new PlainLabel({}, TextStyle::caption, StatusTone::none, this)),
      m_localNetwork(new LocalNetworkStatusView(parts.localNetwork, this)),
      m_pairingCode(new PairingCodeView(parts.front, parts.pairingCode, this)),
      m_rowsBox(new QWidget(this)), m_rowsLayout(new QVBoxLayout(m_rowsBox)),
      m_logDivider(new Divider(this)),
      m_lastLog(new PlainLabel({}, TextStyle::caption2, StatusTone::secondary, this)),
      m_deckEditing(new DeckEditingView(parts.editing, parts.deck, this)),
      m_actionsFile(
          new ElidedLabel({}, TextStyle::caption2, StatusTone::tertiary, Qt::ElideMiddle, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(stackSpacing);
    // With showsQuit the panel is its own window, so it gets the inset and a width fixed for its
    // font; otherwise it adds no margins of its own.
    if (showsQuit) {
        layout->setContentsMargins(windowInset, windowInset, windowInset, windowInset);
        setFixedWidth(widthForFont(windowWidth, font()));
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_listener->setWrapping();
    m_lastLog->setWrapping(logLines);

    layout->addWidget(m_deckName);
    layout->addWidget(m_listener);
    layout->addWidget(m_clients);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_localNetwork);
    layout->addWidget(m_pairingCode);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_rowsBox);
    layout->addWidget(m_logDivider);
    layout->addWidget(m_lastLog);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_deckEditing);
    layout->addWidget(m_actionsFile);
    if (showsQuit) {
        m_quit = new QPushButton(QStringLiteral("Quit Quorvel"), this);
        m_quit->setShortcut(QKeySequence::Quit);
        layout->addWidget(m_quit, 0, Qt::AlignLeft);
        // The host is stopped before quitRequested is emitted, so whatever ends the application on
        // that signal finds the host already stopped. With no front, the signal is still emitted.
        connect(m_quit, &QPushButton::clicked, this, [this] {
            if (m_front) {
                m_front->stop();
            }
            emit quitRequested();
        });
    }
    // The stretch keeps the blocks at the top when the panel is taller than its content.
    layout->addStretch();

    if (m_deck) {
        // Qt calls slots in connection order, so on deckChanged the rows are rebuilt before the
        // header is refreshed.
        connect(m_deck, &HostDeckInForce::deckChanged, this, &HostMenuView::rebuildRows);
        connect(m_deck, &HostDeckInForce::latestStatesChanged, this, &HostMenuView::refreshStates);
        connect(m_deck, &HostDeckInForce::deckChanged, this, &HostMenuView::refreshHeader);
    }
    if (m_listenerStatus) {
        connect(m_listenerStatus, &HostListenerStatus::changed, this, &HostMenuView::refreshHeader);
    }
    if (m_door) {
        connect(m_door, &HostDoor::connectedClientsChanged, this, &HostMenuView::refreshHeader);
    }
    if (m_activity) {
        connect(m_activity, &HostActivityLog::lastLogChanged, this, &HostMenuView::refreshHeader);
    }
    // Runs both once, so the panel shows the current deck and header before any signal arrives.
    rebuildRows();
    refreshHeader();
}

QString HostMenuView::deckTitle() const
{
    return m_deckName->text();
}

QString HostMenuView::clientCountText() const
{
    return m_clients->text();
}

QList<HostControlRow *> HostMenuView::rows() const
{
    return m_rowsBox->findChildren<HostControlRow *>(Qt::FindDirectChildrenOnly);
}

bool HostMenuView::showsLastLog() const
{
    return !m_lastLog->isHidden();
}

QString HostMenuView::actionsFileText() const
{
    return m_actionsFile->text();
}

void HostMenuView::rebuildRows()
{
    // Deleting a row widget also takes it out of m_rowsLayout; m_rows is then cleared so that no
    // pointer to a deleted row remains.
    for (HostControlRow *row : std::as_const(m_rows)) {
        delete row;
    }
    m_rows.clear();
    // Without a deck, the old rows are still removed, but no new ones are made and the box keeps
    // its previous hidden state.
    if (!m_deck) {
        return;
    }
    for (const Control &control : m_deck->deck().controls) {
        auto *row = new HostControlRow(control, m_rowsBox);
        m_rowsLayout->addWidget(row);
        // Rows are keyed by control id, the same key refreshStates looks up in latestStates.
        m_rows.insert(control.id, row);
    }
    m_rowsBox->setHidden(m_rows.isEmpty());
    // New rows start with no state, so they are filled at once from the latest states.
    refreshStates();
}

void HostMenuView::refreshStates()
{
    if (!m_deck) {
        return;
    }
    const QHash<QString, ControlState> &states = m_deck->latestStates();
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        // A control with no entry gets nullopt, shown as a grey dot for a toggle or a dash for a
        // metric. setState skips rows whose indicator did not change.
        const auto state = states.constFind(row.key());
        (*row)->setState(state == states.cend() ? std::nullopt
                                                : std::optional<ControlState>(*state));
    }
}

void HostMenuView::refreshHeader()
{
    if (m_deck) {
        // A title from a deck file: on its one line, with what doesn't show written out.
        m_deckName->set(QStringLiteral("rectangle.grid.2x2"),
                        ShownText::oneLineShown(m_deck->deck().deckName), StatusTone::none);
    }
    if (m_listenerStatus) {
        m_listener->setText(m_listenerStatus->text());
    }
    if (m_door) {
        // The count is the size of the door's connected-client list; three clients give
        // HostViewRules::clientCountText(3).
        m_clients->setText(HostViewRules::clientCountText(m_door->connectedClients().size()));
    }
    // With no activity log the text is empty, which hides both the log divider and the line.
    const QString lastLog = m_activity ? m_activity->lastLog() : QString();
    m_logDivider->setVisible(!lastLog.isEmpty());
    m_lastLog->setVisible(!lastLog.isEmpty());
    m_lastLog->setText(lastLog);
    // The file path is written on every refresh and depends on no service.
    m_actionsFile->setText(QStringLiteral("Actions file: ") +
                           DeckStore::deckFileURL().toLocalFile());
}

} // namespace Quorvel
