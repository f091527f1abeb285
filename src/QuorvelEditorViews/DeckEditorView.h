#pragma once

#include "QuorvelCore/Model/ControlType.h"
#include "QuorvelEditorViews/JSONEditor.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace Quorvel {

class Banner;
class CardColumn;
class ControlCard;
class DeckTitleButton;
class DeckEditorModel;

class LiveStates;
class PlainLabel;
class SymbolLabel;

// The deck editor's screen: the title and status line with Add Action and the ⋯ menu, the
// banners, the cards (or the empty deck with ideas), and the footer with the outcome of the last
// save and Save. Cards are kept by their row's id, so a card's own state (its try result, its
// advanced section, an open popover) survives every edit of other rows.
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
    QList<ControlCard *> cards() const;
    ControlCard *card(const QUuid &rowID) const { return m_cards.value(rowID); }
    JSONEditor *deckSheet() const { return m_deckSheet; }
    bool isShowingEmptyDeck() const;
    Banner *editingOffBanner() const { return m_editingOff; }
    Banner *notConnectedBanner() const { return m_notConnected; }
    QString notConnectedText() const;
    QPushButton *retryButton() const { return m_retry; }
    Banner *hostChangedBanner() const { return m_hostChanged; }
    QList<QPushButton *> ideaButtons() const;

    // While the host asks for pairing, the not-connected banner offers "Try Again", which calls
    // retry (this computer's own editor saves the host's code again).
    void offerPairingRetry(std::function<void()> retry);

    void beginEditingName();
    void copyEditingCommand();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void makeBanners(QVBoxLayout *content);
    QWidget *makeEmptyView();
    void refresh();
    void syncRows();
    void refreshCards();
    void refreshEmptyView();
    void refreshSheet();
    void endEditingName();
    // Renaming asked from the keyboard (the ⋮ menu's item or its key) gives the keys back there.
    void renameByKeys();
    // A card just added is scrolled into view with its first stop focused.
    void showAdded(const QUuid &rowID);
    // Cards are built as they come near the view, the first screenful at once, and the rest in
    // order, a slice of time at a time, while the window waits for the user.
    qsizetype cardsInAScreen() const;
    void buildFirstScreen();
    void buildCardsInView();
    void buildSomeCards();
    void estimateUnbuiltHeights();
    // Where the column starts on the scrolled page.
    int columnTop() const;
    // What the user looks at: the first card in sight, or the card of the control given the
    // keys, and where it is in the view; or the end of the cards, when scrolled there.
    void noteWhereTheViewIs(QWidget *focused = nullptr);
    // Scrolls back to what the user looked at after the cards were placed again.
    void keepTheViewInPlace();
    // A control that takes the keys comes into sight, and the view then keeps it there.
    void followFocus(QWidget *now);
    bool editable() const;

    DeckEditorModel &m_model;
    LiveStates &m_live;
    struct ViewAnchor {
        QPointer<QWidget> card;
        // The card's top from the top of the view.
        int offset = 0;
        bool atEnd = false;
        QPointer<QWidget> focused;
    };

    QHash<QUuid, ControlCard *> m_cards;
    QTimer *m_buildTimer;
    // The first card in order that idle building has not yet passed.
    qsizetype m_nextToBuild = 0;
    // The height of the first card of each kind (button, switch, readout) seen built.
    std::array<int, RawEnumTraits<ControlType>::cases.size()> m_typicalHeights{};
    QList<QPointer<ControlCard>> m_builtLastPass;
    ViewAnchor m_anchor;
    QMetaObject::Connection m_focusFollower;
    // True while the view scrolls itself: that is not where the user went.
    bool m_placing = false;
    // Set while the page follows a new placing of the cards: the page's new size can take a
    // scroll bar away or bring one, which gives the cards a new width and places them again
    // inside; that placing is followed by this one, not by another nested in it.
    bool m_following = false;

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
    QScrollArea *m_scroll;

    QWidget *m_banners;
    Banner *m_editingOff;
    PlainLabel *m_editingOffTitle;
    PlainLabel *m_editingOffText;
    QPushButton *m_copyCommand;
    Banner *m_notConnected;
    SymbolLabel *m_notConnectedText;
    QPushButton *m_retry;
    std::function<void()> m_onRetry;
    Banner *m_hostChanged;
    SymbolLabel *m_hostChangedText;

    QWidget *m_empty;
    PlainLabel *m_emptyTitle;
    QPushButton *m_emptyAdd;
    QWidget *m_ideas;
    PlainLabel *m_ideasCaption;
    QVBoxLayout *m_ideasList;
    CardColumn *m_column;

    SymbolLabel *m_message;
    PlainLabel *m_summary;
    QPushButton *m_discard;
    QPushButton *m_save;
    QAction *m_saveAction;

    QPointer<JSONEditor> m_deckSheet;
};

} // namespace Quorvel
