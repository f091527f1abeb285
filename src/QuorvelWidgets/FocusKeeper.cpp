#include "QuorvelWidgets/FocusKeeper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace Quorvel {

namespace {

const char *const holderName = "quorvelKeyHolder";

// Whether Tab may stop on widget in window, as Qt's own walk of the chain decides.
bool takesTab(const QWidget *widget, const QWidget *window)
{
    return widget != window && widget->window() == window && widget->isEnabled() &&
           widget->isVisibleTo(window) && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

bool isTab(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The window's holder of kept keys: shown, of no size, taking no clicks and no Tab stop.
QWidget *holderIn(QWidget *window)
{
    auto *holder =
        window->findChild<QWidget *>(QString::fromLatin1(holderName), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new QWidget(window);
        holder->setObjectName(QString::fromLatin1(holderName));
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        holder->setFocusPolicy(Qt::NoFocus);
        holder->setGeometry(0, 0, 0, 0);
    }
    holder->show();
    return holder;
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusMoved);
}

FocusKeeper *FocusKeeper::instance()
{
    return qApp ? qApp->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusKeeper::install()
{
    if (qApp && !instance())
        new FocusKeeper(qApp);
}

QWidget *FocusKeeper::heldFor(const QWidget *window)
{
    const FocusKeeper *keeper = instance();
    if (!keeper || !window)
        return nullptr;
    for (const Hold &hold : keeper->m_holds) {
        if (hold.window == window && hold.control)
            return hold.control;
    }
    return nullptr;
}

QWidget *FocusKeeper::keptBy(const QWidget *focused)
{
    const FocusKeeper *keeper = instance();
    if (!keeper || !focused)
        return nullptr;
    for (const Hold &hold : keeper->m_holds) {
        if (hold.holder == focused && hold.control)
            return hold.control;
    }
    return nullptr;
}

qsizetype FocusKeeper::holdOf(const QObject *watched) const
{
    for (qsizetype i = 0; i < m_holds.size(); ++i) {
        const Hold &hold = m_holds.at(i);
        if (hold.window == watched || hold.holder == watched || hold.control == watched)
            return i;
    }
    return -1;
}

void FocusKeeper::focusMoved(QWidget *old, QWidget *now)
{
    // A control that has the focus loses it while enabled only when it is disabled (a disabled
    // widget never takes the focus): Qt has just handed it on, or taken it from the window.
    if (old && !old->isEnabled() && !old->isWindow() && old->isVisible() &&
        old->window()->isEnabled() && (!now || now->window() == old->window()) &&
        holdOf(old->window()) < 0) {
        hold(old);
        return;
    }
    if (!now)
        return;
    // The user or the program put the focus somewhere: the window keeps nothing any more.
    const qsizetype index = holdOf(now->window());
    if (index >= 0 && now != m_holds.at(index).holder)
        release(index);
}

void FocusKeeper::hold(QWidget *control)
{
    QWidget *window = control->window();
    QWidget *holder = holderIn(window);
    Hold held{window, holder, control, {}};
    // Qt scrolls a view to the control it handed the focus to, after this; put back as it was.
    for (QWidget *parent = control->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent)) {
            for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                held.scrolls.append({bar, bar->value()});
        }
    }
    m_holds.append(held);
    for (QWidget *watched : {control, holder, window})
        watched->installEventFilter(this);
    holder->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(
        this, [this, kept = QPointer<QWidget>(window)] { restoreScrolls(kept); },
        Qt::QueuedConnection);
}

void FocusKeeper::restoreScrolls(const QWidget *window)
{
    const qsizetype index = window ? holdOf(window) : -1;
    if (index < 0 || window->focusWidget() != m_holds.at(index).holder)
        return;
    for (const Hold::Scroll &scroll : std::as_const(m_holds.at(index).scrolls)) {
        if (scroll.bar)
            scroll.bar->setValue(scroll.value);
    }
}

void FocusKeeper::release(qsizetype index)
{
    const Hold held = m_holds.takeAt(index);
    for (const QPointer<QWidget> &watched : {held.control, held.holder, held.window}) {
        if (watched)
            watched->removeEventFilter(this);
    }
}

void FocusKeeper::controlBack(qsizetype index)
{
    const Hold held = m_holds.at(index);
    release(index);
    // Back to the control, unless the window has since given its keys to something else.
    if (held.window && held.holder && held.window->focusWidget() == held.holder &&
        held.control->isVisible())
        held.control->setFocus(Qt::OtherFocusReason);
}

void FocusKeeper::moveOn(qsizetype index, bool forward)
{
    QWidget *window = m_holds.at(index).window;
    QWidget *from = m_holds.at(index).control;
    for (QWidget *next = forward ? from->nextInFocusChain() : from->previousInFocusChain();
         next && next != from;
         next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (takesTab(next, window)) {
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const qsizetype index = holdOf(watched);
    if (index < 0)
        return QObject::eventFilter(watched, event);
    const Hold &held = m_holds.at(index);
    if (!held.window || !held.holder || !held.control) {
        release(index);
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (watched == held.control && held.control->isEnabled())
            controlBack(index);
        break;
    case QEvent::Hide:
        if (watched != held.holder)
            release(index);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (watched != held.holder)
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape goes on to the window, which it closes; Tab goes on from the control; no other
        // key reaches anything while the control is busy.
        if (key->key() == Qt::Key_Escape)
            break;
        if (event->type() == QEvent::KeyPress && isTab(key)) {
            const bool backwards =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            moveOn(index, !backwards);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
