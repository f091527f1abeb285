#pragma once

#include <QPushButton>

namespace Quorvel {

// A push button whose label may name something from outside ("Save to <host>", "Copy the Command
// to Run in a Terminal on <host>", "Edit <host>'s Actions…"): it asks for room for its label's
// first word and "…" only, so that a long name neither widens its window nor squashes the rest of
// its row (a push button's own size policy never lets it below its whole label). Given less than
// its whole label, TextFit cuts the label at its end (it keeps its verb) and pointing at it shows
// the whole.
class FittingButton : public QPushButton {
    Q_OBJECT
public:
    explicit FittingButton(const QString &text, QWidget *parent = nullptr);
    FittingButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
};

} // namespace Quorvel
