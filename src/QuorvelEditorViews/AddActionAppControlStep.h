#pragma once

#include "QuorvelEditorViews/AddActionStep.h"

namespace Quorvel {

class AppControlPicker;
class PlainLabel;

// The add-action sheet's details of another app's control: the app and one of the controls it
// offers, and what the new action will do.
class AddActionAppControlStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionAppControlStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    AppControlPicker *m_picker;
    PlainLabel *m_description;
};

} // namespace Quorvel
