#include "QuorvelWidgets/PageScroll.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace Quorvel {

PageScroll::PageScroll(QWidget *page, QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidget(page);
    // A page is drawn on the surface it sits on (a settings tab's pane), as the pages that don't
    // scroll are: neither the view nor the page paints a surface of its own.
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    page->installEventFilter(this);
}

QSize PageScroll::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    if (const QWidget *page = widget()) {
        // Room for the bar whether it shows or not: the page's height at a width depends on it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int pageLeast =
            std::max(page->minimumSizeHint().width(), page->minimumSize().width());
        least.setWidth(std::max(least.width(), pageLeast + bar + 2 * frameWidth()));
    }
    return least;
}

bool PageScroll::eventFilter(QObject *watched, QEvent *event)
{
    // The page's least width is this view's: the window's layout asks again when it changes.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Quorvel
