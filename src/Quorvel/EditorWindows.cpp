/*
 * Registers the two deck-editor window factories with the application's window table and hooks
 * this object into AppState as the local-editor opener, the quit check and the source of the local
 * editor's model. The destructor clears those hooks and drops the local editor's window before the
 * members go. mayQuit collects the unsaved change counts of both windows. When there are any, it
 * asks asynchronously and refuses the quit for now; the answer later quits or brings the first
 * editor with changes forward. Host changes are followed so that control-offer changes reach both
 * open editors.
 */
#include "Quorvel/EditorWindows.h"

#include "Quorvel/AppLogging.h"
#include "Quorvel/AppState.h"
#include "QuorvelClientUI/ClientModel.h"
#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/DeckEditorView.h"
#include "QuorvelEditorViews/DeckEditorWindow.h"

#include <QPointer>
#include <QShortcut>

namespace Quorvel {

EditorWindows::EditorWindows(AppState &app, QObject *parent) : QObject(parent), m_app(app)
{
    WindowTable &windows = m_app.windows();
    // The remote's editor works over the shared client session and offers links.
    windows.setFactory(WindowTable::deckEditor, [this] {
        return withQuitKey(
            new DeckEditorWindow(*m_app.remoteParts().session, DeckEditorWindow::Links::offered,
                                 WindowTable::deckEditor, DeckEditorWindow::deckEditorTitle()));
    });
    windows.setFactory(WindowTable::localEditor, [this] {
        // Calling model() here creates the local client model on first use.
        auto *window = new DeckEditorWindow(
            m_localEditor.model().session(), DeckEditorWindow::Links::notOffered,
            WindowTable::localEditor, LocalHostEditor::windowTitle());
        // Saving the host's code again is all that pairing with this computer takes.
        window->view()->offerPairingRetry([this] { openLocalEditor(); });
        return withQuitKey(window);
    });
    // Each of these three hooks captures this; the destructor resets them to empty.
    m_app.setLocalEditorOpener([this] { openLocalEditor(); });
    m_app.setQuitCheck([this] { return mayQuit(); });
    m_app.setLocalEditorModel([this]() -> ClientModel & { return m_localEditor.model(); });
    // followHost runs now for a host that already exists and again on every change;
    // Qt::UniqueConnection keeps a host from being connected twice.
    connect(&m_app, &AppState::hostChanged, this, &EditorWindows::followHost);
    followHost();
}

EditorWindows::~EditorWindows()
{
    // The local editor's window shows this object's model: it goes first.
    m_app.setLocalEditorOpener({});
    // With the hooks empty, AppState has nothing left that calls into this object.
    m_app.setQuitCheck({});
    m_app.setLocalEditorModel({});
    m_app.windows().forget(WindowTable::localEditor);
}

DeckEditorWindow *EditorWindows::withQuitKey(DeckEditorWindow *window)
{
    // Ctrl+Q quits from the window that holds the unsaved work too, asking first like the menu.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    // requestQuit goes through the quit check, so unsaved work is asked about here too.
    connect(quit, &QShortcut::activated, this, [this] { m_app.requestQuit(); });
    return window;
}

bool EditorWindows::mayQuit()
{
    QList<UnsavedEditsQuestion::Editor> unsaved;
    DeckEditorWindow *first = nullptr;
    // The windows are checked in this order, so when both have changes, first is the remote's
    // editor.
    for (const QString &id : {WindowTable::deckEditor, WindowTable::localEditor}) {
        auto *window = qobject_cast<DeckEditorWindow *>(m_app.windows().window(id));
        const DeckEditorModel *editor = window ? window->editorModel() : nullptr;
        // A window that is not open or is not a DeckEditorWindow is skipped, and so is one with no
        // model.
        if (!editor || editor->unsavedChangeCount() == 0)
            continue;
        unsaved.append({editor->client().hostName(), editor->unsavedChangeCount()});
        if (!first)
            first = window;
    }
    if (unsaved.isEmpty())
        return true;
    // The question is answered later; the program quits then, or keeps running with the editor
    // brought forward.
    if (m_asking)
        return false;
    // This is cleared only inside the answer below, so every Quit before then returns false.
    m_asking = true;
    // The answer may come after this object or the window is gone; the QPointers turn it into
    // nothing or skip the present().
    const QPointer<EditorWindows> self(this);
    const QPointer<DeckEditorWindow> editor(first);
    auto answer = [self, editor](bool quit) {
        if (!self)
            return;
        self->m_asking = false;
        if (quit)
            self->m_app.quit();
        else if (editor)
            editor->present();
    };
    // A question set through setQuitQuestion replaces the alert.
    if (m_quitQuestion)
        m_quitQuestion(unsaved, std::move(answer));
    else
        UnsavedEditsQuestion::ask(unsaved, first, this, std::move(answer));
    return false;
}

void EditorWindows::followHost()
{
    // A host that goes takes its connection with it.
    if (HostCoordinator *host = m_app.host())
        connect(host, &HostCoordinator::appControlOffersChanged, this,
                &EditorWindows::tellEditorsOffersChanged, Qt::UniqueConnection);
}

void EditorWindows::tellEditorsOffersChanged()
{
    for (const QString &id : {WindowTable::deckEditor, WindowTable::localEditor}) {
        if (auto *window = qobject_cast<DeckEditorWindow *>(m_app.windows().window(id)))
            window->editorModel()->appControlProvidersChanged();
    }
}

void EditorWindows::openLocalEditor()
{
    HostCoordinator *host = m_app.host();
    // Without a host there is no local port to connect to, so it only logs.
    if (!host) {
        qCInfo(lcApp) << "This computer's actions can be edited only while it hosts";
        return;
    }
    // open() is false when the host has no port or port 0. Otherwise it starts saving the pairing
    // code and calls this callback, which opens the window.
    const bool opening = m_localEditor.open(*host, [this] {
        m_app.windows().open(WindowTable::localEditor, LocalHostEditor::windowTitle());
    });
    if (!opening)
        qCInfo(lcApp).noquote() << "This computer's actions can't be edited now:"
                                << LocalHostEditor::unavailableReason(*host).value_or(QString());
}

} // namespace Quorvel
