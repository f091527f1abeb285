/*
 * Edits one action through its EditBinding: a combo picks what the action does, a per-choice
 * editor below it edits the details, and a Try row runs the action as the binding holds it. Every
 * edit goes through write, which stores the whole action and calls refresh. refresh keeps the
 * combo in step, rebuilds the editor only when the shown choice changes, and updates the on/off
 * row and the Try row. A catalog change rebuilds the editor outright, because pickers read the
 * catalog only when they are built. Status and host-info changes only refresh.
 */
#include "QuorvelEditorViews/ActionPopover.h"
#include "QuorvelEditorViews/RetiredWidget.h"

#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelCore/Link/LinkParameters.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/HostAppPicker.h"
#include "QuorvelEditorViews/TryRow.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

using Choice = ActionEditing::Choice;

constexpr int actionRowSpacing = 10;
constexpr int actionPickerHeight = 200;
constexpr int actionAppControlWidth = 440;
constexpr int actionAppControlHeight = 180;
// Fixed height of the AppleScript editor. A command's editor is sized from the font instead, and a
// script file gets a one-line field.
constexpr int scriptHeight = 90;
constexpr int onOffWidth = 240;
// The command field shows up to four lines before it scrolls.
constexpr int actionCommandLines = 4;
constexpr int actionResultLines = 3;

// Used as the on/off buttons' object names and as the value handed to withOnOffValue. A button
// starts checked when ActionEditing::onOffValue equals its value.
const QString onValue = QStringLiteral("on");
const QString offValue = QStringLiteral("off");

// The build fails if the field's byte limit and the link's message size are changed apart.
static_assert(PlainTextField::maximumBytes == LinkParameters::maxMessageSize,
              "a field holds what the host takes in one message");

// The caller picks the height, so a command's field can follow the font's line spacing while
// AppleScript gets a set height.
PlainTextField *codeEditor(const QString &text, const QString &placeholder, int height,
                           QWidget *parent)
{
    auto *editor = new PlainTextField(text, parent);
    editor->setPlaceholderText(placeholder);
    applyTextStyle(editor, TextStyle::body, true);
    editor->setFixedHeight(height);
    return editor;
}

} // namespace

// The Try row's callback reads m_action when it runs, so it tries whatever the binding holds then,
// not the action given here. m_editorLayout has no parent until it is added to the main layout
// below.
ActionPopover::ActionPopover(const QString &title, EditBinding<Action> action,
                             DeckEditorClient &client, QWidget *parent)
    : QWidget(parent), m_action(std::move(action)), m_client(client), m_choice(new QComboBox(this)),
      m_editorLayout(new QVBoxLayout),
      m_try(new TryRow(
          tr("Try It"), tr("Trying…"), QString(), actionResultLines, client,
          [this] { return ActionTry::Target(m_action.get()); }, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(actionRowSpacing);
    layout->addWidget(new PlainLabel(title, TextStyle::headline, StatusTone::none, this));
    // Items follow the order of allChoices and carry each choice's raw value. The activated
    // handler maps an item back to a Choice by that value, and refresh finds the index by position
    // in allChoices.
    for (Choice choice : ActionEditing::allChoices)
        m_choice->addItem(ActionEditing::title(choice), ActionEditing::rawValue(choice));
    m_choice->setAccessibleName(tr("Do this"));
    layout->addWidget(m_choice);
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_editorLayout);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_try);
    // activated is emitted only for a user's pick, not for refresh's setCurrentIndex, so refresh
    // does not loop back here.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        const auto choice = ActionEditing::choiceFromRawValue(m_choice->itemData(index).toString());
        // An unknown raw value, or the choice already held, leaves the action untouched and
        // switchedTo is not applied.
        if (!choice || *choice == ActionEditing::choice(m_action.get()))
            return;
        m_action.set(ActionEditing::switchedTo(m_action.get(), *choice));
        // A result from the previous kind of action no longer describes this one.
        m_try->clearResult();
        refresh();
    });
    connect(&m_client, &DeckEditorClient::catalogChanged, this, &ActionPopover::rebuildEditor);
    connect(&m_client, &DeckEditorClient::statusChanged, this, &ActionPopover::refresh);
    connect(&m_client, &DeckEditorClient::hostInfoChanged, this, &ActionPopover::refresh);
    refresh();
}

// The single path for edits. refresh rebuilds the editor only if the choice changed, so a field
// being typed in is kept.
void ActionPopover::write(const Action &action)
{
    m_action.set(action);
    refresh();
}

void ActionPopover::refresh()
{
    const Action action = m_action.get();
    const Choice choice = ActionEditing::choice(action);
    // The index is the choice's position in allChoices, which matches the item order set in the
    // constructor.
    m_choice->setCurrentIndex(int(
        std::find(ActionEditing::allChoices.cbegin(), ActionEditing::allChoices.cend(), choice) -
        ActionEditing::allChoices.cbegin()));
    // m_shownChoice starts empty, so the refresh at the end of the constructor always builds the
    // first editor.
    if (m_shownChoice != choice) {
        m_shownChoice = choice;
        rebuildEditor();
    }
    // The button group is parented to the on/off row widget, so its parent is the row to show or
    // hide. Whether it is offered depends on both the action and the current catalog.
    if (m_onOff)
        qobject_cast<QWidget *>(m_onOff->parent())
            ->setVisible(ActionEditing::offersOnOff(action, m_client.catalog()));
    m_try->refresh();
    m_try->setNote(tr("Runs on %1 now").arg(m_client.hostName()));
}

void ActionPopover::writeTarget(const QString &target)
{
    // Copies the whole action so every field except the target is kept.
    Action next = m_action.get();
    next.target = target;
    write(next);
}

void ActionPopover::rebuildEditor()
{
    retireWidget(m_editor);
    // The old group lived inside the retired editor. Only the appControl case sets m_onOff again.
    m_onOff = nullptr;
    m_editor = new QWidget(this);
    auto *layout = new QVBoxLayout(m_editor);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->addWidget(m_editor);
    const Action action = m_action.get();
    switch (ActionEditing::choice(action)) {
    // Opening and quitting an app share the same app picker.
    case Choice::openApp:
    case Choice::quitApp:
        layout->addWidget(appPicker(action));
        break;
    case Choice::shortcut:
        layout->addWidget(shortcutPicker(action));
        break;
    // All three go to addCodeField, which splits a script file's path field from the text editors.
    case Choice::command:
    case Choice::applescript:
    case Choice::script:
        addCodeField(layout, action);
        break;
    case Choice::appControl:
        layout->addWidget(appControlPicker(action));
        // The on/off row is always built for an app control, but onOffChoice hides it unless
        // offersOnOff holds.
        layout->addWidget(onOffChoice(action));
        break;
    }
}

QWidget *ActionPopover::appPicker(const Action &action)
{
    auto *picker = new HostAppPicker(m_editor);
    picker->showApps(m_client.catalog(), m_client.hostName());
    picker->setSelection(ActionEditing::app(action));
    picker->setListHeight(actionPickerHeight);
    // The picked name goes through withApp instead of being written into the target directly.
    connect(picker, &CatalogPicker::selectionChanged, this,
            [this](const QString &name) { write(ActionEditing::withApp(m_action.get(), name)); });
    return picker;
}

QWidget *ActionPopover::shortcutPicker(const Action &action)
{
    const std::optional<HostCatalog> catalog = m_client.catalog();
    auto *picker = new CatalogPicker(m_editor);
    // With no catalog yet the list is empty, but the current target is still passed as the
    // selection.
    picker->setItems(catalog ? catalog->shortcuts : QStringList());
    picker->setSelection(action.target);
    picker->setPrompt(tr("Search shortcuts on %1").arg(m_client.hostName()));
    picker->setListHeight(actionPickerHeight);
    connect(picker, &CatalogPicker::selectionChanged, this, &ActionPopover::writeTarget);
    return picker;
}

void ActionPopover::addCodeField(QVBoxLayout *layout, const Action &action)
{
    const Choice choice = ActionEditing::choice(action);
    // A script file is a one-line path. textEdited fires only on user edits, so setting the
    // starting text writes nothing back.
    if (choice == Choice::script) {
        auto *field = new LineField(action.target, m_editor);
        field->setObjectName(QStringLiteral("code"));
        field->setPlaceholderText(QStringLiteral("~/bin/backup.sh"));
        field->setAccessibleName(tr("Script file on the host"));
        field->setTakesFilePath(true);
        applyTextStyle(field, TextStyle::body, true);
        connect(field, &QLineEdit::textEdited, this, &ActionPopover::writeTarget);
        layout->addWidget(field);
        layout->addWidget(new HiddenTextNote(field, m_editor));
        return;
    }
    const bool command = choice == Choice::command;
    // A command's height is four line spacings; with a 16-pixel spacing that is 64 pixels.
    // AppleScript gets scriptHeight, 90.
    auto *editor = codeEditor(
        action.target, command ? tr("notify-send 'hello'") : QString(),
        command ? QFontMetrics(font()).lineSpacing() * actionCommandLines : scriptHeight, m_editor);
    editor->setObjectName(QStringLiteral("code"));
    editor->setAccessibleName(command ? tr("Command") : tr("AppleScript"));
    // Each text change writes the whole text as the target. The choice stays the same, so refresh
    // keeps this editor.
    connect(editor, &QPlainTextEdit::textChanged, this,
            [this, editor] { writeTarget(editor->text()); });
    layout->addWidget(editor);
    layout->addWidget(new HiddenTextNote(editor, m_editor));
}

QWidget *ActionPopover::appControlPicker(const Action &action)
{
    const std::optional<HostCatalog> catalog = m_client.catalog();
    // Offers only switch and button controls, not readouts.
    auto *picker = new AppControlPicker({ControlType::toggle, ControlType::button},
                                        actionAppControlHeight, m_editor);
    picker->setFixedWidth(actionAppControlWidth);
    picker->setProviders(catalog ? catalog->appControls : std::vector<HostCatalog::AppControls>());
    picker->setHostName(m_client.hostName());
    picker->setChoice(action.target, action.control.value_or(QString()));
    connect(picker, &AppControlPicker::appChosen, this, &ActionPopover::writeTarget);
    // Choosing an app writes only the target. Choosing a control goes through withControl with the
    // current catalog.
    connect(picker, &AppControlPicker::controlChosen, this, [this](const QString &item) {
        write(ActionEditing::withControl(m_action.get(), item, m_client.catalog()));
    });
    return picker;
}

// Two checkable buttons in an exclusive group. The one matching the action's onOffValue starts
// checked.
QWidget *ActionPopover::onOffChoice(const Action &action)
{
    auto *onOff = new QWidget(m_editor);
    auto *onOffLayout = new QHBoxLayout(onOff);
    onOffLayout->setContentsMargins(0, 0, 0, 0);
    onOff->setFixedWidth(onOffWidth);
    m_onOff = new QButtonGroup(onOff);
    const QString current = ActionEditing::onOffValue(action);
    for (const auto &[value, label] :
         {std::pair{onValue, tr("Turn it on")}, std::pair{offValue, tr("Turn it off")}}) {
        auto *button = new QPushButton(label, onOff);
        button->setObjectName(value);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setChecked(value == current);
        m_onOff->addButton(button);
        onOffLayout->addWidget(button);
        // Acts on the toggle alone: pressing the chosen half again changes nothing.
        connect(button, &QPushButton::toggled, this, [this, value](bool checked) {
            // Unchecking also emits toggled(false). It is ignored, so only the newly checked
            // button writes.
            if (checked)
                write(ActionEditing::withOnOffValue(m_action.get(), value));
        });
    }
    m_onOff->setExclusive(true);
    onOff->setVisible(ActionEditing::offersOnOff(action, m_client.catalog()));
    return onOff;
}

} // namespace Quorvel
