/*
 * Builds the advanced part of the action editor: an ID field, a give-up time and a check interval
 * in a grid, and a link to edit the action as JSON. showControl loads a control into m_control and
 * the fields, leaving alone a field that has focus. Each edit copies m_control, changes one
 * setting, and hands it to commit, which stores it and emits edited only when something differs.
 * Number fields take text as soon as it reads as a number. On leaving, a number field shows the
 * value in force in the user's locale.
 */
#include "QuorvelEditorViews/AdvancedSection.h"

#include "QuorvelEditorViews/AdvancedFields.h"
#include "QuorvelEditorViews/OptionalNumberValidator.h"
#include "QuorvelWidgets/Divider.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/LinkButton.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int advancedRowSpacing = 10;
constexpr int advancedColumnSpacing = 12;
constexpr int gridRowSpacing = 8;
constexpr int numberFieldWidth = 70;
constexpr int noteSpacing = 2;
// Grid rows.
constexpr int idRow = 0;
// Row indexes shared by the grid placement and setRowVisible.
constexpr int giveUpRow = 1;
constexpr int intervalRow = 2;

// The field is owned by parent, and the validator is owned by the field.
QLineEdit *numberField(const QString &placeholder, QWidget *parent)
{
    auto *field = new LineField(parent);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(numberFieldWidth);
    field->setValidator(new OptionalNumberValidator(field));
    return field;
}

QWidget *withUnit(QLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(
        new PlainLabel(QObject::tr("seconds"), TextStyle::body, StatusTone::none, box));
    layout->addStretch(1);
    return box;
}

// A focused field keeps the user's partial text and cursor. An unchanged text is not set again,
// which also keeps the cursor.
void setUnlessTyping(QLineEdit *field, const QString &text)
{
    if (!field->hasFocus() && field->text() != text)
        field->setText(text);
}

} // namespace

AdvancedSection::AdvancedSection(QWidget *parent)
    : QWidget(parent), m_grid(new QGridLayout), m_id(new LineField(this)),
      m_giveUp(numberField(QStringLiteral("60"), this)),
      m_interval(numberField(QStringLiteral("5"), this)),
      m_intervalLabel(new PlainLabel(QString(), TextStyle::body, StatusTone::secondary, this))
{
    setObjectName(QStringLiteral("advanced"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(advancedRowSpacing);
    layout->addWidget(new Divider(this));
    layout->addWidget(
        new PlainLabel(tr("Advanced"), TextStyle::caption, StatusTone::secondary, this));
    m_grid->setHorizontalSpacing(advancedColumnSpacing);
    m_grid->setVerticalSpacing(gridRowSpacing);
    m_grid->setAlignment(Qt::AlignLeft);
    layout->addLayout(m_grid);

    m_id->setObjectName(QStringLiteral("actionID"));
    m_id->setAccessibleName(tr("Action ID"));
    applyTextStyle(m_id, TextStyle::body, true);
    auto *idBox = new QWidget(this);
    auto *idLayout = new QVBoxLayout(idBox);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(noteSpacing);
    idLayout->addWidget(m_id);
    idLayout->addWidget(new PlainLabel(tr("Scripts and links use this name."), TextStyle::caption2,
                                       StatusTone::secondary, idBox));
    m_grid->addWidget(new PlainLabel(tr("Action ID"), TextStyle::body, StatusTone::secondary, this),
                      idRow, 0, Qt::AlignTop);
    m_grid->addWidget(idBox, idRow, 1);

    m_giveUp->setObjectName(QStringLiteral("giveUp"));
    m_giveUp->setAccessibleName(tr("Give up after"));
    m_grid->addWidget(
        new PlainLabel(tr("Give up after"), TextStyle::body, StatusTone::secondary, this),
        giveUpRow, 0);
    m_grid->addWidget(withUnit(m_giveUp, this), giveUpRow, 1);

    m_interval->setObjectName(QStringLiteral("interval"));
    m_grid->addWidget(m_intervalLabel, intervalRow, 0);
    m_grid->addWidget(withUnit(m_interval, this), intervalRow, 1);

    auto *json = new LinkButton(tr("Edit This Action as JSON\u2026"), this);
    json->setObjectName(QStringLiteral("editAsJSON"));
    applyTextStyle(json, TextStyle::callout);
    layout->addWidget(json, 0, Qt::AlignLeft);

    // The ID is taken as typed, with no parsing or trimming.
    connect(m_id, &QLineEdit::textEdited, this, [this](const QString &text) {
        Control control = m_control;
        control.id = text;
        commit(control);
    });
    // A number is taken as it is typed, as every other field's text is: Save is offered at once,
    // and a save while the field still has the keys (Ctrl+S) takes what it holds. They were taken
    // only once the field was left, so a save while typing went without the number. A text that
    // does not read as a number yet ("-", "1e") changes nothing; once the field is left it shows
    // the number in force, as the user's locale writes it.
    connect(m_giveUp, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const std::optional<std::optional<double>> typed = typedNumber(text)) {
            Control control = m_control;
            AdvancedFields::setGiveUpTime(control, *typed);
            commit(control);
        }
    });
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const std::optional<std::optional<double>> typed = typedNumber(text)) {
            Control control = m_control;
            AdvancedFields::setCheckInterval(control, *typed);
            commit(control);
        }
    });
    // Both signals and the focus filter end in showNumberInForce, so a left field always shows
    // what m_control holds.
    for (QLineEdit *field : {m_giveUp, m_interval}) {
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { showNumberInForce(field); });
        field->installEventFilter(this);
    }
    connect(json, &QPushButton::clicked, this, &AdvancedSection::editAsJSON);
}

// Three outcomes. Blank or spaces gives an inner none, which clears the setting. "12" gives 12.
// Text that does not read as a number, such as "1e", gives an outer none, and the caller ignores
// it.
std::optional<std::optional<double>> AdvancedSection::typedNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::optional<double>();
    if (const std::optional<double> number = readNumber(text))
        return number;
    return std::nullopt;
}

void AdvancedSection::commit(const Control &control)
{
    // Retyping the number already in force emits nothing.
    if (control == m_control)
        return;
    // Kept at once: the next key builds on it, whenever the card shows the change.
    m_control = control;
    emit edited(control);
}

void AdvancedSection::showNumberInForce(QLineEdit *field)
{
    // Example: typing "-3" in give-up stores no time-out (setGiveUpTime drops values of 0 or
    // less), so on leaving the field is emptied.
    field->setText(writeNumber(field == m_giveUp ? AdvancedFields::giveUpTime(m_control)
                                                 : AdvancedFields::checkInterval(m_control)));
}

bool AdvancedSection::eventFilter(QObject *watched, QEvent *event)
{
    // A text that never read as a number sends no editingFinished when the field is left. A
    // context menu opened on the field leaves it only for a moment.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
        (watched == m_giveUp || watched == m_interval))
        showNumberInForce(static_cast<QLineEdit *>(watched));
    return QWidget::eventFilter(watched, event);
}

std::optional<double> AdvancedSection::readNumber(const QString &text)
{
    bool ok = false;
    // The current default locale is used, so with a German locale "1,5" reads as 1.5.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString AdvancedSection::writeNumber(std::optional<double> value)
{
    // Shortest form, so 60.0 shows as "60"; no value shows as an empty field.
    return value ? QLocale().toString(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

void AdvancedSection::setRowVisible(int row, bool visible)
{
    // Both the label and the field box in that row are shown or hidden; empty cells are skipped.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (QLayoutItem *item = m_grid->itemAtPosition(row, column); item && item->widget())
            item->widget()->setVisible(visible);
    }
}

void AdvancedSection::showControl(const Control &control)
{
    // m_control is replaced even while a field has focus, so the next keystroke builds on this
    // control.
    m_control = control;
    setUnlessTyping(m_id, control.id);
    setUnlessTyping(m_giveUp, writeNumber(AdvancedFields::giveUpTime(control)));
    setUnlessTyping(m_interval, writeNumber(AdvancedFields::checkInterval(control)));
    // A metric has no give-up row and a button has no interval row; other types show both.
    setRowVisible(giveUpRow, control.type != ControlType::metric);
    setRowVisible(intervalRow, control.type != ControlType::button);
    m_intervalLabel->setText(control.type == ControlType::metric ? tr("Refresh every")
                                                                 : tr("Check every"));
    // The accessible name follows the label, so it changes with the control's type.
    m_interval->setAccessibleName(m_intervalLabel->text());
}

} // namespace Quorvel
