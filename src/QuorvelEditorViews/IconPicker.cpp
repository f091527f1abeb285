/*
 * A searchable grid of icon buttons, with the current icon checked. rebuild recreates the cells
 * from IconCatalog::filtered whenever the search text changes; a click or setIcon changes which
 * cell is checked. The grid is a single tab stop: makeStop gives StrongFocus to just one cell, and
 * an event filter installed on each cell turns the arrow keys into moves of that stop across rows
 * and columns.
 */
#include "QuorvelEditorViews/IconPicker.h"

#include "QuorvelEditorViews/IconCatalog.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/SymbolIcons.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int iconPartSpacing = 8;
constexpr int iconSymbolSide = 16;

} // namespace

IconPicker::IconPicker(const QString &icon, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_search(new LineField(this)), m_scroll(new QScrollArea(this)),
      m_grid(new QWidget), m_gridLayout(new QGridLayout(m_grid))
{
    setFixedWidth(pickerWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(iconPartSpacing);
    m_search->setPlaceholderText(tr("Search icons"));
    m_search->setObjectName(QStringLiteral("search"));
    layout->addWidget(m_search);
    QScrollArea *scroll = m_scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(gridHeight);
    // The cells take the focus and scroll it into view: as a stop of its own it showed nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(cellSpacing);
    m_gridLayout->setVerticalSpacing(cellSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_grid);
    layout->addWidget(scroll);
    connect(m_search, &QLineEdit::textChanged, this, &IconPicker::rebuild);
    rebuild();
}

void IconPicker::setIcon(const QString &icon)
{
    m_icon = icon;
    const QList<QToolButton *> shown = cells();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QToolButton *cell = shown.at(i);
        // A cell's object name is its symbol, set in rebuild.
        cell->setChecked(cell->objectName() == icon);
        if (cell->isChecked())
            makeStop(i, cell->hasFocus());
    }
}

void IconPicker::makeStop(qsizetype index, bool focus)
{
    const QList<QToolButton *> shown = cells();
    // Every other cell loses its focus policy, so Tab passes through the grid in one step.
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::NoFocus);
    // With focus false, only the stop moves, leaving the keyboard focus where it was.
    if (!focus || index < 0 || index >= shown.size())
        return;
    QToolButton *cell = shown.at(index);
    // Arrows move the focus as Tab does, so the cell shows it.
    cell->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    cell->setFocus(Qt::TabFocusReason);
    // The vertical margin of one cell spacing keeps a gap between the cell and the edge of the
    // scroll area.
    m_scroll->ensureWidgetVisible(cell, 0, cellSpacing);
}

bool IconPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const QList<QToolButton *> shown = cells();
    // For anything that is not a cell, qobject_cast gives null and indexOf gives -1.
    const qsizetype index = shown.indexOf(qobject_cast<QToolButton *>(watched));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    qsizetype to = index;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Left:
        // Left and Right stay within the row: Left on a cell whose index is a multiple of columns
        // stays put.
        to = index % columns > 0 ? index - 1 : index;
        break;
    case Qt::Key_Right:
        to = index % columns < columns - 1 && index + 1 < shown.size() ? index + 1 : index;
        break;
    case Qt::Key_Up:
        to = index >= columns ? index - columns : index;
        break;
    case Qt::Key_Down:
        // Down stays put when the next row is too short to have a cell under this one.
        to = index + columns < shown.size() ? index + columns : index;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    makeStop(to, true);
    // The arrow is consumed, so the tool button never gets it.
    return true;
}

QList<QToolButton *> IconPicker::cells() const
{
    QList<QToolButton *> shown;
    for (int i = 0; i < m_gridLayout->count(); ++i) {
        if (auto *cell = qobject_cast<QToolButton *>(m_gridLayout->itemAt(i)->widget()))
            shown.append(cell);
    }
    return shown;
}

void IconPicker::rebuild()
{
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        // Cells are deleted at once; rebuild runs from the search field's textChanged signal,
        // never from a cell.
        delete item->widget();
        delete item;
    }
    const QStringList symbols = IconCatalog::filtered(m_search->text());
    // The stop falls back to the first cell when the current icon is not among the filtered
    // symbols.
    qsizetype stop = 0;
    for (int i = 0; i < symbols.size(); ++i) {
        const QString &symbol = symbols.at(i);
        auto *cell = new QToolButton(m_grid);
        cell->setObjectName(symbol);
        cell->setAutoRaise(true);
        cell->setCheckable(true);
        cell->setChecked(symbol == m_icon);
        cell->setFixedSize(cellSide, cellSide);
        cell->setIcon(SymbolIcons::icon(symbol));
        cell->setIconSize(QSize(iconSymbolSide, iconSymbolSide));
        cell->setToolTip(symbol);
        cell->setAccessibleName(symbol);
        cell->installEventFilter(this);
        if (symbol == m_icon)
            stop = i;
        connect(cell, &QToolButton::clicked, this, [this, symbol] {
            setIcon(symbol);
            emit iconPicked(symbol);
        });
        // Cells fill the grid row by row: cell i sits in row i / columns and column i % columns.
        m_gridLayout->addWidget(cell, i / columns, i % columns, Qt::AlignCenter);
    }
    // The focus is not moved, so typing in the search keeps the keys in the field.
    makeStop(stop, false);
}

} // namespace Quorvel
