#include "QuorvelWidgets/TabChain.h"

#include <QApplication>
#include <QChildEvent>
#include <QHash>
#include <QLayout>
#include <QSet>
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

// One putting in order of a part: where the chain reaches each widget of the part, and where
// it first reaches each widget or what it holds, worked out once each and only when the order of
// widgets outside a layout asks for it. Only the part's own widgets are numbered, so a part of a
// few widgets costs a few steps, however large its window.
class Ordering {
public:
    explicit Ordering(const QWidget *part) : m_part(part) {}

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
    // Where the chain reaches the widget, against the other widgets of the part.
    int place(const QWidget *widget)
    {
        if (!m_numbered)
            numberThePart();
        return m_places.value(widget);
    }

    // Numbers the part's widgets in the order of the window's chain. Since the part was last put
    // in order its widgets follow it in the chain, but for those that came in since, which Qt put
    // at the chain's end, just before the window: the chain is walked from the part forward and
    // from its end backward at once, until every widget of the part is numbered. Widgets found
    // before the part (which no putting in order leaves there) are looked for back from it.
    void numberThePart()
    {
        m_numbered = true;
        QSet<const QWidget *> inPart;
        collectPart(m_part, inPart);
        qsizetype missing = inPart.size();
        const auto note = [&](const QWidget *widget, int place) {
            if (m_places.contains(widget))
                return false;
            m_places.insert(widget, place);
            if (inPart.contains(widget))
                --missing;
            return true;
        };
        note(m_part, 0);
        const QWidget *window = m_part->window();
        const QWidget *ahead = m_part;
        const QWidget *behind = window;
        int forward = 0;
        int backward = 0;
        bool aheadGoes = true;
        bool behindGoes = true;
        while (missing > 0 && (aheadGoes || behindGoes)) {
            if (aheadGoes) {
                ahead = ahead->nextInFocusChain();
                aheadGoes = ahead != window && note(ahead, ++forward);
            }
            if (behindGoes) {
                behind = behind->previousInFocusChain();
                behindGoes = behind != window && note(behind, endPlace - ++backward);
            }
        }
        // Before the part: found only from it backward, as far as the window.
        for (const QWidget *before = m_part; missing > 0 && before != window;) {
            before = before->previousInFocusChain();
            if (before != window)
                note(before, -++backward);
        }
    }

    static void collectPart(const QWidget *widget, QSet<const QWidget *> &inPart)
    {
        for (const QObject *object : widget->children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (child && !child->isWindow()) {
                inPart.insert(child);
                collectPart(child, inPart);
            }
        }
    }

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

    // The places counted back from the chain's end, after every place counted from the part.
    static constexpr int endPlace = noStop / 2;

    const QWidget *m_part;
    bool m_numbered = false;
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
    Ordering ordering(part);
    QList<QWidget *> line{part};
    ordering.collectInOrder(part, line);
    // setTabOrder() takes only widgets that take the focus, and passes over the others when it
    // looks for the one before: every widget in the line takes it for the moment. Those already
    // after the one before them stay where they are, and the chain after the part is kept.
    // Qt hands a widget's policy on to its focus proxy (the set-up window's code field), so every
    // policy is noted before any changes, and the proxies' own are put back after the line's.
    QList<std::pair<QWidget *, Qt::FocusPolicy>> own;
    own.reserve(line.size());
    for (QWidget *widget : std::as_const(line))
        own.append({widget, widget->focusPolicy()});
    for (QWidget *widget : std::as_const(line)) {
        for (QWidget *proxy = widget->focusProxy(); proxy; proxy = proxy->focusProxy())
            own.append({proxy, proxy->focusPolicy()});
    }
    for (QWidget *widget : std::as_const(line))
        widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() | Qt::TabFocus));
    for (qsizetype index = 1; index < line.size(); ++index) {
        if (line.at(index - 1)->nextInFocusChain() != line.at(index))
            QWidget::setTabOrder(line.at(index - 1), line.at(index));
    }
    for (const auto &[widget, policy] : std::as_const(own))
        widget->setFocusPolicy(policy);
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
    // A part due already is due once; one deleted since, and a widget made where it was, is not
    // that part.
    const auto known = m_dueAt.constFind(part);
    if (known != m_dueAt.cend() && m_due.at(*known) == part)
        return;
    m_dueAt.insert(part, m_due.size());
    m_due.append(part);
}

void TabChain::settle()
{
    const QList<QPointer<QWidget>> due = std::exchange(m_due, {});
    m_dueAt.clear();
    QSet<const QWidget *> dueSet;
    for (const QPointer<QWidget> &part : due) {
        if (part)
            dueSet.insert(part.data());
    }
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
