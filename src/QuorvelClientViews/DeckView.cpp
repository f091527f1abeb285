#include "QuorvelClientViews/DeckView.h"

#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientViews/ControlRow.h"
#include "QuorvelClientViews/DeckRowsLayout.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace Quorvel {

namespace {

constexpr int rowSpacing = 6;
// While the rows scroll, they keep from the scroll bar the room they keep from each other, so a
// switch or a readout at a row's end never touches it.
constexpr int scrollBarGap = rowSpacing;

bool holdsTheFocus(const QWidget *row)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && row->isAncestorOf(focus);
}

} // namespace

DeckView::DeckView(HostSession *session, RunMarks *marks, QWidget *parent)
    : DeckView(session, ActionParts::of(session, marks), Source::session, parent)
{}

DeckView::DeckView(ActionParts parts, QWidget *parent)
    : DeckView(nullptr, std::move(parts), Source::given, parent)
{}

DeckView::DeckView(HostSession *session, ActionParts parts, Source source, QWidget *parent)
    : QWidget(parent), m_session(session), m_parts(std::move(parts)),
      m_scroll(new QScrollArea(this)), m_rowsBox(new QWidget),
      m_rowsLayout(new DeckRowsLayout(m_rowsBox))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (source == Source::session) {
        m_placeholder = new SymbolLabel(QStringLiteral("rectangle.grid.2x2"),
                                        QStringLiteral("Waiting for actions\u2026"),
                                        TextStyle::body, StatusTone::secondary, this);
        layout->addWidget(m_placeholder, 0, Qt::AlignCenter);
    }
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Window);
    // Its switches and buttons take the focus and scroll it into view: as a stop of its own it
    // showed nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(m_rowsBox);
    // The rows lie on what is behind the view, as the greyed copy fades them: a scroll view
    // fills its own background, in the disabled colour when it is disabled.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsBox->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &DeckView::keepClearOfTheScrollBar);
    connect(bar, &QScrollBar::valueChanged, this, &DeckView::placeRows);

    if (m_session)
        connect(m_session, &HostSession::deckChanged, this, &DeckView::followSession);
    auto single = [this](const QString &id) {
        refreshRow(id);
        m_singleChangeHandled = true;
    };
    auto whole = [this] {
        if (!m_singleChangeHandled)
            refreshAll();
        m_singleChangeHandled = false;
    };
    if (m_parts.states) {
        connect(m_parts.states, &HostStates::stateChanged, this, single);
        connect(m_parts.states, &HostStates::statesChanged, this, whole);
    }
    if (m_parts.marks) {
        connect(m_parts.marks, &RunMarks::pendingControlChanged, this, single);
        connect(m_parts.marks, &RunMarks::pendingControlsChanged, this, whole);
    }
    if (source == Source::session)
        followSession();
    else
        showDeck(std::nullopt);
}

void DeckView::followSession()
{
    showDeck(m_session ? m_session->sharedDeck() : noSharedDeck());
}

void DeckView::showDeck(const std::optional<Deck> &deck)
{
    if (deck == *m_shownDeck)
        showDeck(m_shownDeck);
    else
        showDeck(std::make_shared<const std::optional<Deck>>(deck));
}

void DeckView::showDeck(SharedDeck deck)
{
    if (m_placeholder)
        m_placeholder->setVisible(!*deck);
    m_scroll->setVisible(deck->has_value());
    if (deck == m_shownDeck)
        return;
    if (*deck == *m_shownDeck) {
        releaseAside(std::move(deck));
        return;
    }
    // The rows made for the old deck wait to be taken again by an action shown the same.
    while (!m_rowsLayout->madeRows().empty()) {
        auto *row = static_cast<ControlRow *>(
            m_rowsLayout->takeRow(m_rowsLayout->madeRows().begin()->first));
        m_spare.insert(row->control().id, row);
    }
    m_madeByID.clear();
    std::swap(m_shownDeck, deck);
    placeAll();
    qDeleteAll(std::exchange(m_spare, {}));
    updateGeometry();
    // The deck shown before.
    releaseAside(std::move(deck));
}

int DeckView::rowCount() const
{
    return *m_shownDeck ? int((*m_shownDeck)->controls.size()) : 0;
}

QList<ControlRow *> DeckView::rows() const
{
    QList<ControlRow *> made;
    for (const auto &[index, item] : m_rowsLayout->madeRows())
        made.append(static_cast<ControlRow *>(item->widget()));
    return made;
}

ControlRow *DeckView::row(const QString &controlID) const
{
    return m_madeByID.value(controlID);
}

QSize DeckView::sizeHint() const
{
    if (m_scroll->isHidden())
        return QWidget::sizeHint();
    int limit = m_heightLimit;
    if (const QScreen *shownOn = screen())
        limit = std::min(limit, shownOn->availableGeometry().height());
    const QSize content = m_rowsLayout->sizeHint();
    return {content.width() + m_scroll->verticalScrollBar()->sizeHint().width(),
            std::min(content.height(), limit)};
}

int DeckView::contentHeight() const
{
    return m_scroll->isHidden() ? sizeHint().height() : m_rowsLayout->sizeHint().height();
}

void DeckView::setHeightLimit(int limit)
{
    if (limit == m_heightLimit)
        return;
    m_heightLimit = limit;
    updateGeometry();
}

void DeckView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The rows' heights follow the fonts and the style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeights = {};
        placeAll();
    }
}

bool DeckView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void DeckView::keepClearOfTheScrollBar()
{
    // The bar is shown exactly while there is something to scroll.
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    m_rowsLayout->setContentsMargins(0, 0, bar->maximum() > bar->minimum() ? scrollBarGap : 0, 0);
}

int DeckView::rowHeight(ControlType type)
{
    int &height = m_rowHeights.at(std::size_t(type));
    if (height == 0) {
        // Every row of a type is as tall: its parts keep to one line.
        Control sample;
        sample.type = type;
        sample.title = QStringLiteral("Ag");
        ControlRow measured(sample, {}, this);
        measured.ensurePolished();
        height = measured.sizeHint().height();
    }
    return height;
}

void DeckView::placeAll()
{
    std::vector<DeckRowsLayout::Place> places;
    if (const std::optional<Deck> &shown = *m_shownDeck) {
        places.reserve(shown->controls.size());
        int top = 0;
        for (const Control &control : shown->controls) {
            const int height = rowHeight(control.type);
            places.push_back({top, height});
            top += height + rowSpacing;
        }
    }
    m_rowsLayout->setPlaces(std::move(places));
    placeRows();
}

void DeckView::placeRows()
{
    // Before the view is laid out its viewport has no size of its own yet: what it will show
    // first is its hint's height.
    const int viewTop = m_scroll->verticalScrollBar()->value();
    const int viewHeight =
        m_scroll->isVisible() ? m_scroll->viewport()->height() : sizeHint().height();
    // Half a view made on either side: Tab and the wheel reach rows that are there already.
    const auto [first, last] =
        m_rowsLayout->rowsWithin(viewTop - viewHeight / 2, viewTop + viewHeight * 3 / 2);
    // Rows more than a view away go, unless the keys are in one.
    const auto [keepFirst, keepLast] =
        m_rowsLayout->rowsWithin(viewTop - viewHeight, viewTop + 2 * viewHeight);
    std::vector<int> far;
    for (const auto &[index, item] : m_rowsLayout->madeRows()) {
        if ((index < keepFirst || index > keepLast) && !holdsTheFocus(item->widget()))
            far.push_back(index);
    }
    for (const int index : far)
        dropRow(index);
    for (int index = first; index >= 0 && index <= last; ++index) {
        if (!m_rowsLayout->rowAt(index))
            makeRow(index);
    }
    // The rows made take their places now, before anything draws them.
    m_rowsLayout->activate();
}

void DeckView::makeRow(int index)
{
    const Control &control = (*m_shownDeck)->controls.at(std::size_t(index));
    ControlRow *row = nullptr;
    for (auto spare = m_spare.find(control.id); spare != m_spare.end() && spare.key() == control.id;
         ++spare) {
        if ((*spare)->control() == control) {
            row = *spare;
            m_spare.erase(spare);
            break;
        }
    }
    if (!row) {
        row = new ControlRow(control, m_parts, m_rowsBox);
        ++m_rowsMade;
    }
    m_rowsLayout->putRow(index, row);
    m_madeByID.insert(control.id, row);
    row->show();
}

void DeckView::dropRow(int index)
{
    auto *row = static_cast<ControlRow *>(m_rowsLayout->takeRow(index));
    m_madeByID.remove(row->control().id, row);
    delete row;
}

void DeckView::refreshRow(const QString &controlID)
{
    for (auto made = m_madeByID.constFind(controlID);
         made != m_madeByID.cend() && made.key() == controlID; ++made)
        (*made)->refresh();
}

void DeckView::refreshAll()
{
    for (ControlRow *row : std::as_const(m_madeByID))
        row->refresh();
}

} // namespace Quorvel
