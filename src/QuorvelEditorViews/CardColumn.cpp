#include "QuorvelEditorViews/CardColumn.h"

#include "QuorvelEditorViews/CardPlaces.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace Quorvel {

namespace {

// A card's height settles once its sentence has wrapped at its width: at most this many
// measures.
constexpr int measures = 3;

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

    void setWidgets(const std::map<qsizetype, QWidget *> &widgets)
    {
        QHash<const QWidget *, QLayoutItem *> kept;
        for (QLayoutItem *item : std::as_const(m_items))
            kept.insert(item->widget(), item);
        QList<QLayoutItem *> items;
        items.reserve(qsizetype(widgets.size()));
        for (const auto &[index, widget] : widgets) {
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

CardColumn::CardColumn(CardPlaces &places, QWidget *parent) : QWidget(parent), m_places(places)
{
    new CardOrder(this);
}

void CardColumn::setCards(std::map<qsizetype, QWidget *> cards)
{
    m_cards = std::move(cards);
    static_cast<CardOrder *>(layout())->setWidgets(m_cards);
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
    // The column's height follows the cards; only a new width places them again, and every
    // height measured at the old one is a guess at the new one.
    if (event->size().width() != event->oldSize().width()) {
        m_places.forgetMeasures();
        layOutNow();
    }
}

void CardColumn::layOutNow()
{
    m_due = false;
    const int w = width();
    int hintWidth = 0;
    int leastWidth = 0;
    // Before the column has its width the cards are only counted: measured at no width, a
    // card's sentence would wrap every word onto a line of its own.
    for (const auto &[index, card] : m_cards) {
        hintWidth = std::max(hintWidth, card->sizeHint().width());
        leastWidth = std::max(leastWidth, card->minimumSizeHint().width());
        if (w <= 0 || card->isHidden())
            continue;
        // A card shown for the first time wraps its sentence at its width once it has it, and
        // then asks for the height that takes.
        for (int measure = 0; measure < measures; ++measure) {
            const int tall = heightAt(card, w);
            if (measure > 0 && tall == card->height())
                break;
            card->resize(w, tall);
            if (QLayout *inside = card->layout())
                inside->activate();
        }
        m_places.setMeasured(index, card->height());
    }
    for (const auto &[index, card] : m_cards) {
        const QRect place(0, m_places.top(index), w, m_places.height(index));
        if (w > 0 && !card->isHidden() && card->geometry() != place)
            card->setGeometry(place);
    }
    auto *order = static_cast<CardOrder *>(layout());
    const int total = m_places.total();
    const QSize hint(hintWidth, total);
    const QSize least(leastWidth, total);
    if (order->sizeHint() != hint || order->minimumSize() != least) {
        order->setSizes(hint, least);
        updateGeometry();
    }
    emit laidOut();
}

} // namespace Quorvel
