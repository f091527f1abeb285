#pragma once

#include <QObject>

namespace Quorvel {

// Shift+F10 opens the context menu of whatever has the keys, as the Menu key does: the desktops'
// other key for it, and the one that keyboards without a Menu key have. Qt makes the Menu key a
// context-menu request on X11 and Wayland but not Shift+F10, so a host row's menu (forgetting
// its code) and a field's could not be reached without the Menu key or a mouse. Installed once
// for the program.
class ContextMenuKey : public QObject {
    Q_OBJECT

public:
    // Every window of the application from now on. Once, after the QApplication is made; again
    // does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ContextMenuKey(QObject *parent);
};

} // namespace Quorvel
