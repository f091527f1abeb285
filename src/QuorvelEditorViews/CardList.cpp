#include "QuorvelEditorViews/CardList.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/CardColumn.h"
#include "QuorvelEditorViews/LiveStates.h"
#include "QuorvelWidgets/FirstTabStop.h"
#include "QuorvelWidgets/TabChain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace Quorvel {

namespace {

// Passes of making and placing cards in one go: the view moved back to its anchor can show other
// rows, whose cards then take their own heights.
constexpr int placingPasses = 4;

} // namespace

CardList::CardList(DeckEditorModel &model, LiveStates &live, QWidget *lead, QWidget *parent)
    : QWidget(parent), m_model(model), m_live(live),
      m_places(contentSpacing, ControlCard::leastHeight), m_scroll(new QScrollArea(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Tab goes from the header straight to the first card's controls: the view around the cards
    // shows no focus of its own, so it takes none, and scrolls to whichever control has it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(page);
    content->setMaximumWidth(contentMaxWidth);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(contentHorizontal, contentVertical, contentHorizontal,
                                      contentVertical);
    contentLayout->setSpacing(contentSpacing);
    if (lead)
        contentLayout->addWidget(lead);
    m_column = new CardColumn(m_places, content);
    contentLayout->addWidget(m_column);
    // The page grows and shrinks below the view as cards are measured: what is in sight is not
    // drawn again for it.
    for (QWidget *growing : std::initializer_list<QWidget *>{page, content, m_column})
        growing->setAttribute(Qt::WA_StaticContents);
    contentLayout->addStretch(1);
    pageLayout->addWidget(content, 1);
    m_scroll->setWidget(page);

    m_focusFollower = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget *, QWidget *now) { followFocus(now); });
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_placing)
            noteWhereTheViewIs();
        placeCards();
    });
    // Cards change size as they are made and edited: what the user was looking at stays where
    // it was, whatever grew above it.
    connect(bar, &QScrollBar::rangeChanged, this, &CardList::keepTheViewInPlace);
    connect(m_column, &CardColumn::laidOut, this, &CardList::followColumn);

    connect(&m_model, &DeckEditorModel::rowsChanged, this, &CardList::syncRows);
    connect(&m_model, &DeckEditorModel::changed, this, &CardList::refreshCards);
    DeckEditorClient &client = m_model.client();
    for (auto signal : {&DeckEditorClient::catalogChanged, &DeckEditorClient::hostInfoChanged,
                        &DeckEditorClient::statusChanged}) {
        connect(&client, signal, this, [this] {
            for (ControlCard *card : std::as_const(m_cards))
                card->hostChanged();
            refreshCards();
        });
    }
    syncRows();
}

CardList::~CardList()
{
    disconnect(m_focusFollower);
}

QList<ControlCard *> CardList::cards() const
{
    QList<ControlCard *> ordered;
    ordered.reserve(qsizetype(m_column->cards().size()));
    for (const auto &[index, card] : m_column->cards())
        ordered.append(static_cast<ControlCard *>(card));
    return ordered;
}

void CardList::syncRows()
{
    const QList<EditableControl> &rows = m_model.items();
    m_places.setRows(rows);
    std::map<qsizetype, QWidget *> made;
    QSet<const ControlCard *> kept;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (ControlCard *card = m_cards.value(rows.at(index).id)) {
            made.emplace(index, card);
            kept.insert(card);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (kept.contains(it.value())) {
            ++it;
            continue;
        }
        // The card may be the one whose menu removed it: it goes once that menu has returned.
        ControlCard *gone = it.value();
        gone->hide();
        gone->deleteLater();
        it = m_cards.erase(it);
    }
    m_column->setCards(std::move(made));
    refreshCards();
    placeCards();
    // Rows added, removed or moved move the cards after them.
    m_column->layOutNow();
    // A card moved comes into no widget, so the chain would keep its old place.
    if (window()->isVisible())
        TabChain::followLayouts(m_column);
}

ControlCard::Inputs CardList::inputsOf(qsizetype index, const QList<QStringList> &problems) const
{
    const QList<EditableControl> &rows = m_model.items();
    const bool editable = m_model.client().canEditDeck();
    return ControlCard::Inputs{rows.at(index), problems.at(index), editable, index > 0,
                               index < rows.size() - 1};
}

void CardList::refreshCards()
{
    const QList<EditableControl> &rows = m_model.items();
    m_column->setVisible(!rows.isEmpty());
    const std::map<qsizetype, QWidget *> &made = m_column->cards();
    if (made.empty())
        return;
    // The model tells of new rows before anything else.
    if (m_places.count() != rows.size() || made.rbegin()->first >= rows.size()) {
        syncRows();
        return;
    }
    const QList<QStringList> problems = m_model.rowProblems();
    for (const auto &[index, card] : made)
        static_cast<ControlCard *>(card)->setInputs(inputsOf(index, problems));
}

void CardList::placeCards()
{
    if (m_making) {
        m_again = true;
        return;
    }
    const QScopedValueRollback making(m_making, true);
    for (int pass = 0; pass < placingPasses; ++pass) {
        m_again = false;
        if (makeAndDrop()) {
            // The cards made come in the Tab chain where the column shows them before any key
            // goes on.
            if (window()->isVisible())
                TabChain::followLayouts(m_column);
            m_column->layOutNow();
        }
        if (!m_again)
            break;
    }
}

bool CardList::makeAndDrop()
{
    const qsizetype count = m_places.count();
    // Rows the model has changed and not yet told of are placed once it has.
    if (count != m_model.items().size())
        return false;
    const int seenTop = m_scroll->verticalScrollBar()->value() - columnTop();
    const int seen = viewHeight();
    // Half a view made on either side: Tab and the wheel reach cards that are there already.
    const auto [first, last] = m_places.rowsWithin(seenTop - seen / 2, seenTop + seen + seen / 2);
    // Cards more than a view away go, unless they hold something.
    const auto [keepFirst, keepLast] = m_places.rowsWithin(seenTop - seen, seenTop + 2 * seen);
    std::set<qsizetype> wanted;
    for (qsizetype index = first; index >= 0 && index <= last; ++index)
        wanted.insert(index);
    if (count > 0) {
        wanted.insert(0);
        wanted.insert(count - 1);
    }
    if (const qsizetype focused = indexHolding(QApplication::focusWidget()); focused >= 0) {
        for (const qsizetype beside : {focused - 1, focused + 1}) {
            if (beside >= 0 && beside < count)
                wanted.insert(beside);
        }
    }
    std::map<qsizetype, QWidget *> made = m_column->cards();
    bool changed = false;
    for (auto it = made.begin(); it != made.end();) {
        auto *card = static_cast<ControlCard *>(it->second);
        const bool near = keepFirst >= 0 && it->first >= keepFirst && it->first <= keepLast;
        if (near || wanted.count(it->first) > 0 || card->keepsState()) {
            ++it;
            continue;
        }
        m_cards.remove(card->rowID());
        card->hide();
        card->deleteLater();
        it = made.erase(it);
        changed = true;
    }
    QList<QStringList> problems;
    for (const qsizetype index : wanted) {
        if (made.count(index) > 0)
            continue;
        if (problems.isEmpty())
            problems = m_model.rowProblems();
        auto *card = new ControlCard(m_model, m_live, inputsOf(index, problems), m_column);
        m_cards.insert(card->rowID(), card);
        card->setGeometry(0, m_places.top(index), m_column->width(), m_places.height(index));
        card->show();
        made.emplace(index, card);
        changed = true;
    }
    if (changed)
        m_column->setCards(std::move(made));
    return changed;
}

qsizetype CardList::indexHolding(const QWidget *widget) const
{
    if (!widget || !m_column->isAncestorOf(widget))
        return -1;
    while (widget->parentWidget() != m_column)
        widget = widget->parentWidget();
    for (const auto &[index, card] : m_column->cards()) {
        if (card == widget)
            return index;
    }
    return -1;
}

void CardList::followColumn()
{
    if (m_following)
        return;
    const QScopedValueRollback following(m_following, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    keepTheViewInPlace();
    // Cards that changed size can bring other rows into the view.
    placeCards();
}

int CardList::columnTop() const
{
    return m_column->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
}

int CardList::viewHeight() const
{
    if (m_scroll->isVisible())
        return m_scroll->viewport()->height();
    // Before the view shows, as tall as it can be.
    const QScreen *shownOn = screen();
    return shownOn ? shownOn->availableGeometry().height() : height();
}

void CardList::noteWhereTheViewIs(QWidget *focused)
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const int seenTop = bar->value() - columnTop();
    m_anchor = ViewAnchor{};
    m_anchor.atEnd = !focused && bar->value() > 0 && bar->value() == bar->maximum();
    qsizetype index = -1;
    if (focused) {
        index = indexHolding(focused);
        m_anchor.focused = focused;
    } else {
        index = m_places.rowsWithin(seenTop, seenTop + m_scroll->viewport()->height()).first;
    }
    if (index < 0)
        return;
    m_anchor.row = m_places.id(index);
    m_anchor.index = index;
    m_anchor.offset = m_places.top(index) - seenTop;
}

qsizetype CardList::anchorIndex() const
{
    if (m_anchor.row.isNull())
        return -1;
    if (m_anchor.index >= 0 && m_anchor.index < m_places.count() &&
        m_places.id(m_anchor.index) == m_anchor.row)
        return m_anchor.index;
    return m_places.indexOf(m_anchor.row);
}

void CardList::keepTheViewInPlace()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (m_placing)
        return;
    // While the thumb is dragged it goes where the pointer takes it, and the cards made there
    // move what shows: what shows then is where the view is to stay once it is let go.
    if (bar->isSliderDown()) {
        noteWhereTheViewIs();
        return;
    }
    const QScopedValueRollback placing(m_placing, true);
    if (m_anchor.atEnd) {
        bar->setValue(bar->maximum());
    } else if (const qsizetype index = anchorIndex(); index >= 0) {
        m_anchor.index = index;
        bar->setValue(columnTop() + m_places.top(index) - m_anchor.offset);
    }
    // A control given the keys stays wholly in sight as its card grows.
    QWidget *focused = m_anchor.focused;
    if (focused && focused->hasFocus()) {
        m_scroll->ensureWidgetVisible(focused);
        noteWhereTheViewIs(focused);
    }
}

void CardList::followFocus(QWidget *now)
{
    if (!now || !m_scroll->widget()->isAncestorOf(now))
        return;
    {
        const QScopedValueRollback placing(m_placing, true);
        m_scroll->ensureWidgetVisible(now);
    }
    noteWhereTheViewIs(m_column->isAncestorOf(now) ? now : nullptr);
    // The cards beside the one given the keys, where Tab goes on to.
    placeCards();
    keepTheViewInPlace();
}

ControlCard *CardList::reveal(const QUuid &rowID)
{
    const qsizetype index = m_places.indexOf(rowID);
    if (index < 0)
        return nullptr;
    if (!m_cards.contains(rowID)) {
        {
            const QScopedValueRollback placing(m_placing, true);
            m_scroll->verticalScrollBar()->setValue(columnTop() + m_places.top(index));
        }
        noteWhereTheViewIs();
        placeCards();
        keepTheViewInPlace();
    }
    ControlCard *card = m_cards.value(rowID);
    if (!card)
        return nullptr;
    // The card laid out where it goes, then in sight.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_column->layOutNow();
    m_scroll->ensureWidgetVisible(card, 0, 0);
    return card;
}

void CardList::showAdded(const QUuid &rowID)
{
    if (ControlCard *card = reveal(rowID)) {
        if (QWidget *stop = firstTabStop(card))
            stop->setFocus(Qt::TabFocusReason);
    }
}

void CardList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards' heights follow the fonts and the style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_places.forgetMeasures();
        m_column->layOutLater();
    }
}

} // namespace Quorvel
