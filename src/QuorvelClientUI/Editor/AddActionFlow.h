#pragma once

#include "QuorvelClientUI/Editor/AddActionDetails.h"
#include "QuorvelClientUI/Editor/AddActionIntent.h"
#include "QuorvelClientUI/Editor/AddActionReview.h"
#include "QuorvelClientUI/Editor/DeckIdeas.h"
#include "QuorvelCore/Model/Control.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

class DeckEditorClient;

// The sheet that adds one action, step by step: what the action does (step 1), its details
// (step 2, AddActionDetails), then a review where it is tried and named (step 3,
// AddActionReview). The flow goes from step to step, and says what the header and the footer
// show; each step's state holds what is chosen in it. The sheet's widgets only show these and
// forward the user's choices.
//
// The host is reached through the editor's client, for what it offers and for tries.
class AddActionFlow : public QObject {
    Q_OBJECT

public:
    using Intent = AddActionIntent::Kind;
    static constexpr std::array<Intent, 5> allIntents = AddActionIntent::all;

    // What the footer's left and right slots hold.
    enum class LeftSlot { none, back, somethingElse };
    enum class RightSlot { none, continueButton, addButton };

    // The progress header's three labels.
    struct ProgressLabel {
        QString text;
        enum class Mark { done, current, toCome } mark;
        friend bool operator==(const ProgressLabel &, const ProgressLabel &) = default;
    };

    // existing: the editor's actions in row order. A preset opens the review of it; otherwise a
    // start intent opens that kind's details; otherwise the sheet opens on its first step.
    AddActionFlow(DeckEditorClient &client, std::vector<Control> existing,
                  const std::optional<Control> &preset = std::nullopt,
                  std::optional<Intent> startIntent = std::nullopt, QObject *parent = nullptr);

    DeckEditorClient &client() const { return m_client; }
    QString hostName() const;
    const std::vector<Control> &existing() const { return m_existing; }
    bool hasPreset() const { return m_preset.has_value(); }

    int step() const { return m_step; }
    Intent intent() const { return m_intent; }

    // Step 1: what the action does, or one of the ideas from what the host offers.
    void chooseIntent(Intent intent);
    std::vector<DeckIdeas::Idea> ideas() const;
    void chooseIdea(const DeckIdeas::Idea &idea);
    QString subtitle(Intent intent) const;

    // Step 2: the details of each kind.
    AddActionDetails &details() { return m_details; }
    const AddActionDetails &details() const { return m_details; }
    // Step 3: the review of the action.
    AddActionReview &review() { return m_review; }
    const AddActionReview &review() const { return m_review; }
    // Opens the review of the control.
    void enterReview(const Control &control);

    // The header and the footer.
    QList<ProgressLabel> progress() const;
    LeftSlot leftSlot() const;
    RightSlot rightSlot() const;
    bool canContinue() const;
    bool canAdd() const;
    void back();
    void somethingElse();
    void continueToReview();
    // The finished action for the editor, or none while it cannot be added.
    std::optional<Control> add() const;

signals:
    // Anything the sheet shows may have changed.
    void changed();

private:
    // Asks the host for its catalog again when the step that lists apps' controls is open.
    void askForAppControlsWhenListed();

    DeckEditorClient &m_client;
    std::vector<Control> m_existing;
    std::optional<Control> m_preset;
    int m_step = 1;
    Intent m_intent = Intent::appSwitch;
    AddActionDetails m_details;
    AddActionReview m_review;
};

} // namespace Quorvel
