/*
 * Puts a try button, a note and a result label on one row, driven by the row's own ActionTry.
 * TryControl enables the button and starts the try; showState, run on each change of the try, sets
 * the button's text and shows either the note or the last outcome. The target is a function called
 * at each try, so the row tries what it stands for at that moment.
 */
#include "QuorvelEditorViews/TryRow.h"

#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/TryControl.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace Quorvel {

TryRow::TryRow(const QString &label, const QString &busyLabel, const QString &note, int resultLines,
               DeckEditorClient &client, Target target, QWidget *parent)
    : QWidget(parent), m_label(label), m_busyLabel(busyLabel), m_target(std::move(target)),
      m_try(new ActionTry(client, this)), m_button(new QPushButton(this)),
      m_note(new PlainLabel(note, TextStyle::caption, StatusTone::secondary, this)),
      m_resultLabel(new TestResultLabel(ClientTestOutcome::failed(QString()), this)),
      m_control(new TryControl(m_button, *m_try, [this] {
          // One target only, so a press runs it directly and choose is never emitted.
          return std::vector<std::optional<ActionTry::Target>>{m_target()};
      }))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the button from becoming a dialog's default and taking the Return key from the fields
    // above.
    m_button->setAutoDefault(false);
    layout->addWidget(m_button, 0, Qt::AlignTop);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setVisible(!note.isEmpty());
    layout->addWidget(m_note, 1);
    m_resultLabel->setObjectName(QStringLiteral("result"));
    applyTextStyle(m_resultLabel->textLabel(), TextStyle::caption);
    m_resultLabel->textLabel()->setWrapping(resultLines);
    layout->addWidget(m_resultLabel, 1);
    // The stretch keeps the button and texts at the left when the row is wider than they need.
    layout->addStretch();
    connect(m_try, &ActionTry::changed, this, &TryRow::showState);
    connect(m_try, &ActionTry::finished, this, &TryRow::finished);
    // Sets the button's first text; it is created without one.
    showState();
}

TryRow *TryRow::checkNow(DeckEditorClient &client, std::function<StatusCheck()> check,
                         QWidget *parent)
{
    // Two lines of outcome: a readout's value or a check's answer, beside the button.
    constexpr int resultLines = 2;
    return new TryRow(
        tr("Check Now"), tr("Checking…"), QString(), resultLines, client,
        [check = std::move(check)] { return ActionTry::Target(check()); }, parent);
}

void TryRow::setNote(const QString &note)
{
    m_note->setText(note);
    // The note's visibility depends on whether a result exists, so showState decides it rather
    // than the caller.
    showState();
}

void TryRow::refresh()
{
    m_control->refresh();
}

void TryRow::showState()
{
    m_button->setText(m_try->isBusy() ? m_busyLabel : m_label);
    const std::optional<ClientTestOutcome> &result = m_try->result();
    // The note shows only before the first outcome and only when it has text.
    m_note->setVisible(!result && !m_note->text().isEmpty());
    m_resultLabel->setVisible(result.has_value());
    if (result)
        m_resultLabel->setOutcome(*result);
}

} // namespace Quorvel
