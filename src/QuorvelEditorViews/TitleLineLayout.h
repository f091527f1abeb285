#pragma once

#include <QLayout>

namespace Quorvel {

// A title with a value beside it on one line (a card's title and the state the host reports),
// where the title goes first: both whole where they fit; otherwise the value gives way, down to a
// third of the line, and then the title, each cut with "…" by its own widget. In a box layout a
// 300-character value kept its whole width and squeezed the title to nothing.
class TitleLineLayout : public QLayout {
public:
    explicit TitleLineLayout(int spacing);
    ~TitleLineLayout() override;

    // The title's width on a line room wide, from what the title and the value ask for.
    static int titleWidth(int room, int titleWants, int valueWants, int spacing);

    // The first widget added is the title, the second the value.
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Whether the value shows: a hidden or empty one takes no room.
    bool hasValue() const;

    QList<QLayoutItem *> m_items;
};

} // namespace Quorvel
