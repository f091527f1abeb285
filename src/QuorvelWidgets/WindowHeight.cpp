#include "QuorvelWidgets/WindowHeight.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace Quorvel {

namespace {

// The least height the window asked for itself, and the one the rule last gave it.
const char *const ownHeightName = "quorvelOwnMinimumHeight";
const char *const givenHeightName = "quorvelGivenMinimumHeight";

// Raises the window's least height to what its content needs at its width, or lowers it as far
// as the window's own.
void fit(QWidget *window)
{
    QLayout *layout = window->layout();
    if (!layout || !layout->hasHeightForWidth() ||
        window->minimumHeight() == window->maximumHeight())
        return;
    // Set by the window or its layout since the rule last gave it one: that is the window's own,
    // where it asks for more than its layout does.
    const QVariant given = window->property(givenHeightName);
    if (!given.isValid() || given.toInt() != window->minimumHeight()) {
        const int own = window->minimumHeight() > layout->totalMinimumSize().height()
                            ? window->minimumHeight()
                            : 0;
        window->setProperty(ownHeightName, own);
    }
    const int needs = std::min(window->maximumHeight(),
                               std::max(window->property(ownHeightName).toInt(),
                                        layout->totalMinimumHeightForWidth(window->width())));
    window->setProperty(givenHeightName, needs);
    if (needs != window->minimumHeight())
        window->setMinimumHeight(needs);
}

} // namespace

void WindowHeight::install()
{
    if (!qApp->findChild<WindowHeight *>(QString(), Qt::FindDirectChildrenOnly))
        new WindowHeight(qApp);
}

WindowHeight::WindowHeight(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool WindowHeight::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        auto *window = static_cast<QWidget *>(watched);
        // A request is for the layout first: it takes its new content in before it is asked.
        if (event->type() == QEvent::LayoutRequest && window->layout())
            window->layout()->activate();
        fit(window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
