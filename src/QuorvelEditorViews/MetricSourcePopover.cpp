/*
 * Edits which value a readout shows, through a StatusCheck binding. The value can come from one of
 * the preset rows, from the command field, or from the app picker section. Every edit goes through
 * write(), which stores the check, clears the Check Now result for presets and picked items, and
 * calls refresh(). refresh() sets every widget from the stored check again: the checked preset and
 * its mark, the command text, and whether the app section shows. Changes to the client's status,
 * host info or catalog also call refresh(). m_pickedApp carries the app chosen in the picker until
 * a control of that app is chosen.
 */
#include "QuorvelEditorViews/MetricSourcePopover.h"

#include "QuorvelClientUI/Editor/CheckEditing.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/TryRow.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/FieldLines.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int metricRowSpacing = 10;
constexpr int metricPickerWidth = 440;
constexpr int metricPickerHeight = 160;
// The command field grows from one line to three, then scrolls.
constexpr int metricCommandLines = 3;
constexpr int metricSymbolSide = 20;
constexpr int metricCheckSide = 16;
constexpr int metricCheckInset = 6;

} // namespace

// The Check Now row reads the binding through the lambda each time, so it checks the value as
// stored when pressed.
MetricSourcePopover::MetricSourcePopover(EditBinding<StatusCheck> check, DeckEditorClient &client,
                                         QWidget *parent)
    : QWidget(parent), m_checkBinding(std::move(check)), m_client(client),
      m_command(new PlainTextField(this)),
      m_check(TryRow::checkNow(
          client, [this] { return m_checkBinding.get(); }, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metricRowSpacing);
    layout->addWidget(
        new PlainLabel(tr("What should it show?"), TextStyle::headline, StatusTone::none, this));
    for (const ValuePreset &preset : ValuePreset::all()) {
        auto *row = new QToolButton(this);
        // refresh() finds the current preset's row by this name, compared with the preset's raw
        // value.
        row->setObjectName(preset.rawValue());
        row->setText(preset.title());
        row->setIcon(SymbolIcons::icon(preset.symbol()));
        row->setIconSize(QSize(metricSymbolSide, metricSymbolSide));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setCheckable(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The current preset's mark, at the row's end: a pressed row alone looked like any row
        // under the pointer.
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, metricCheckInset, 0);
        rowLayout->addStretch(1);
        auto *mark = new SymbolPicture(QString(), metricCheckSide, row);
        mark->set(QStringLiteral("checkmark"), metricCheckSide, StatusTone::accent);
        mark->setObjectName(QStringLiteral("checkmark"));
        // The mark lets clicks through to the row beneath it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(mark);
        // The row's own hint leaves no room for the mark, so its minimum width adds the mark and
        // its inset.
        row->setMinimumWidth(row->sizeHint().width() + metricCheckSide + metricCheckInset);
        connect(row, &QToolButton::clicked, this,
                [this, preset] { write(CheckEditing::presetCheck(preset), true); });
        m_presets.append(row);
        layout->addWidget(row);
    }
    layout->addWidget(new Divider(this));
    layout->addWidget(new PlainLabel(tr("Or the output of a command"), TextStyle::caption,
                                     StatusTone::secondary, this));
    m_command->setObjectName(QStringLiteral("command"));
    m_command->setAccessibleName(tr("Command"));
    m_command->setPlaceholderText(QStringLiteral("date +%H:%M"));
    applyTextStyle(m_command, TextStyle::body, true);
    FieldLines::keep(m_command, 1, metricCommandLines);
    connect(m_command, &QPlainTextEdit::textChanged, this, [this] {
        // The command is folded into the current check, so each keystroke writes a whole
        // StatusCheck.
        write(CheckEditing::withReadoutCommand(m_checkBinding.get(), m_command->text()), false);
    });
    layout->addWidget(m_command);
    layout->addWidget(new HiddenTextNote(m_command, this));
    // The values other apps offer: shown while the host's catalog lists any, following it.
    m_appSection = new QWidget(this);
    auto *sectionLayout = new QVBoxLayout(m_appSection);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(metricRowSpacing);
    sectionLayout->addWidget(new Divider(m_appSection));
    sectionLayout->addWidget(new PlainLabel(tr("Or a value from another app"), TextStyle::caption,
                                            StatusTone::secondary, m_appSection));
    m_picker = new AppControlPicker({ControlType::metric}, metricPickerHeight, m_appSection);
    m_picker->setFixedWidth(metricPickerWidth);
    connect(m_picker, &AppControlPicker::appChosen, this,
            [this](const QString &app) { m_pickedApp = app; });
    connect(m_picker, &AppControlPicker::controlChosen, this, [this](const QString &item) {
        // When no check can be made from the app and item, nothing is written.
        if (const auto next = CheckEditing::withPickedItem(m_pickedApp, item))
            write(*next, true);
    });
    sectionLayout->addWidget(m_picker);
    // Hidden until refresh() finds that the catalog lists app controls.
    m_appSection->hide();
    layout->addWidget(m_appSection);
    layout->addWidget(m_check);
    connect(&m_client, &DeckEditorClient::statusChanged, this, &MetricSourcePopover::refresh);
    connect(&m_client, &DeckEditorClient::hostInfoChanged, this, &MetricSourcePopover::refresh);
    connect(&m_client, &DeckEditorClient::catalogChanged, this, &MetricSourcePopover::refresh);
    // Sets the rows, the field and the section from the bound check before the popover is first
    // shown.
    refresh();
}

AppControlPicker *MetricSourcePopover::picker() const
{
    // isHidden() reflects refresh()'s own hide, so this is right even before the popover is on
    // screen.
    return m_appSection->isHidden() ? nullptr : m_picker;
}

void MetricSourcePopover::write(const StatusCheck &check, bool clearsResult)
{
    m_checkBinding.set(check);
    if (clearsResult)
        m_check->clearResult();
    refresh();
}

void MetricSourcePopover::refresh()
{
    const StatusCheck check = m_checkBinding.get();
    const std::optional<ValuePreset> current = CheckEditing::currentPreset(check);
    for (QToolButton *row : m_presets) {
        // With no current preset, every row is unchecked and no mark shows.
        const bool chosen = current && current->rawValue() == row->objectName();
        row->setChecked(chosen);
        row->findChild<SymbolPicture *>(QStringLiteral("checkmark"))->setVisible(chosen);
    }
    const QString command = CheckEditing::commandText(check);
    // After the user's own keystroke the text already matches, so the field is left as it is.
    if (m_command->text() != command) {
        // Without the blocker, setText would emit textChanged and write the check again.
        const QSignalBlocker blocker(m_command);
        m_command->setText(command);
    }
    const std::optional<HostCatalog> catalog = m_client.catalog();
    const bool offersApps = catalog && !catalog->appControls.empty();
    // Coming on screen, the picker opens on the app the readout already uses.
    if (offersApps && m_appSection->isHidden() && check.type == StatusCheck::Kind::appControl)
        m_pickedApp = check.target;
    m_appSection->setHidden(!offersApps);
    if (offersApps) {
        // The providers, host name and choice are refreshed on every call, so the picker follows
        // catalog changes while it shows.
        m_picker->setProviders(catalog->appControls);
        m_picker->setHostName(m_client.hostName());
        m_picker->setChoice(m_pickedApp, CheckEditing::pickedItem(check, m_pickedApp));
    }
    // The Check Now row updates from the check just stored.
    m_check->refresh();
}

} // namespace Quorvel
