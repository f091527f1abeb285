#pragma once

#include "QuorvelClientUI/ClientTestOutcome.h"
#include "QuorvelClientUI/Editor/ActionTry.h"
#include "QuorvelClientUI/Editor/EditableControl.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelEditorViews/Popover.h"

#include <QFrame>
#include <QPointer>
#include <QUuid>

#include <optional>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace Quorvel {

class AdvancedSection;
class CardMenu;
class CardProblems;
class CardSentence;
class Chip;
class ControlBadge;
class DeckEditorModel;
class ElidedLabel;
class LiveStates;
class PlainLabel;
class TestResultLabel;
class TryControl;

// The card of one action in the deck editor: badge, title and state, the sentence of chips, the
// problems, the last try's result and the advanced settings, with the try control and the card's
// menu. It is tied to its row by the row's id, never by position: every edit names the row, so
// an edit of a row that is gone changes nothing, and a try answered after the card is gone is
// dropped with it. The editor makes cards only for the rows near its view (CardList); a card
// that holds what making it again would lose (keepsState) is kept wherever the view goes.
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

    // The least room a card takes: its badge (40) inside its padding (14 above and below).
    static constexpr int leastHeight = 68;

    ControlCard(DeckEditorModel &model, LiveStates &live, const Inputs &inputs,
                QWidget *parent = nullptr);

    QUuid rowID() const { return m_inputs.row.id; }
    const Inputs &inputs() const { return m_inputs; }
    // Shows the inputs; parts that did not change are left as they are. The row stays the
    // card's.
    void setInputs(const Inputs &inputs);
    // The host's catalog, info or ability to edit changed.
    void hostChanged();
    // Whether the card holds what making it again would lose: the keys, a try under way or its
    // result, its advanced settings open, or a popover, sheet or menu of its own open.
    bool keepsState() const;

    // Read by the tests and the gallery.
    QString titleText() const;
    QString stateText() const;
    QList<Chip *> chips() const;
    QStringList sentenceTexts() const;
    QToolButton *tryButton() const { return m_try; }
    // The card's menu and a switch's try menu, made when first asked for.
    QMenu *moreMenu();
    QMenu *tryMenu();
    QToolButton *moreButton() const { return m_moreButton; }
    QToolButton *badgeButton() const { return m_badgeButton; }
    bool isTrying() const { return m_tries->isBusy(); }
    const std::optional<ClientTestOutcome> &tryResult() const { return m_tries->result(); }
    // None until the section is first opened.
    AdvancedSection *advancedSection() const { return m_advanced; }
    JSONEditor *jsonSheet() const { return m_jsonSheet; }
    Popover *renamePopover() const { return m_renamePopover; }

    void showRename();
    void toggleAdvanced();
    void showJSON();
    void tryIt(ActionTry::Part part);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

signals:
    // A try ended and its result is shown.
    void tried();

private:
    // The card's fill: the field colour, or a light orange while it shows a problem.
    QColor fill() const;
    // Gives what the card holds (its sentence, problems, result, advanced section) the fill as
    // their window colour.
    void shareFill();
    void showInputs(const Inputs &inputs, bool first);
    void rebuildSentence();
    void refreshHeader();
    void refreshTryControl();
    void showTryResult();
    void edit(const Control &control);
    const Control &control() const { return m_inputs.row.control; }

    DeckEditorModel &m_model;
    LiveStates &m_live;
    Inputs m_inputs;
    ActionTry *m_tries;

    QToolButton *m_badgeButton;
    ControlBadge *m_badge = nullptr;
    ElidedLabel *m_title;
    PlainLabel *m_state;
    CardSentence *m_sentence;
    QVBoxLayout *m_column;
    CardProblems *m_problems;
    TestResultLabel *m_result = nullptr;
    AdvancedSection *m_advanced = nullptr;
    QToolButton *m_try;
    TryControl *m_tryControl = nullptr;
    QMenu *m_tryMenu = nullptr;
    QToolButton *m_moreButton;
    CardMenu *m_more = nullptr;
    QPointer<Popover> m_renamePopover;
    QPointer<JSONEditor> m_jsonSheet;
};

} // namespace Quorvel
