#pragma once

#include "QuorvelClientUI/Editor/ValuePreset.h"
#include "QuorvelEditorViews/AddActionStep.h"

#include <QList>

#include <optional>
#include <utility>

class QToolButton;

namespace Quorvel {

class HiddenTextNote;
class LineField;

// The add-action sheet's details of a value: one of the presets, or the output of a command typed
// here.
class AddActionValueStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionValueStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    // One row to choose: a preset, or none for a command's output.
    void addRow(const std::optional<ValuePreset> &preset);

    QList<std::pair<std::optional<ValuePreset>, QToolButton *>> m_rows;
    LineField *m_field = nullptr;
    HiddenTextNote *m_customNote = nullptr;
};

} // namespace Quorvel
