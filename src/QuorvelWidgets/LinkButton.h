#pragma once

#include "QuorvelWidgets/FittingButton.h"

namespace Quorvel {

// A button that reads as a link: its label in the palette's link colour, with no frame, fill or
// bevel, for a quiet action inside a notice or a section ("Copy the Command…", "Edit This Action
// as JSON…"). A push button told to use the link colour as its foreground still draws its label
// in the button text colour; this one draws it in the link colour itself. The keyboard's focus
// shows with the program's FocusRing, as on any button. Its label may name a host: as a
// FittingButton it asks for its first word and "…", and is cut at its end beyond that.
class LinkButton : public FittingButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Quorvel
