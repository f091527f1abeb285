#pragma once

#include <QAbstractSlider>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Quorvel {

// The keys stay with a control that the program disables while it has them. Qt hands the focus
// of a control that is disabled on to the next one in the window, so a row that turned busy as
// Space ran it gave the keys to the next row, and a second Space ran another action. Installed
// once for the program, in every window: a holder in the window, which shows nothing, takes the
// keys for the control (no key reaches another control, and a key on it does nothing but Escape,
// which still closes the window), the ring stays round it, Tab and Shift+Tab go on from where it
// is, and once it is enabled again it has the keys back. The hold ends when the focus goes
// elsewhere (the user clicks, or the program names a control), or when the control or its window
// goes. (The window itself can't hold them: one with a focus proxy hands them to its proxy.)
class FocusKeeper : public QObject {
    Q_OBJECT

public:
    // From now on, for every window of the application. Once, after the QApplication is made;
    // again does nothing.
    static void install();
    // The control whose keys window holds while it is disabled; null when it holds none.
    static QWidget *heldFor(const QWidget *window);
    // The control whose keys the focused widget holds, when it is a window's holder; else null.
    static QWidget *keptBy(const QWidget *focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window holding the keys for one of its controls in its holder, and where the scrolled
    // views round the control stood when it was disabled.
    struct Hold {
        QPointer<QWidget> window;
        QPointer<QWidget> holder;
        QPointer<QWidget> control;
        struct Scroll {
            QPointer<QAbstractSlider> bar;
            int value = 0;
        };
        QList<Scroll> scrolls;
    };

    explicit FocusKeeper(QObject *parent);
    static FocusKeeper *instance();
    void focusMoved(QWidget *old, QWidget *now);
    void hold(QWidget *control);
    void release(qsizetype index);
    void controlBack(qsizetype index);
    void moveOn(qsizetype index, bool forward);
    void restoreScrolls(const QWidget *window);
    qsizetype holdOf(const QObject *watched) const;

    QList<Hold> m_holds;
};

} // namespace Quorvel
