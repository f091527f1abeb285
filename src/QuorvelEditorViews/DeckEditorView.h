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

namespace Quorvel {

class CardList;
class ControlCard;
class DeckTitleButton;
class DeckEditorModel;
class EditorBanners;
class EditorFooter;
class EditorHeader;
class EmptyDeckView;
class LiveStates;

// The deck editor's screen: the header (EditorHeader: the title and status line with Add Action
// and the ⋯ menu), the banners (EditorBanners), the cards (CardList) or the empty deck with ideas
// (EmptyDeckView), and the footer (EditorFooter: the outcome of the last save, Discard and Save).
// The screen holds its parts, ties them to the model and opens the whole deck's JSON sheet.
class DeckEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 540;

    // model and live outlive the view.
    DeckEditorView(DeckEditorModel &model, LiveStates &live, QWidget *parent = nullptr);

    DeckEditorModel &model() const { return m_model; }

    // The parts, and what the tests and the gallery read of them.
    EditorHeader *header() const { return m_header; }
    EditorBanners *banners() const { return m_banners; }
    CardList *cardList() const { return m_cards; }
    EditorFooter *footer() const { return m_footer; }
    QString titleText() const;
    QString subtitleText() const;
    QString footerText() const;
    QPushButton *saveButton() const;
    QPushButton *discardButton() const;
    QPushButton *addButton() const;
    QAction *saveAction() const;
    QAction *renameAction() const;
    QMenu *moreMenu() const;
    QLineEdit *titleField() const;
    DeckTitleButton *titleButton() const;
    // The cards made now (CardList::cards), and a row's card when it is made.
    QList<ControlCard *> cards() const;
    ControlCard *card(const QUuid &rowID) const;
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
    void refresh();
    void refreshSheet();

    DeckEditorModel &m_model;
    EditorHeader *m_header;
    EditorBanners *m_banners;
    EmptyDeckView *m_emptyDeck;
    CardList *m_cards;
    EditorFooter *m_footer;
    QPointer<JSONEditor> m_deckSheet;
};

} // namespace Quorvel
