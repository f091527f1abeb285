#pragma once

#include <QObject>

class QWidget;

namespace Quorvel {

// Qt sets a window's least size from its layout's least sizes, which leave out height-for-width:
// a text that wraps into more lines as the window narrows is not counted, so a window made as
// small as it goes squashes its fields and buttons to slivers and cuts wrapped lines short.
// Installed once for the program, the rule keeps every window at least as tall as what it holds
// needs at the window's width, again whenever its width or its content changes; a height the
// window asks for itself stays the least it gets. A window of a fixed height is left alone.
class WindowHeight : public QObject {
    Q_OBJECT

public:
    // Every window of the application from now on. Once, after the QApplication is made; again
    // does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowHeight(QObject *parent);
};

} // namespace Quorvel
