#pragma once

#include "QuorvelEditorViews/CardPlaces.h"
#include "QuorvelEditorViews/ControlCard.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QScrollArea;

namespace Quorvel {

class CardColumn;
class DeckEditorModel;
class LiveStates;

// The deck editor's cards, one under another in a scrolled view, in the order of the model's
// rows. A deck may hold as many actions as one message carries (about eleven thousand), so, as the
// menu does with its rows, cards are made only for the rows in view and half a view around them,
// as they scroll into view, and dropped once more than a view away; every row keeps its place
// (CardPlaces), so the scroll range is every card's all the same. Made as well: the first and the
// last card (Tab from the header reaches the first card, Shift+Tab from the footer the last), the
// card holding the keys and the cards beside it (Tab and Shift+Tab go on to them), and any card
// that holds what making it again would lose (ControlCard::keepsState). What the user looks at
// stays in place while cards are made and change size (the view's anchor).
class CardList : public QWidget {
    Q_OBJECT

public:
    // The column of cards and what lines up with it (the editor's banners).
    static constexpr int contentMaxWidth = 860;
    static constexpr int contentHorizontal = 28;
    static constexpr int contentVertical = 20;
    static constexpr int contentSpacing = 12;

    // model and live outlive the list; lead (the empty deck's view) is shown above the cards.
    CardList(DeckEditorModel &model, LiveStates &live, QWidget *lead, QWidget *parent = nullptr);
    // Deleted while shown, Qt hides the list only once this class's own part is gone.
    ~CardList() override;

    // The cards made now, in the rows' order.
    QList<ControlCard *> cards() const;
    // The row's card when it is made now.
    ControlCard *card(const QUuid &rowID) const { return m_cards.value(rowID); }
    // Scrolls the row's card into sight, made if it was not; none for a row not in the model.
    ControlCard *reveal(const QUuid &rowID);
    // A card just added is scrolled into view with its first stop focused.
    void showAdded(const QUuid &rowID);
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void syncRows();
    void refreshCards();
    ControlCard::Inputs inputsOf(qsizetype index, const QList<QStringList> &problems) const;
    // Makes the cards the view needs, drops those far from it, places them and keeps the view
    // where it was; again while the view moved meanwhile.
    void placeCards();
    bool makeAndDrop();
    // The index of the made card that holds widget; -1 for none.
    qsizetype indexHolding(const QWidget *widget) const;
    // The page and the scroll bar follow the cards' new places before the next frame, and the
    // view goes back where the user was: no frame shows the cards moved and the view not yet
    // back.
    void followColumn();
    // Where the column starts on the scrolled page, and how much of it the view shows.
    int columnTop() const;
    int viewHeight() const;
    // What the user looks at: the first row in sight, or the card of the control given the
    // keys, and where it is in the view; or the end of the cards, when scrolled there.
    void noteWhereTheViewIs(QWidget *focused = nullptr);
    qsizetype anchorIndex() const;
    // Scrolls back to what the user looked at after the cards were placed again.
    void keepTheViewInPlace();
    // A control that takes the keys comes into sight, and the view then keeps it there.
    void followFocus(QWidget *now);

    struct ViewAnchor {
        QUuid row;
        // Where the row was last seen, looked at first when finding it again.
        qsizetype index = -1;
        // The row's top from the top of the view.
        int offset = 0;
        bool atEnd = false;
        QPointer<QWidget> focused;
    };

    DeckEditorModel &m_model;
    LiveStates &m_live;
    CardPlaces m_places;
    QHash<QUuid, ControlCard *> m_cards;
    QScrollArea *m_scroll;
    CardColumn *m_column;
    ViewAnchor m_anchor;
    QMetaObject::Connection m_focusFollower;
    // True while the view scrolls itself: that is not where the user went.
    bool m_placing = false;
    // Set while the page follows a new placing of the cards: the page's new size can take a
    // scroll bar away or bring one, which gives the cards a new width and places them again
    // inside; that placing is followed by this one, not by another nested in it.
    bool m_following = false;
    // Set while cards are made and placed; a move of the view meanwhile asks for another pass.
    bool m_making = false;
    bool m_again = false;
};

} // namespace Quorvel
