#pragma once

#include "QuorvelClientUI/Editor/AddActionReview.h"
#include "QuorvelEditorViews/AddActionStep.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QToolButton;

namespace Quorvel {

class BusyIndicator;
class ControlBadge;
class LineField;
class PlainLabel;
class TestResultLabel;

// The add-action sheet's last step: what the new action does, its tries on the host and their
// result, turning a shortcut button into a switch, and its icon and name.
class AddActionReviewStep : public AddActionStep {
    Q_OBJECT

public:
    AddActionReviewStep(AddActionFlow &flow, QWidget *parent);

    void refresh() override;

private:
    // The parts, from the top.
    QWidget *tryRow();
    QWidget *resultSlot();
    QWidget *switchOption();
    QLayout *iconAndName();
    void pickIcon();

    void refreshTries();
    void refreshResult();
    void refreshSwitch();

    AddActionReview &review() const;

    PlainLabel *m_description = nullptr;
    QWidget *m_tryRow = nullptr;
    QHBoxLayout *m_tryLayout = nullptr;
    BusyIndicator *m_busy = nullptr;
    QList<AddActionReview::TryButton> m_shownTries;
    QWidget *m_resultSlot = nullptr;
    QFrame *m_resultBox = nullptr;
    TestResultLabel *m_result = nullptr;
    PlainLabel *m_hint = nullptr;
    QWidget *m_switchBox = nullptr;
    QCheckBox *m_makeSwitch = nullptr;
    QComboBox *m_offShortcut = nullptr;
    QWidget *m_statusRow = nullptr;
    QComboBox *m_statusApp = nullptr;
    PlainLabel *m_switchNote = nullptr;
    QToolButton *m_iconButton = nullptr;
    ControlBadge *m_badge = nullptr;
    LineField *m_name = nullptr;
};

} // namespace Quorvel
