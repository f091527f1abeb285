#include "Widgets/TabChain.h"

#include <QApplication>
#include <QChildEvent>
#include <QHash>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace Quorvel {

namespace {

const char *const leftAloneName = "quorvelTabChainLeftAlone";
constexpr int noStop = std::numeric_limits<int>::max();

// A widget the keyboard reaches by Tab; one that hands its focus to another is reached there.
bool isStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The widgets a layout shows, in its order, through the layouts inside it.
void laidOut(const QLayout *layout, QList<QWidget *> &widgets)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QWidget *widget = item->widget())
            widgets.append(widget);
        else if (const QLayout *inner = item->layout())
            laidOut(inner, widgets);
    }
}

// One putting in order: where each widget of the window stands in its chain now, and where the
// chain first reaches each widget or what it holds, worked out once each.
class Ordering {
public:
    explicit Ordering(QWidget *window) : m_window(window) {}

    // The widgets inside widget in the order Tab should reach them, whether they take the focus
    // now or not: one that takes none now may later (a list whose rows take turns being its
    // stop). A widget that hands its focus to another is left where it is.
    void collectInOrder(const QWidget *widget, QList<QWidget *> &line)
    {
        for (QWidget *child : childrenInOrder(widget)) {
            if (!child->focusProxy())
                line.append(child);
            collectInOrder(child, line);
        }
    }

private:
    // Where the chain first reaches a stop in the widget or the widget itself; noStop for none.
    int firstStop(const QWidget *widget)
    {
        if (const auto known = m_firstStops.constFind(widget); known != m_firstStops.cend())
            return *known;
        int first = isStop(widget) ? place(widget) : noStop;
        for (const QObject *object : widget->children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (child && !child->isWindow())
                first = std::min(first, firstStop(child));
        }
        m_firstStops.insert(widget, first);
        return first;
    }

    // Where the chain first reaches the widget or what it holds; where the widget itself is,
    // when neither is a stop.
    int firstPlace(const QWidget *widget)
    {
        const int first = firstStop(widget);
        return first == noStop ? place(widget) : first;
    }

    // Where the widget stands in the window's chain. The chain is walked only when two children
    // outside a layout are to be put in order, and then once: a part whose children all lie in
    // layouts (a card built in a window of thousands of widgets) costs its own widgets alone.
    int place(const QWidget *widget)
    {
        if (m_places.isEmpty()) {
            for (QWidget *next = m_window->nextInFocusChain();
                 next != m_window && !m_places.contains(next); next = next->nextInFocusChain())
                m_places.insert(next, int(m_places.size()));
        }
        return m_places.value(widget);
    }

    // The widget's children in the order Tab should reach them: those of its layout first in
    // the layout's order, then the others as the chain reaches them.
    QList<QWidget *> childrenInOrder(const QWidget *widget)
    {
        QList<QWidget *> ordered;
        if (const QLayout *layout = widget->layout())
            laidOut(layout, ordered);
        ordered.removeIf(
            [widget](const QWidget *child) { return child->parentWidget() != widget; });
        const QSet<const QWidget *> inLayout(ordered.cbegin(), ordered.cend());
        QList<QWidget *> others;
        for (QObject *object : widget->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && !inLayout.contains(child))
                others.append(child);
        }
        std::stable_sort(others.begin(), others.end(), [this](const QWidget *a, const QWidget *b) {
            return firstPlace(a) < firstPlace(b);
        });
        return ordered + others;
    }

    QWidget *m_window;
    QHash<const QWidget *, int> m_places;
    QHash<const QWidget *, int> m_firstStops;
};

bool isLeftAlone(const QWidget *window)
{
    return window->property(leftAloneName).toBool();
}

} // namespace

void TabChain::install()
{
    if (!qApp->findChild<TabChain *>(QString(), Qt::FindDirectChildrenOnly))
        new TabChain(qApp);
}

void TabChain::leaveAlone(QWidget *window)
{
    window->setProperty(leftAloneName, true);
}

void TabChain::followLayouts(QWidget *part)
{
    QWidget *window = part->window();
    if (isLeftAlone(window))
        return;
    Ordering ordering(window);
    QList<QWidget *> line{part};
    ordering.collectInOrder(part, line);
    // setTabOrder() takes only widgets that take the focus, and passes over the others when it
    // looks for the one before: every widget in the line takes it for the moment. Those already
    // after the one before them stay where they are, and the chain after the part is kept.
    QList<Qt::FocusPolicy> own;
    own.reserve(line.size());
    for (QWidget *widget : std::as_const(line)) {
        own.append(widget->focusPolicy());
        widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() | Qt::TabFocus));
    }
    for (qsizetype index = 1; index < line.size(); ++index) {
        if (line.at(index - 1)->nextInFocusChain() != line.at(index))
            QWidget::setTabOrder(line.at(index - 1), line.at(index));
    }
    for (qsizetype index = 0; index < line.size(); ++index)
        line.at(index)->setFocusPolicy(own.at(index));
}

TabChain::TabChain(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool TabChain::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Show && widget->isWindow()) {
        // Everything made before the window showed comes in order at once, before it is drawn.
        followLayouts(widget);
    } else if (event->type() == QEvent::ChildAdded &&
               static_cast<QChildEvent *>(event)->child()->isWidgetType() &&
               widget->window()->isVisible()) {
        schedule(widget);
    }
    return QObject::eventFilter(watched, event);
}

void TabChain::schedule(QWidget *part)
{
    if (m_due.isEmpty())
        QMetaObject::invokeMethod(this, &TabChain::settle, Qt::QueuedConnection);
    if (!m_dueSet.contains(part)) {
        m_dueSet.insert(part);
        m_due.append(part);
    }
}

void TabChain::settle()
{
    const QList<QPointer<QWidget>> due = std::exchange(m_due, {});
    const QSet<const QWidget *> dueSet = std::exchange(m_dueSet, {});
    for (const QPointer<QWidget> &part : due) {
        if (!part || !part->window()->isVisible())
            continue;
        // A part inside another that is due comes in order with it.
        bool inner = false;
        for (const QWidget *above = part->parentWidget(); above && !inner && !part->isWindow();
             above = above->isWindow() ? nullptr : above->parentWidget())
            inner = dueSet.contains(above);
        if (!inner)
            followLayouts(part);
    }
}

} // namespace Quorvel
