#pragma once

#include <QObject>

class QWidget;

namespace Quorvel {

// The control the keyboard is on is always in sight. Qt scrolls a scrolled view to a control only
// when Tab moves within the view; Tab coming round from the window's last control to its first,
// a control focused by the program, or a focus given back left the control, and its ring, above
// or below the part of the view that shows. Installed once for the program, in every scrolled
// view of every window: whenever the focus moves, once the events waiting are handled (a control
// made just now is laid out by then), each view holding the focused control scrolls as little as
// brings it, with room for its ring, into sight; as much of it as fits where it is larger than
// the view.
class FocusInSight : public QObject {
    Q_OBJECT

public:
    // From now on, for every window of the application. Once, after the QApplication is made;
    // again does nothing.
    static void install();
    // Scrolls each view that holds widget, the innermost first, until it shows the widget.
    static void bringIntoSight(QWidget *widget);

private:
    explicit FocusInSight(QObject *parent);
    void focusMoved();

    bool m_waiting = false;
};

} // namespace Quorvel
