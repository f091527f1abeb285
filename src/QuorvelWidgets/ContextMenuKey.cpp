#include "QuorvelWidgets/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace Quorvel {

void ContextMenuKey::install()
{
    if (!qApp->findChild<ContextMenuKey *>(QString(), Qt::FindDirectChildrenOnly))
        new ContextMenuKey(qApp);
}

ContextMenuKey::ContextMenuKey(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ContextMenuKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    // The widget the keys went to, and where Qt puts a menu asked for by the Menu key: at the
    // text cursor in a field, else in the widget's middle.
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isEnabled())
        return QObject::eventFilter(watched, event);
    const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                              key->modifiers());
    QApplication::sendEvent(widget, &request);
    // A widget, or one it sits in, that offers no menu leaves the key to whatever else takes it.
    return request.isAccepted();
}

} // namespace Quorvel
