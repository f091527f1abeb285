#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Quorvel {

// Qt puts each control made or moved into a window at the end of the window's Tab chain,
// wherever its layout shows it: a page made again, a section shown once a role is on, a row for
// a deck or a host that arrived later would be reached last, after the window's own buttons at
// its foot. Installed once for the program, the rule has every window's Tab chain follow its
// layouts: down a vertical layout, along a horizontal one, into each widget's own children the
// same way. Children outside any layout (a scroll view's content, a tab widget's bar and pages)
// keep the order they had among themselves. A window is put in order when it shows; after that
// only the part that got widgets is, once per pass of the event loop, so a window of thousands
// of widgets pays for the few that came.
class TabChain : public QObject {
    Q_OBJECT

public:
    // Every window of the application from now on. Once, after the QApplication is made; again
    // does nothing.
    static void install();
    // The window keeps Qt's own order (a window that sets its order itself).
    static void leaveAlone(QWidget *window);
    // Puts the chain through part (a whole window, or a part of one whose widgets moved in its
    // layout, which Qt tells nobody) in the order of its layouts, once.
    static void followLayouts(QWidget *part);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TabChain(QObject *parent);
    void schedule(QWidget *part);
    void settle();

    // Widgets that got children since the last settling: the children's own children are made
    // after they came in, so the chain is put in order once the events waiting are handled.
    QList<QPointer<QWidget>> m_due;
    // Where each is in m_due.
    QHash<const QWidget *, qsizetype> m_dueAt;
};

} // namespace Quorvel
