#pragma once

#include "QuorvelEditorViews/AddActionStep.h"

class QVBoxLayout;

namespace Quorvel {

// The add-action sheet's details of a command: a shell command, a script file's path, or (for an
// action that already is one) an AppleScript. The sheet builds the step again when the kind of
// command changes, as each kind has a field of its own.
class AddActionCommandStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionCommandStep(AddActionFlow &flow, QWidget *parent);

    // The field follows the user's typing; nothing else changes the step.
    void refresh() override {}

private:
    // The segments that choose the kind of command.
    QWidget *segments();
    // The field for the command of the kind chosen.
    QWidget *commandField(QVBoxLayout *layout);
};

} // namespace Quorvel
