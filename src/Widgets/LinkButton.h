#pragma once

#include <QPushButton>

namespace Quorvel {

// A button that reads as a link: its label in the palette's link colour, with no frame, fill or
// bevel, for a quiet action inside a notice or a section ("Copy the Command…", "Edit This Action
// as JSON…"). A push button told to use the link colour as its foreground still draws its label
// in the button text colour; this one draws it in the link colour itself. The keyboard's focus
// shows with the program's FocusRing, as on any button.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Quorvel
