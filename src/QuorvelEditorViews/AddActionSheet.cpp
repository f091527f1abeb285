/*
 * Runs the add-action dialog as a view over an AddActionFlow. The constructor lays out a progress
 * header, a slot for the current step and a footer of buttons, and wires the buttons to the flow's
 * slots. Each change signal from the flow calls refresh. refresh updates the header, rebuilds the
 * step widget only when the step number, intent or command kind differs from what is shown, and
 * then sets which footer buttons show and which is the default. Add Action asks the flow for a
 * finished control, hands it to the callback and accepts. An event filter on each picker's search
 * field keeps Return from reaching the default button.
 */
#include "QuorvelEditorViews/AddActionSheet.h"

#include "QuorvelEditorViews/AddActionAppControlStep.h"
#include "QuorvelEditorViews/AddActionAppSwitchStep.h"
#include "QuorvelEditorViews/AddActionCommandStep.h"
#include "QuorvelEditorViews/AddActionIntentStep.h"
#include "QuorvelEditorViews/AddActionProgressHeader.h"
#include "QuorvelEditorViews/AddActionReviewStep.h"
#include "QuorvelEditorViews/AddActionShortcutStep.h"
#include "QuorvelEditorViews/AddActionValueStep.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/PickerRow.h"
#include "QuorvelEditorViews/RetiredWidget.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/OpeningFocus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Quorvel {

namespace {

// Margin on all four sides of the sheet's main layout.
constexpr int sheetPadding = 22;
// Gap between the header, the step area, the divider and the footer.
constexpr int sheetSpacing = 16;

} // namespace

// The flow is parented to the sheet, so it lives as long as the dialog. It is built from the
// client, the existing controls, an optional preset and an optional starting intent. The buttons
// are made here and placed in the footer in the body.
AddActionSheet::AddActionSheet(DeckEditorClient &client, std::vector<Control> existing,
                               const std::optional<Control> &preset,
                               std::optional<AddActionFlow::Intent> startIntent, OnAdd onAdd,
                               QWidget *parent)
    : QDialog(parent),
      m_flow(new AddActionFlow(client, std::move(existing), preset, startIntent, this)),
      m_onAdd(std::move(onAdd)), m_header(new AddActionProgressHeader(this)),
      m_stepLayout(new QVBoxLayout), m_back(new QPushButton(tr("Back"), this)),
      m_somethingElse(new QPushButton(tr("Something Else (Advanced)"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this)),
      m_continue(new QPushButton(tr("Continue"), this)),
      m_add(new QPushButton(tr("Add Action"), this))
{
    setWindowTitle(tr("Add Action"));
    // Blocks input to the parent window while the sheet is open, rather than to the whole
    // application.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(sheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    layout->setSpacing(sheetSpacing);
    layout->addWidget(m_header);
    m_stepLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factor of 1 gives the step area any spare height, which keeps the divider and
    // the footer at the bottom.
    layout->addLayout(m_stepLayout, 1);
    layout->addWidget(new Divider(this));
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_back);
    m_somethingElse->setFlat(true);
    m_somethingElse->setCursor(Qt::PointingHandCursor);
    footer->addWidget(m_somethingElse);
    // The stretch keeps Back and Something Else at the left edge and pushes Cancel, Continue and
    // Add Action to the right.
    footer->addStretch(1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_continue);
    footer->addWidget(m_add);
    layout->addLayout(footer);
    // With auto-default off, these three do not become the default button when they take focus, so
    // only Continue or Add Action answers Return.
    for (QPushButton *button : {m_back, m_somethingElse, m_cancel})
        button->setAutoDefault(false);
    // The platform's cancel key presses Cancel, which rejects the dialog.
    m_cancel->setShortcut(QKeySequence::Cancel);
    connect(m_back, &QPushButton::clicked, m_flow, &AddActionFlow::back);
    connect(m_somethingElse, &QPushButton::clicked, m_flow, &AddActionFlow::somethingElse);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, m_flow, &AddActionFlow::continueToReview);
    connect(m_add, &QPushButton::clicked, this, &AddActionSheet::addAction);
    // Every flow change reruns refresh. The call just below builds the first step, because
    // m_shownStep starts empty and so never matches.
    connect(m_flow, &AddActionFlow::changed, this, &AddActionSheet::refresh);
    refresh();
}

void AddActionSheet::addAction()
{
    // When the flow returns no control, the sheet stays open and the callback is not called.
    const std::optional<Control> control = m_flow->add();
    if (!control)
        return;
    // onAdd may be an empty std::function, and calling an empty one would throw, so it is checked
    // first.
    if (m_onAdd)
        m_onAdd(*control);
    accept();
}

void AddActionSheet::refresh()
{
    m_header->set(m_flow->progress());
    // The step widget is keyed on step, intent and command kind. For example, switching from shell
    // to script on step 2 rebuilds the step, while other edits only refresh the existing widget
    // and keep its focus and typed text.
    const auto shown =
        std::tuple(m_flow->step(), m_flow->intent(), m_flow->details().commandKind());
    if (m_shownStep != shown) {
        m_shownStep = shown;
        rebuildStep();
    }
    // m_step is set by this point, because the first refresh always rebuilds.
    m_step->refresh();
    const AddActionFlow::LeftSlot left = m_flow->leftSlot();
    const AddActionFlow::RightSlot right = m_flow->rightSlot();
    // The flow gives one left slot, so Back and Something Else are never both shown.
    m_back->setVisible(left == AddActionFlow::LeftSlot::back);
    m_somethingElse->setVisible(left == AddActionFlow::LeftSlot::somethingElse);
    m_continue->setVisible(right == AddActionFlow::RightSlot::continueButton);
    m_continue->setEnabled(m_flow->canContinue());
    m_add->setVisible(right == AddActionFlow::RightSlot::addButton);
    m_add->setEnabled(m_flow->canAdd());
    // Whichever of Continue or Add Action is visible becomes the default, so Return in a plain
    // field presses it, and the hidden one stops being the default.
    m_continue->setDefault(m_continue->isVisible());
    m_add->setDefault(m_add->isVisible());
}

AddActionStep *AddActionSheet::makeStep()
{
    using Intent = AddActionFlow::Intent;
    // Step 1 is the intent choice and step 2 depends on the intent. Any other step number ends at
    // the review step.
    switch (m_flow->step()) {
    case 1:
        return new AddActionIntentStep(*m_flow, this);
    case 2:
        switch (m_flow->intent()) {
        case Intent::appSwitch:
            return new AddActionAppSwitchStep(*m_flow, this);
        case Intent::appControl:
            return new AddActionAppControlStep(*m_flow, this);
        case Intent::shortcut:
            return new AddActionShortcutStep(*m_flow, this);
        case Intent::command:
            return new AddActionCommandStep(*m_flow, this);
        case Intent::value:
            return new AddActionValueStep(*m_flow, this);
        }
        // An intent outside the listed cases also falls through to the review step.
        break;
    default:
        break;
    }
    return new AddActionReviewStep(*m_flow, this);
}

void AddActionSheet::rebuildStep()
{
    // The old step leaves before the new one is added to the same layout, so the layout holds one
    // step at a time.
    retireWidget(m_step);
    m_step = makeStep();
    m_stepLayout->addWidget(m_step);
    // Return in a picker's search field picks its first row, not the default button.
    for (CatalogPicker *picker : m_step->findChildren<CatalogPicker *>())
        picker->searchField()->installEventFilter(this);
    // Typing goes to the new step at once, not to a footer button that took the focus when the
    // old step went (where a space would press it, closing the sheet from Cancel).
    if (QWidget *first = m_step->firstField()) {
        // This runs after the new step is in the layout, so the widget can take focus.
        first->setFocus(Qt::OtherFocusReason);
        // Opened on this step, the sheet opens on its field: what is typed goes there, and a
        // space presses nothing.
        if (qobject_cast<QLineEdit *>(first) || qobject_cast<QPlainTextEdit *>(first))
            OpeningFocus::setOpensOn(first);
    }
}

// Installed only on the pickers' search fields by rebuildStep. Events other than Return and Enter
// key presses go to the base class unchanged.
bool AddActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // The search field takes Return itself: after a search it picks the list's current row, the
    // one Tab and Down reach. Left alone, the field would pass Return on and the dialog would also
    // press Continue.
    for (QWidget *parent = qobject_cast<QWidget *>(watched); parent;
         parent = parent->parentWidget()) {
        // Walks up the parents from the watched field to the CatalogPicker that holds it.
        if (auto *picker = qobject_cast<CatalogPicker *>(parent)) {
            PickerRow *current = picker->currentRow();
            if (!picker->searchField()->text().isEmpty() && current)
                current->click();
            // The key is consumed even when the search is empty or no row is current, so Return
            // then presses nothing.
            return true;
        }
    }
    // A watched object that is not inside a CatalogPicker keeps the default handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace Quorvel
