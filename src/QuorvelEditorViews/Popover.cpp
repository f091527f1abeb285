#include "QuorvelEditorViews/Popover.h"

#include "QuorvelWidgets/OpeningFocus.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace Quorvel {

namespace {

// The first field of the content where text is typed, if it shows one.
QWidget *firstTextField(QWidget *content)
{
    const QList<QWidget *> children = content->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const auto *line = qobject_cast<QLineEdit *>(child);
        const auto *plain = qobject_cast<QPlainTextEdit *>(child);
        if (((line && !line->isReadOnly()) || (plain && !plain->isReadOnly())) &&
            child->isVisibleTo(content) && child->isEnabled())
            return child;
    }
    return nullptr;
}

} // namespace

Popover::Popover(QWidget *anchor, QWidget *content, int width)
    : QFrame(anchor, Qt::Popup), m_anchor(anchor), m_content(content)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    if (width > 0)
        setFixedWidth(width);
}

void Popover::showBy(Side side)
{
    m_side = side;
    // A popover that edits a text opens on its field, so that the first keys typed land there.
    if (QWidget *field = firstTextField(m_content))
        OpeningFocus::setOpensOn(field);
    fit();
    place();
    show();
    // Showing can still settle its size (the frame, the style's metrics): place it again.
    place();
    // A popup holds the pointer and the keyboard of the whole screen while it is open, so that
    // a press in another program closes it: a file dragged from a file manager onto its field
    // never gets there, and text selected elsewhere cannot be selected for a middle click. Let
    // go of the pointer: presses in this program's windows, and Escape, still close it, as Qt
    // closes a popup for any press of this program outside it; other programs' presses are
    // theirs. The keyboard follows the user: see followApplication().
    if (QWindow *handle = windowHandle()) {
        handle->setMouseGrabEnabled(false);
        handle->installEventFilter(this);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Popover::followApplication,
            Qt::UniqueConnection);
}

void Popover::followApplication(Qt::ApplicationState state)
{
    // Keys go where the user is: to the program they went to, back here when they return.
    if (QWindow *handle = windowHandle())
        handle->setKeyboardGrabEnabled(state == Qt::ApplicationActive);
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    // A press in the popover while another program has the focus brings the keys back to it:
    // the desktop gives a popup no focus of its own. Taking them makes this program the active
    // one again.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress &&
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        windowHandle()->setKeyboardGrabEnabled(true);
    return QFrame::eventFilter(watched, event);
}

void Popover::closeEvent(QCloseEvent *event)
{
    // Qt closes every popup when the application stops being the active one, which the window
    // manager makes it as soon as the user presses in another program's window: the file they
    // start to drag from a file manager onto the popover's field would find it gone. It stays
    // open until the user closes it here: a press in this program's windows (its button is
    // down as Qt closes the popover for it, also before the focus comes back), or Escape.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

void Popover::fit()
{
    adjustSize();
    // Qt measures wrapped text at the width the content would like, not at the width the popover
    // keeps: a fixed width gets the height for that width, or wrapped text leaves room below.
    if (minimumWidth() == maximumWidth() && layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
}

bool Popover::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // The layout grows a window to its content's new minimum but never shrinks it: content that
    // shrinks (a result line that gets shorter) would leave the popover's first height, its
    // content spread out in it.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fit();
    return handled;
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (isVisible())
        place();
}

void Popover::place()
{
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint at = m_side == Side::below ? anchorRect.bottomLeft() + QPoint(0, 1)
                                      : anchorRect.topRight() + QPoint(1, 0);
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
}

void Popover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit closed();
    close();
}

} // namespace Quorvel
