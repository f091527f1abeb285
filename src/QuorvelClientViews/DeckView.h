#pragma once

#include "QuorvelClientUI/ActionParts.h"
#include "QuorvelCore/Model/Deck.h"
#include "QuorvelCore/Model/SharedDeck.h"

#include <QMultiHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QScrollArea;

namespace Quorvel {

class ControlRow;
class DeckRowsLayout;
class HostSession;
class SymbolLabel;

// A host's actions, one row each in deck order. A deck may hold as many actions as one message
// carries (over ten thousand), so rows are made only for the actions in view and a little
// around them, as they scroll into view, and dropped once far out of it; the scroll range is
// the height of every row all the same. A new deck keeps the rows of the actions it did not
// change, and a change of one control's state or pending mark redraws that row alone.
class DeckView : public QWidget {
    Q_OBJECT
public:
    // Shows the session's deck as it arrives, with a placeholder until it does; its rows show
    // the session's states and the marks' waiting runs, and send their presses to its host.
    DeckView(HostSession *session, RunMarks *marks, QWidget *parent = nullptr);
    // Shows the decks given to showDeck() (the greyed copy of the last actions), its rows made
    // of the parts given.
    explicit DeckView(ActionParts parts, QWidget *parent = nullptr);

    // Shows the deck; a view of a session calls it itself.
    void showDeck(const std::optional<Deck> &deck);
    // Shows a deck held elsewhere too: kept shared, not copied.
    void showDeck(SharedDeck deck);
    // The deck shown.
    const SharedDeck &shownDeck() const { return m_shownDeck; }

    // The actions shown, made into rows or not.
    int rowCount() const;
    // The rows made now, in deck order.
    QList<ControlRow *> rows() const;
    // The row of the action when it is made now.
    ControlRow *row(const QString &controlID) const;
    // How many rows were made since the view was, for tests and the benchmark.
    int rowsMade() const { return m_rowsMade; }

    // As tall as all rows, at most the screen's height or the limit set; the rows then scroll.
    QSize sizeHint() const override;
    int contentHeight() const;
    void setHeightLimit(int limit);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the view shows: the session's deck, or those given.
    enum class Source { session, given };

    DeckView(HostSession *session, ActionParts parts, Source source, QWidget *parent);
    void followSession();
    void keepClearOfTheScrollBar();
    int rowHeight(ControlType type);
    void placeAll();
    void placeRows();
    void makeRow(int index);
    void dropRow(int index);
    void refreshRow(const QString &controlID);
    void refreshAll();

    QPointer<HostSession> m_session;
    ActionParts m_parts;
    SymbolLabel *m_placeholder = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_rowsBox;
    DeckRowsLayout *m_rowsLayout;
    // Never null; replaced, never changed.
    SharedDeck m_shownDeck = noSharedDeck();
    QMultiHash<QString, ControlRow *> m_madeByID;
    // Rows of the deck shown before the last change, taken again for an action shown the same.
    QMultiHash<QString, ControlRow *> m_spare;
    // The height of a row of each type, measured on a hidden row of that type; 0 until then.
    std::array<int, 3> m_rowHeights{};
    int m_rowsMade = 0;
    int m_heightLimit = QWIDGETSIZE_MAX;
    // Set while the states or the marks tell of one control's change, so the whole-set signal that
    // follows it does not redraw every row.
    bool m_singleChangeHandled = false;
};

} // namespace Quorvel
