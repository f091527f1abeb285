#include "Widgets/OpeningFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace Quorvel {

namespace {

const char *const opensOnName = "quorvelOpensFocused";
// How long after showing a window unasked an activation is the platform's rather than the
// user's.
constexpr int yieldMs = 2000;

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

// The shown window of the program the user is in besides window: the active one, else one shown.
QWidget *windowInUse(const QWidget *besides)
{
    QWidget *active = QApplication::activeWindow();
    if (active && active != besides)
        return active;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window != besides && window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return window;
    }
    return nullptr;
}

} // namespace

OpeningFocus::OpeningFocus(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

OpeningFocus *OpeningFocus::instance()
{
    if (auto *made = qApp->findChild<OpeningFocus *>(QString(), Qt::FindDirectChildrenOnly))
        return made;
    return new OpeningFocus(qApp);
}

void OpeningFocus::install()
{
    instance();
}

void OpeningFocus::setOpensOn(QWidget *control)
{
    control->setProperty(opensOnName, true);
}

void OpeningFocus::showUnasked(QWidget *window)
{
    QWidget *userIn = windowInUse(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, userIn != nullptr);
    window->show();
    window->raise();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (!userIn) {
        window->activateWindow();
        return;
    }
    instance()->m_yields.append({window, userIn, QDeadlineTimer(yieldMs)});
}

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            opened(static_cast<QWidget *>(watched));
        break;
    case QEvent::Expose:
        if (!m_yields.isEmpty())
            exposed(watched);
        break;
    case QEvent::WindowActivate:
        if (!m_yields.isEmpty() && watched->isWidgetType())
            activated(static_cast<QWidget *>(watched));
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // The user acts: the windows are theirs to choose from now on.
        m_yields.clear();
        break;
    default:
        break;
    }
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

void OpeningFocus::exposed(QObject *window)
{
    for (Yield &yield : m_yields) {
        if (yield.shown && !yield.raised &&
            static_cast<QObject *>(yield.shown->windowHandle()) == window) {
            yield.raised = true;
            yield.shown->raise();
        }
    }
}

void OpeningFocus::activated(QWidget *window)
{
    // Handed back on the next turn: a click that activated the window arrives with it, and
    // shows that the user turned to it.
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<QWidget>(window)] {
            for (qsizetype i = 0; i < m_yields.size(); ++i) {
                const Yield yield = m_yields.at(i);
                if (!yield.shown || yield.shown != shown)
                    continue;
                m_yields.removeAt(i);
                if (!yield.until.hasExpired() && yield.userIn && yield.userIn->isVisible())
                    yield.userIn->activateWindow();
                return;
            }
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel
