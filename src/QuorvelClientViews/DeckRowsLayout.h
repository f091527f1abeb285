#pragma once

#include <QLayout>

#include <map>
#include <vector>

namespace Quorvel {

// The column of a deck's rows where only some rows are made: every row of the deck has its place
// (a top and a height) whether it is made or not, the column is as tall as all of them, and the
// rows made sit at their places. Its items are the rows made, in deck order, so the Tab chain,
// which follows layouts, reaches them in that order whenever they were made.
class DeckRowsLayout : public QLayout {
    Q_OBJECT
public:
    struct Place {
        int top = 0;
        int height = 0;
    };

    explicit DeckRowsLayout(QWidget *parent);
    ~DeckRowsLayout() override;

    // Every row's place, in deck order; the rows made keep their index.
    void setPlaces(std::vector<Place> places);
    const std::vector<Place> &places() const { return m_places; }
    // The column's height, margins left out.
    int columnHeight() const;
    // The index of the first and of the last row whose place reaches into [top, bottom); -1
    // for the first when no row does.
    std::pair<int, int> rowsWithin(int top, int bottom) const;

    // Puts a child widget of the layout's widget at the row's place.
    void putRow(int index, QWidget *row);
    // Takes the row at index out of the layout and returns it; nothing when none is there.
    QWidget *takeRow(int index);
    QWidget *rowAt(int index) const;
    // The indexes of the rows made, in order, and their widgets.
    const std::map<int, QLayoutItem *> &madeRows() const { return m_items; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::vector<Place> m_places;
    std::map<int, QLayoutItem *> m_items;
};

} // namespace Quorvel
