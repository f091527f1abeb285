#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace Quorvel {

class DeckEditorModel;
class DeckTitleButton;
class PlainLabel;

// The deck editor's header: the deck's title (a button that turns into a field while the title
// is edited) with the host and the count of actions below it, Add Action, and the ⋯ menu
// (Rename, the whole deck as JSON, Reload, Refresh the host's apps). Rename's key (F2) works
// anywhere in the window.
class EditorHeader : public QWidget {
    Q_OBJECT

public:
    // model outlives the header.
    explicit EditorHeader(DeckEditorModel &model, QWidget *parent = nullptr);
    // Deleted while shown, Qt hides the header only once this class's own part is gone: the
    // title field, losing the keys then, must not call back into it.
    ~EditorHeader() override;

    // Shows what the model and its host say now.
    void refresh();
    // The title becomes a field holding the keys, while the deck may be edited.
    void beginEditingName();

    // Read by the tests and the gallery.
    QString titleText() const;
    QString subtitleText() const;
    QLineEdit *titleField() const { return m_titleField; }
    DeckTitleButton *titleButton() const { return m_titleButton; }
    QPushButton *addButton() const { return m_add; }
    QMenu *moreMenu() const { return m_more; }
    QAction *renameAction() const { return m_renameAction; }

private:
    void makeTitle();
    void makeMenu();
    void endEditingName();
    // Renaming asked from the keyboard (the ⋯ menu's item or its key) gives the keys back there.
    void renameByKeys();
    bool editable() const;

    DeckEditorModel &m_model;
    QStackedWidget *m_titleStack;
    DeckTitleButton *m_titleButton;
    QLineEdit *m_titleField;
    PlainLabel *m_subtitle;
    QPushButton *m_add;
    QToolButton *m_moreButton;
    QMenu *m_more;
    QAction *m_renameAction;
    QAction *m_jsonAction;
    QAction *m_reloadAction;
    QAction *m_refreshAction;
    QPointer<QWidget> m_focusBeforeRename;
};

} // namespace Quorvel
