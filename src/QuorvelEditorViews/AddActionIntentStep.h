#pragma once

#include "QuorvelClientUI/Editor/AddActionIntent.h"
#include "QuorvelClientUI/Editor/DeckIdeas.h"
#include "QuorvelEditorViews/AddActionStep.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Quorvel {

// The add-action sheet's first step: a tile for each kind of action, and ideas from what the host
// offers. A tile's title and explanation wrap to as many lines as they need, whatever the font.
class AddActionIntentStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionIntentStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    // The tile that chooses one kind of action.
    QWidget *tile(AddActionIntent::Kind intent);
    // The row of idea buttons, made again whenever the ideas change.
    QWidget *ideasRow(const std::vector<DeckIdeas::Idea> &ideas, QWidget *parent);

    QWidget *m_ideasHolder;
    // The tiles' explanations follow what the host offers.
    std::vector<std::function<void()>> m_tileRefreshers;
    std::optional<std::pair<std::vector<DeckIdeas::Idea>, QString>> m_shownIdeas;
};

} // namespace Quorvel
