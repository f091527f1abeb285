#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Quorvel {

// Where the keyboard is when a window opens. Installed once for the program, every window and
// popup opens, each time it shows, with no control holding the keyboard focus: the window itself
// holds it, so no ring shows and the space bar presses nothing until the user moves with Tab,
// while Return still reaches a dialog's default button and Escape still closes it. A window that
// opens on one control says so: setOpensOn() on the control (a code to type, the text a popover
// edits), or the window's focus proxy. Qt's own popups (menus, a combo box's list, a completer's
// list, tooltips) keep their own keys and are left alone.
//
// A window that shows without the user asking for it (showUnasked) takes no keyboard from the
// program's window the user is in; it asks the window manager not to activate it, and where the
// platform activates it all the same, the keyboard goes back before the user has done anything.
class OpeningFocus : public QObject {
    Q_OBJECT

public:
    // From now on, for every window of the application. Once, after the QApplication is made;
    // again does nothing.
    static void install();
    // The control's window opens with the control focused, while the control is shown.
    static void setOpensOn(QWidget *control);
    // Shows window (and raises it) without taking the keyboard from another shown window of the
    // program; with none shown, it shows and activates it as usual.
    static void showUnasked(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OpeningFocus(QObject *parent);
    static OpeningFocus *instance();
    void opened(QWidget *window);
    void activated(QWidget *window);
    void exposed(QObject *window);

    // A window shown unasked and the window the user is in.
    struct Yield {
        QPointer<QWidget> shown;
        QPointer<QWidget> userIn;
        QDeadlineTimer until;
        // Raised again once shown: a window manager puts a window that it did not activate under
        // the active one.
        bool raised = false;
    };
    // Until the user presses a key or a button, for a moment after the show.
    QList<Yield> m_yields;
};

} // namespace Quorvel
