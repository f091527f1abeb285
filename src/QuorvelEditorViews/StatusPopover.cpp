/*
 * Lets the user choose which of the three ways a status check uses and rebuilds the editor below
 * the radio rows for that way: an app picker, an app-control picker or a command field. Every edit
 * goes through write, which stores the check in the binding and calls refresh. refresh checks the
 * matching radio without emitting, rebuilds the editor only when the row differs from the one
 * shown, and refreshes the Check Now row. A catalog change from the client rebuilds the editor;
 * status and host changes refresh.
 */
#include "QuorvelEditorViews/StatusPopover.h"
#include "QuorvelEditorViews/RetiredWidget.h"

#include "QuorvelClientUI/Editor/CheckEditing.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/TryRow.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int statusRowSpacing = 10;
constexpr int statusPickerHeight = 160;
constexpr int statusAppControlWidth = 440;
constexpr int statusAppControlHeight = 180;
// The rows of the three ways, as CheckEditing numbers them.
constexpr int runningRow = 0;
// Row 1 has no constant: rebuildEditor treats every row other than these two as the command row.
constexpr int appControlRow = 2;

} // namespace

// The Check Now row reads the binding each time it runs, so it tries the check as it stands then,
// not as it was when the popover opened.
StatusPopover::StatusPopover(EditBinding<StatusCheck> check, DeckEditorClient &client,
                             QWidget *parent)
    : QWidget(parent), m_checkBinding(std::move(check)), m_client(client),
      m_rows(new QButtonGroup(this)), m_editorLayout(new QVBoxLayout),
      m_check(TryRow::checkNow(
          client, [this] { return m_checkBinding.get(); }, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(statusRowSpacing);
    layout->addWidget(
        new PlainLabel(tr("It shows on while…"), TextStyle::headline, StatusTone::none, this));
    const QStringList texts = CheckEditing::stateRows();
    for (int row = 0; row < texts.size(); ++row) {
        auto *radio = new QRadioButton(texts.at(row), this);
        // Button ids are the row indexes from stateRows, so the id that CheckEditing::stateRow
        // gives finds its button in refresh.
        m_rows->addButton(radio, row);
        layout->addWidget(radio);
    }
    // A click on the chosen row emits no toggle: choosing it again must not empty the check.
    connect(m_rows, &QButtonGroup::idToggled, this, [this](int row, bool checked) {
        // idToggled also fires for the button being unchecked; only the newly checked row, and
        // only when it differs from the check's current row, goes on.
        if (!checked || row == CheckEditing::stateRow(m_checkBinding.get()))
            return;
        m_checkBinding.set(CheckEditing::withStateRow(m_checkBinding.get(), row));
        // The outcome shown belongs to the check before the switch, so it is dropped; refresh then
        // sees a new row and rebuilds the editor.
        m_check->clearResult();
        refresh();
    });
    // The editor sits in its own nested layout so a rebuilt one lands above the divider and the
    // Check Now row, not after them.
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_editorLayout);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_check);
    // A new catalog changes the pickers' lists, so the editor is rebuilt even when the row stays
    // the same.
    connect(&m_client, &DeckEditorClient::catalogChanged, this, &StatusPopover::rebuildEditor);
    connect(&m_client, &DeckEditorClient::statusChanged, this, &StatusPopover::refresh);
    connect(&m_client, &DeckEditorClient::hostInfoChanged, this, &StatusPopover::refresh);
    // m_shownRow starts empty, so this first refresh always builds an editor.
    refresh();
}

void StatusPopover::write(const StatusCheck &check)
{
    m_checkBinding.set(check);
    refresh();
}

void StatusPopover::refresh()
{
    const StatusCheck check = m_checkBinding.get();
    const int row = CheckEditing::stateRow(check);
    {
        // Checking the radio from code must not run the toggle handler above and write the check
        // back.
        const QSignalBlocker blocker(m_rows);
        // Relies on stateRow returning one of the ids added in the constructor; button returns
        // null for any other.
        m_rows->button(row)->setChecked(true);
    }
    // Edits in the editor write and refresh on each change without changing the row; rebuilding
    // then would replace the picker or the field being typed in.
    if (m_shownRow != row) {
        m_shownRow = row;
        rebuildEditor();
    }
    m_check->refresh();
}

void StatusPopover::rebuildEditor()
{
    // The old editor leaves the layout and the screen at once, so the new one takes its place, and
    // is deleted after the current event.
    retireWidget(m_editor);
    m_editor = new QWidget(this);
    auto *layout = new QVBoxLayout(m_editor);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->addWidget(m_editor);
    const StatusCheck check = m_checkBinding.get();
    // Without a catalog the pickers get no apps or providers and the badge shows nothing.
    const std::optional<HostCatalog> catalog = m_client.catalog();
    const int row = CheckEditing::stateRow(check);
    if (row == runningRow) {
        auto *picker = new CatalogPicker(m_editor);
        picker->setItems(CheckEditing::appNames(catalog));
        picker->setSelection(check.target);
        picker->setPrompt(tr("Search apps"));
        // The badge copies the catalog as it is now; a later catalog reaches it through the
        // rebuild on catalogChanged.
        picker->setBadge([catalog](const QString &name) -> std::optional<QString> {
            if (catalog && catalog->runningApps.contains(name))
                return tr("Running");
            return std::nullopt;
        });
        picker->setListHeight(statusPickerHeight);
        connect(picker, &CatalogPicker::selectionChanged, this, [this](const QString &name) {
            StatusCheck next = m_checkBinding.get();
            next.target = name;
            write(next);
        });
        layout->addWidget(picker);
    } else if (row == appControlRow) {
        // Only toggle controls are offered: the check reads whether another app's switch is on.
        auto *picker =
            new AppControlPicker({ControlType::toggle}, statusAppControlHeight, m_editor);
        picker->setFixedWidth(statusAppControlWidth);
        picker->setProviders(catalog ? catalog->appControls
                                     : std::vector<HostCatalog::AppControls>());
        picker->setHostName(m_client.hostName());
        // A check with no control chosen passes an empty one.
        picker->setChoice(check.target, check.control.value_or(QString()));
        connect(picker, &AppControlPicker::appChosen, this, [this](const QString &app) {
            StatusCheck next = m_checkBinding.get();
            next.target = app;
            write(next);
        });
        connect(picker, &AppControlPicker::controlChosen, this, [this](const QString &item) {
            write(CheckEditing::withControl(m_checkBinding.get(), item));
        });
        layout->addWidget(picker);
    } else {
        // In the command row the check's target holds the command, so the field starts with it.
        auto *field = new LineField(check.target, m_editor);
        field->setObjectName(QStringLiteral("command"));
        field->setAccessibleName(tr("Command"));
        field->setPlaceholderText(QStringLiteral("pgrep -x sonobus"));
        applyTextStyle(field, TextStyle::body, true);
        // Each keystroke writes the check; the row does not change, so refresh keeps this field
        // and its focus.
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) {
            write(CheckEditing::withStateCommand(m_checkBinding.get(), text));
        });
        layout->addWidget(field);
        layout->addWidget(new HiddenTextNote(field, m_editor));
        layout->addWidget(new PlainLabel(tr("On when the command exits without an error."),
                                         TextStyle::caption, StatusTone::secondary, m_editor));
    }
}

} // namespace Quorvel
