#pragma once

#include "QuorvelEditorViews/AddActionStep.h"

class QComboBox;

namespace Quorvel {

class HostAppPicker;
class PlainLabel;

// The add-action sheet's details of an app switch: the app, picked from the host's, and a card
// that says how the switch will work, with how it turns off.
class AddActionAppSwitchStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionAppSwitchStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    // The card beside the picker.
    QWidget *card();

    HostAppPicker *m_picker;
    PlainLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    PlainLabel *m_turnOn = nullptr;
    PlainLabel *m_turnOff = nullptr;
    QComboBox *m_quitBy = nullptr;
    PlainLabel *m_quitNote = nullptr;
    PlainLabel *m_showsOn = nullptr;
};

} // namespace Quorvel
