/*
 * Builds one deck editor window over a host session and remembers its size and place. The
 * constructor makes the session client, the live states, the model on that client and the view on
 * the model; members are declared in that order, so each exists before the next takes it. The
 * geometry is read from the client settings under the window's id when the window is built, and
 * written back on each hide.
 */
#include "QuorvelEditorViews/DeckEditorWindow.h"

#include "QuorvelClientUI/ClientSettings.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelClientUI/Editor/SessionEditorClient.h"
#include "QuorvelClientUI/HostSession.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/SessionLiveStates.h"
#include "QuorvelWidgets/WindowPlacement.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace Quorvel {

DeckEditorWindow::DeckEditorWindow(HostSession &session, Links links, const QString &id,
                                   const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window), m_id(id), m_client(new SessionEditorClient(session, this)),
      m_live(new SessionLiveStates(session.hostStates(), links == Links::offered, this)),
      m_editorModel(new DeckEditorModel(*m_client, this)),
      m_view(new DeckEditorView(*m_editorModel, *m_live, this))
{
    setObjectName(id);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(defaultWidth, defaultHeight);
    // A missing or unrestorable saved geometry leaves the default size, centred on the screen.
    const QByteArray geometry = openClientSettings()->value(settingsKey()).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        centreOnScreen(this);
}

DeckEditorWindow::~DeckEditorWindow() = default;

QString DeckEditorWindow::deckEditorTitle()
{
    return QCoreApplication::translate("DeckEditorWindow", "Edit Actions");
}

QString DeckEditorWindow::settingsKey() const
{
    // With the id "QuorvelDeckEditor" the key is "windows/QuorvelDeckEditor/geometry", so each id
    // keeps its own place.
    return QStringLiteral("windows/%1/geometry").arg(m_id);
}

void DeckEditorWindow::present()
{
    show();
    // Clears only the minimised bit and keeps the rest, so a maximised window comes back
    // maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void DeckEditorWindow::hideEvent(QHideEvent *event)
{
    // Written on every hide, which closing also goes through, so the place is kept without a close
    // handler.
    openClientSettings()->setValue(settingsKey(), saveGeometry());
    QWidget::hideEvent(event);
}

} // namespace Quorvel
