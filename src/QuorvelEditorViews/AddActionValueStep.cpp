/*
 * Builds the value step: one checkable row per preset, a final row for a command's output, then a
 * command field with a note under it. A row click writes its preset, or none for the command row,
 * into the flow's details and calls refresh(). refresh() checks only the row whose preset equals
 * the details' choice and shows the field only when no preset is chosen. Typing in the field goes
 * straight to setCustomValue.
 */
#include "QuorvelEditorViews/AddActionValueStep.h"

#include "QuorvelClientUI/Editor/ActionWording.h"
#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int presetSymbolSide = 22;

} // namespace

AddActionValueStep::AddActionValueStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    QVBoxLayout *layout = titledColumn(tr("What should it show?"), detailSpacing);
    // Rows go into the layout titledColumn installed, in the order ValuePreset::all() gives, after
    // the title.
    for (const ValuePreset &preset : ValuePreset::all())
        addRow(preset);
    addRow(std::nullopt);
    // m_rows is never empty here, since the command row is always added, so typing starts on the
    // first row.
    setFirstField(m_rows.first().second);
    // The field is added after the rows, so it sits below the command row.
    m_field = new LineField(flow.details().customValue(), this);
    m_field->setObjectName(QStringLiteral("customValue"));
    m_field->setAccessibleName(tr("Command"));
    m_field->setPlaceholderText(QStringLiteral("date +%H:%M"));
    applyTextStyle(m_field, TextStyle::body, true);
    connect(m_field, &QLineEdit::textEdited, &flow.details(), &AddActionDetails::setCustomValue);
    layout->addWidget(m_field);
    m_customNote = new HiddenTextNote(m_field, this);
    layout->addWidget(m_customNote);
    layout->addStretch(1);
}

void AddActionValueStep::addRow(const std::optional<ValuePreset> &preset)
{
    auto *row = new QToolButton(this);
    const QString title = preset ? preset->title() : tr("The output of a command");
    row->setObjectName(preset ? preset->rawValue() : QStringLiteral("command"));
    // A preset row reads as its title, a middle dot with two spaces on each side, then its
    // interval phrase; the command row has only its title.
    row->setText(preset ? title + QStringLiteral("  \u00B7  ") + intervalPhrase(preset->interval())
                        : title);
    row->setAccessibleName(title);
    row->setIcon(SymbolIcons::icon(preset ? preset->symbol() : QStringLiteral("terminal")));
    row->setIconSize(QSize(presetSymbolSide, presetSymbolSide));
    row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->setCheckable(true);
    row->setAutoRaise(true);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The preset is captured by value, so each row keeps its own choice; the connection also ends
    // if the flow object goes away.
    connect(row, &QToolButton::clicked, &flow(), [this, preset] {
        flow().details().setValuePreset(preset);
        // A click on the row already chosen changes nothing in the flow, but unchecks the row.
        refresh();
    });
    static_cast<QVBoxLayout *>(layout())->addWidget(row);
    m_rows.append({preset, row});
}

void AddActionValueStep::refresh()
{
    const std::optional<ValuePreset> &chosen = flow().details().valuePreset();
    for (const auto &[preset, row] : m_rows)
        row->setChecked(preset == chosen);
    m_field->setVisible(!chosen);
    // The note shows only beside the visible field and only when it has text to say.
    m_customNote->setVisible(!chosen && !m_customNote->text().isEmpty());
}

} // namespace Quorvel
