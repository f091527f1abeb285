#include "QuorvelWidgets/OpeningFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace Quorvel {

namespace {

const char *const opensOnName = "quorvelOpensFocused";

// Qt's own popups move the keyboard within themselves.
bool keepsOwnKeys(const QWidget *window)
{
    return window->windowType() == Qt::ToolTip || qobject_cast<const QMenu *>(window) ||
           qobject_cast<const QAbstractItemView *>(window) ||
           qobject_cast<const QComboBox *>(window->parentWidget());
}

// The control the window names to open on, when it shows one.
QWidget *namedControl(QWidget *window)
{
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->property(opensOnName).toBool() && child->window() == window &&
            child->isVisibleTo(window) && child->isEnabled())
            return child;
    }
    return nullptr;
}

void focusOpening(QWidget *window)
{
    // The window itself takes the focus when it names no control: a window that the window
    // manager activates gets back the focus it last held, or its first control when it held none.
    QWidget *named = namedControl(window);
    (named ? named : window)->setFocus(Qt::OtherFocusReason);
}

} // namespace

OpeningFocus::OpeningFocus(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

void OpeningFocus::install()
{
    if (!qApp->findChild<OpeningFocus *>(QString(), Qt::FindDirectChildrenOnly))
        new OpeningFocus(qApp);
}

void OpeningFocus::setOpensOn(QWidget *control)
{
    control->setProperty(opensOnName, true);
}

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        opened(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void OpeningFocus::opened(QWidget *window)
{
    if (keepsOwnKeys(window))
        return;
    // A ring left from the last time the window was open would show before any key was pressed.
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    focusOpening(window);
    // A dialog gives its default button the focus once it has shown; taken back unless the user
    // went there with Tab.
    if (qobject_cast<QDialog *>(window)) {
        QMetaObject::invokeMethod(
            this,
            [dialog = QPointer<QWidget>(window)] {
                const auto *button =
                    dialog ? qobject_cast<const QPushButton *>(dialog->focusWidget()) : nullptr;
                if (button && button->isDefault() && dialog->isVisible() &&
                    !dialog->testAttribute(Qt::WA_KeyboardFocusChange))
                    focusOpening(dialog);
            },
            Qt::QueuedConnection);
    }
}

} // namespace Quorvel
