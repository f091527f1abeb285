#pragma once

#include <QScrollArea>

namespace Quorvel {

// A page that scrolls up and down and never sideways: the view is never narrower than the page
// can be, its scroll bar's room included, so the window that holds it is not either. A page in a
// plain scroll view with its sideways bar turned off was cut at the right once a larger font made
// it wider than the window at its smallest (Settings at 14 points: "Set Up Quorvel…" showed as
// "S"), and Tab scrolled it sideways to a control beyond the edge. The view itself takes no
// focus: what the page holds takes it and is scrolled into sight.
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScroll(QWidget *page, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Quorvel
