#pragma once

#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/Editor/ActionTry.h"
#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelEditorViews/ActionSentence.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/Popover.h"

#include <QFrame>
#include <QPointer>
#include <QUuid>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace Quorvel {

class AdvancedSection;
class Chip;
class ControlBadge;
class DeckEditorModel;
class FlowLayout;

class LiveStates;
class ElidedLabel;
class PlainLabel;

class TestResultLabel;
class TryControl;

// The card of one action in the deck editor: badge, title and state, the sentence of chips, the
// problems, the last try's result and the advanced settings, with the try control and the card's
// menu. It is tied to its row by the row's id, never by position: every edit names the row, so
// an edit of a row that is gone changes nothing, and a try answered after the card is gone is
// dropped with it. A large deck shows many cards, so a card makes its controls only when built:
// by the editor as it comes near the view or when the editor is idle, when the focus reaches it,
// or when anything asks for its parts. Until then it keeps its inputs and a card's room.
class ControlCard : public QFrame {
    Q_OBJECT

public:
    // What the editor gives the card each time its row or the host may have changed.
    struct Inputs {
        EditableControl row;
        QStringList problems;
        bool editable = false;
        bool canMoveUp = false;
        bool canMoveDown = false;
        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    static constexpr int badgeSize = 40;
    static constexpr int verticalPadding = 14;
    // The least room a built card takes: its badge inside its padding.
    static constexpr int leastHeight = badgeSize + 2 * verticalPadding;

    // A card on its own is built at once; the editor's cards wait until they are needed.
    enum class Building { atOnce, whenNeeded };

    ControlCard(DeckEditorModel &model, LiveStates &live, const QUuid &rowID,
                QWidget *parent = nullptr, Building building = Building::atOnce);

    QUuid rowID() const { return m_rowID; }
    ControlType controlType() const { return control().type; }
    // Shows the inputs; parts that did not change are left as they are.
    void setInputs(const Inputs &inputs);
    bool isBuilt() const { return m_built; }
    // Makes the card's controls and shows its inputs in them; again does nothing.
    void build();
    // The room kept before it is built, as the editor last saw a built card take.
    void setPlaceholderHeight(int height);
    // The host's catalog, info or ability to edit changed.
    void hostChanged();

    // Read by the tests and the gallery.
    // Each of the card's parts is built when asked for.
    QString titleText();
    QString stateText();
    bool hasProblemLook() const { return !m_inputs.problems.isEmpty(); }
    QList<Chip *> chips();
    QStringList sentenceTexts();
    QToolButton *tryButton();
    // The card's menu and a switch's try menu, made when first asked for.
    QMenu *moreMenu();
    QMenu *tryMenu();
    QToolButton *moreButton();
    QToolButton *badgeButton();
    bool isTrying() const { return m_tries->isBusy(); }
    const std::optional<ClientTestOutcome> &tryResult() const { return m_tries->result(); }
    // None until the section is first opened.
    AdvancedSection *advancedSection() const { return m_advanced; }
    bool isShowingAdvanced() const { return m_showAdvanced; }
    JSONEditor *jsonSheet() const { return m_jsonSheet; }
    Popover *renamePopover() const { return m_renamePopover; }

    void showRename();
    void toggleAdvanced();
    void showJSON();
    void tryIt(ActionTry::Part part);

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A try ended and its result is shown.
    void tried();

private:
    // The card's fill: the field colour, or a light orange while it shows a problem.
    QColor fill() const;
    // Gives what the card holds (its sentence, problems, result, advanced section) the fill as
    // their window colour.
    void shareFill();
    void showInputs(const Inputs &inputs);
    void buildMenu();
    void rebuildSentence();
    void fitSentence();
    void rebuildProblems();
    void refreshHeader();
    void refreshTryControl();
    // The parts the card's try control tries: a switch's are offered in its try menu.
    std::vector<ActionTry::Part> tryParts() const;
    void showTryResult();
    void edit(const Control &control);
    const Control &control() const { return m_inputs.row.control; }

    DeckEditorModel &m_model;
    LiveStates &m_live;
    QUuid m_rowID;
    Inputs m_inputs;
    bool m_hasInputs = false;
    bool m_built = false;
    // Built when needed, it keeps a card's room and takes the focus to pass it on until then.
    bool m_waiting = false;
    bool m_shown = false;
    QList<ActionSentence::Piece> m_pieces;
    bool m_showAdvanced = false;
    ActionTry *m_tries;

    QToolButton *m_badgeButton = nullptr;
    ControlBadge *m_badge = nullptr;
    ElidedLabel *m_title = nullptr;
    PlainLabel *m_state = nullptr;
    QWidget *m_sentence = nullptr;
    FlowLayout *m_sentenceLayout = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_problemsLayout = nullptr;
    QWidget *m_problems = nullptr;
    TestResultLabel *m_result = nullptr;
    AdvancedSection *m_advanced = nullptr;
    QToolButton *m_try = nullptr;
    TryControl *m_tryControl = nullptr;
    QMenu *m_tryMenu = nullptr;
    QToolButton *m_moreButton = nullptr;
    QMenu *m_more = nullptr;
    QPointer<Popover> m_renamePopover;
    QPointer<JSONEditor> m_jsonSheet;
};

} // namespace Quorvel
