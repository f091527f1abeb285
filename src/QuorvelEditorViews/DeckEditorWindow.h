#pragma once

#include <QString>
#include <QWidget>

namespace Quorvel {

class DeckEditorModel;
class DeckEditorView;
class HostSession;
class SessionEditorClient;
class SessionLiveStates;

// A deck editor window for one session with a host, under a fixed id whose size and place it
// remembers. Closing only hides it: its unsaved work is there when it is shown again.
class DeckEditorWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 900;
    static constexpr int defaultHeight = 640;
    static inline const QString deckEditorID = QStringLiteral("QuorvelDeckEditor");

    // Whether the cards offer links to their actions: those of the remote's own session, which
    // other apps reach by link, do; those of this computer's private one do not.
    enum class Links { offered, notOffered };

    // session outlives the window.
    DeckEditorWindow(HostSession &session, Links links, const QString &id, const QString &title,
                     QWidget *parent = nullptr);
    ~DeckEditorWindow() override;

    static QString deckEditorTitle();

    DeckEditorView *view() const { return m_view; }
    DeckEditorModel *editorModel() const { return m_editorModel; }
    // Shows the window, restores it when minimised, raises and activates it.
    void present();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString settingsKey() const;

    QString m_id;
    SessionEditorClient *m_client;
    SessionLiveStates *m_live;
    DeckEditorModel *m_editorModel;
    DeckEditorView *m_view;
};

} // namespace Quorvel
