#pragma once

#include "QuorvelEditorViews/JSONEditor.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace Quorvel {

class CardList;
class ControlCard;
class DeckTitleButton;
class DeckEditorModel;
class EditorBanners;
class EmptyDeckView;
class LiveStates;
class PlainLabel;
class SymbolLabel;

// The deck editor's screen: the title and status line with Add Action and the ⋯ menu, the
// banners (EditorBanners), the cards (CardList) or the empty deck with ideas (EmptyDeckView), and
// the footer with the outcome of the last save and Save. The screen holds its chrome and ties the
// parts to the model.
class DeckEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 540;

    // model and live outlive the view.
    DeckEditorView(DeckEditorModel &model, LiveStates &live, QWidget *parent = nullptr);
    // Deleted while shown, Qt hides the view only once this class's own part is gone: the title
    // field, losing the keys then, must not call back into it.
    ~DeckEditorView() override;

    DeckEditorModel &model() const { return m_model; }

    // Read by the tests and the gallery.
    QString titleText() const;
    QString subtitleText() const;
    QString footerText() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *discardButton() const { return m_discard; }
    QPushButton *addButton() const { return m_add; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *renameAction() const { return m_renameAction; }
    QMenu *moreMenu() const { return m_more; }
    QLineEdit *titleField() const { return m_titleField; }
    DeckTitleButton *titleButton() const { return m_titleButton; }
    CardList *cardList() const { return m_cards; }
    // The cards made now (CardList::cards), and a row's card when it is made.
    QList<ControlCard *> cards() const;
    ControlCard *card(const QUuid &rowID) const;
    EditorBanners *banners() const { return m_banners; }
    JSONEditor *deckSheet() const { return m_deckSheet; }
    bool isShowingEmptyDeck() const;
    QList<QPushButton *> ideaButtons() const;

    // While the host asks for pairing, the not-connected banner offers "Try Again", which calls
    // retry (this computer's own editor saves the host's code again).
    void offerPairingRetry(std::function<void()> retry);

    void beginEditingName();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void refresh();
    void refreshSheet();
    void endEditingName();
    // Renaming asked from the keyboard (the ⋮ menu's item or its key) gives the keys back there.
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

    EditorBanners *m_banners;
    EmptyDeckView *m_emptyDeck;
    CardList *m_cards;

    SymbolLabel *m_message;
    PlainLabel *m_summary;
    QPushButton *m_discard;
    QPushButton *m_save;
    QAction *m_saveAction;

    QPointer<JSONEditor> m_deckSheet;
};

} // namespace Quorvel
