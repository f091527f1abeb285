#pragma once

#include "QuorvelEditorViews/AddActionStep.h"

#include <QStringList>

#include <optional>

namespace Quorvel {

class CatalogPicker;
class PlainLabel;

// The add-action sheet's details of a shortcut button: one of the host's shortcuts, those the
// deck already runs marked, and the sentence of what the button does.
class AddActionShortcutStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionShortcutStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    CatalogPicker *m_picker;
    PlainLabel *m_sentence;
    std::optional<QStringList> m_shownShortcuts;
};

} // namespace Quorvel
