#pragma once

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace Quorvel {

// A searchable grid of the symbols an action's icon can be; its only effect is the icon. The
// grid is one Tab stop, on the icon picked (else the first cell), and the arrows move within it
// by row and column.
class IconPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int columns = 8;
    static constexpr int cellSide = 32;
    static constexpr int columnWidth = 34;
    static constexpr int cellSpacing = 4;
    static constexpr int pickerWidth = columns * columnWidth + (columns - 1) * cellSpacing;
    static constexpr int gridHeight = 190;

    explicit IconPicker(const QString &icon, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QLineEdit *searchField() const { return m_search; }
    // The cells shown, in order; each is named after its symbol.
    QList<QToolButton *> cells() const;

signals:
    void iconPicked(const QString &icon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // The cell at index becomes the grid's one Tab stop; focused, it takes the keys too.
    void makeStop(qsizetype index, bool focus);

    QString m_icon;
    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
};

} // namespace Quorvel
