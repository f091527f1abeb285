#include "QuorvelEditorViews/CardColumn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace Quorvel {

namespace {

// The column's cards in order, for whoever reads its layout: the Tab rule goes down a layout in
// its order. It places nothing itself (it is disabled, so Qt never activates it); each change of
// a card's size asks the column to place the cards once the events waiting are handled.
class CardOrder : public QLayout {
public:
    explicit CardOrder(CardColumn *column) : QLayout(column), m_column(column)
    {
        setContentsMargins(0, 0, 0, 0);
        setEnabled(false);
    }
    ~CardOrder() override { qDeleteAll(m_items); }

    void setWidgets(const QList<QWidget *> &widgets)
    {
        QHash<const QWidget *, QLayoutItem *> kept;
        for (QLayoutItem *item : std::as_const(m_items))
            kept.insert(item->widget(), item);
        QList<QLayoutItem *> items;
        items.reserve(widgets.size());
        for (QWidget *widget : widgets) {
            QLayoutItem *item = kept.take(widget);
            if (!item) {
                addChildWidget(widget);
                item = new QWidgetItem(widget);
            }
            items.append(item);
        }
        qDeleteAll(kept);
        m_items = items;
    }

    void setSizes(QSize hint, QSize minimum)
    {
        m_hint = hint;
        m_minimum = minimum;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= m_items.size())
            return nullptr;
        return m_items.takeAt(index);
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_minimum; }
    void invalidate() override
    {
        QLayout::invalidate();
        m_column->layOutLater();
    }

private:
    CardColumn *m_column;
    QList<QLayoutItem *> m_items;
    QSize m_hint;
    QSize m_minimum;
};

// As tall as the card asks at the width, and never less than its least height: what a box
// layout gives a widget of a preferred size when it has the room.
int heightAt(const QWidget *card, int width)
{
    const int asked =
        card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return std::max({asked, card->minimumHeight(), card->minimumSizeHint().height()});
}

} // namespace

CardColumn::CardColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    new CardOrder(this);
}

void CardColumn::setCards(const QList<QWidget *> &cards)
{
    m_cards = cards;
    static_cast<CardOrder *>(layout())->setWidgets(cards);
    layOutNow();
}

QList<QWidget *> CardColumn::cardsBetween(int top, int bottom) const
{
    // The first card that ends below top, then on while cards start above bottom.
    const auto first = std::upper_bound(m_bottoms.cbegin(), m_bottoms.cend(), top);
    QList<QWidget *> found;
    for (qsizetype index = first - m_bottoms.cbegin();
         index < m_cards.size() && m_tops.at(index) <= bottom; ++index)
        found.append(m_cards.at(index));
    return found;
}

void CardColumn::layOutLater()
{
    if (std::exchange(m_due, true))
        return;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool CardColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        if (m_due)
            layOutNow();
        return true;
    }
    return QWidget::event(event);
}

void CardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column's height follows the cards; only a new width places them again.
    if (event->size().width() != event->oldSize().width())
        layOutNow();
}

void CardColumn::layOutNow()
{
    m_due = false;
    const int w = width();
    int y = 0;
    int hintWidth = 0;
    int leastWidth = 0;
    m_tops.clear();
    m_bottoms.clear();
    m_tops.reserve(m_cards.size());
    m_bottoms.reserve(m_cards.size());
    for (QWidget *card : std::as_const(m_cards)) {
        // A card hidden on purpose takes no room, as in a box layout; the bounds still keep
        // their order so that a search by halving stays right.
        const int tall = card->isHidden() ? 0 : heightAt(card, w);
        if (!card->isHidden()) {
            hintWidth = std::max(hintWidth, card->sizeHint().width());
            leastWidth = std::max(leastWidth, card->minimumSizeHint().width());
            // Before the column has its width the cards are only measured: placed at no width,
            // a built card's sentence would wrap every word onto a line of its own.
            const QRect place(0, y, w, tall);
            if (w > 0 && card->geometry() != place)
                card->setGeometry(place);
        }
        m_tops.append(y);
        m_bottoms.append(y + tall);
        if (tall > 0)
            y += tall + m_spacing;
    }
    const int total = std::max(0, y - m_spacing);
    auto *order = static_cast<CardOrder *>(layout());
    const QSize hint(hintWidth, total);
    const QSize least(leastWidth, total);
    if (order->sizeHint() != hint || order->minimumSize() != least) {
        order->setSizes(hint, least);
        updateGeometry();
    }
    emit laidOut();
}

} // namespace Quorvel
