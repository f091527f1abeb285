#include "QuorvelWidgets/FocusInSight.h"

#include <QApplication>
#include <QScrollArea>

#include <utility>

namespace Quorvel {

namespace {

// Room kept round the control: its ring lies just outside it.
constexpr int ringRoom = 4;

// Whether the view shows the area (in the view's coordinates) whole, or fills itself with it
// along a side where the area is the larger.
bool shows(const QRect &view, const QRect &area)
{
    const bool across = area.width() > view.width()
                            ? area.left() <= view.left() && area.right() >= view.right()
                            : area.left() >= view.left() && area.right() <= view.right();
    const bool down = area.height() > view.height()
                          ? area.top() <= view.top() && area.bottom() >= view.bottom()
                          : area.top() >= view.top() && area.bottom() <= view.bottom();
    return across && down;
}

} // namespace

FocusInSight::FocusInSight(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusInSight::focusMoved);
}

void FocusInSight::install()
{
    if (qApp && !qApp->findChild<FocusInSight *>(QString(), Qt::FindDirectChildrenOnly))
        new FocusInSight(qApp);
}

void FocusInSight::focusMoved()
{
    if (std::exchange(m_waiting, true))
        return;
    // Once the focus has settled and the layouts the change asked for are done: a focus handed
    // on and straight back, or a card laid out just now.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_waiting = false;
            if (QWidget *focused = QApplication::focusWidget(); focused && !focused->isWindow())
                bringIntoSight(focused);
        },
        Qt::QueuedConnection);
}

void FocusInSight::bringIntoSight(QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QWidget *viewport = area->viewport();
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        if (!shows(viewport->rect(), place.adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom)))
            area->ensureWidgetVisible(widget, ringRoom, ringRoom);
    }
}

} // namespace Quorvel
