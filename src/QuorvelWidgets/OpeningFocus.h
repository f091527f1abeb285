#pragma once

#include <QObject>
#include <QWidget>

namespace Quorvel {

// Where the keyboard is when a window opens. Installed once for the program, every window and
// popup opens, each time it shows, with no control holding the keyboard focus: the window itself
// holds it, so no ring shows and the space bar presses nothing until the user moves with Tab,
// while Return still reaches a dialog's default button and Escape still closes it. A window that
// opens on one control says so: setOpensOn() on the control (a code to type, the text a popover
// edits), or the window's focus proxy. Qt's own popups (menus, a combo box's list, a completer's
// list, tooltips) keep their own keys and are left alone.
class OpeningFocus : public QObject {
    Q_OBJECT

public:
    // From now on, for every window of the application. Once, after the QApplication is made;
    // again does nothing.
    static void install();
    // The control's window opens with the control focused, while the control is shown.
    static void setOpensOn(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OpeningFocus(QObject *parent);
    void opened(QWidget *window);
};

} // namespace Quorvel
