/*
 * The add-action step that sets what a command runs. A row of exclusive segment buttons picks a
 * shell command or a script file, plus AppleScript only when the details already hold one. The
 * field below is chosen from the details' command kind when built: a one-line path field for a
 * script file, otherwise a multi-line editor. Both the segments and the field write straight into
 * the flow's details.
 */
#include "QuorvelEditorViews/AddActionCommandStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextStyle.h"
#include "QuorvelWidgets/PlainTextField.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int segmentWidth = 360;
constexpr int appleScriptHeight = 120;
// The shell command field shows two lines, and grows to five.
constexpr int commandMinLines = 2;
constexpr int commandMaxLines = 5;
// Pixels added to the line-based heights. With a 15-pixel line spacing, the field ranges from
// 2×15+12 = 42 to 5×15+12 = 87.
constexpr int commandFieldFrame = 12;

} // namespace

AddActionCommandStep::AddActionCommandStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    QVBoxLayout *layout = titledColumn(tr("What should it run?"), detailSpacing);
    layout->addWidget(segments());
    QWidget *field = commandField(layout);
    setFirstField(field);
    auto *note =
        new PlainLabel(tr("It runs on %1 as your user, the same as typing it in a terminal there.")
                           .arg(flow.hostName()),
                       TextStyle::caption, StatusTone::secondary, this);
    note->setWrapping();
    layout->addWidget(note);
    layout->addStretch(1);
}

QWidget *AddActionCommandStep::segments()
{
    // Read once, when the segments are built; it decides which segment starts checked and whether
    // AppleScript is listed.
    const Action::Kind shown = flow().details().commandKind();
    auto *segments = new QWidget(this);
    segments->setFixedWidth(segmentWidth);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    QList<std::pair<Action::Kind, QString>> kinds{{Action::Kind::shell, tr("Shell command")},
                                                  {Action::Kind::script, tr("Script file")}};
    // AppleScript does not run here; an action that already is one still shows as one.
    if (shown == Action::Kind::applescript)
        kinds.append({Action::Kind::applescript, tr("AppleScript")});
    for (const auto &[kind, label] : kinds) {
        auto *segment = new QPushButton(label, segments);
        // Each segment is named by its label text.
        segment->setObjectName(label);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setChecked(kind == shown);
        group->addButton(segment);
        segmentRow->addWidget(segment);
        // A plain copy of the kind for the lambda to capture.
        const Action::Kind chosen = kind;
        // Acts on the toggle alone: pressing the chosen segment again changes nothing.
        connect(segment, &QPushButton::toggled, &flow(), [this, chosen](bool checked) {
            // Unchecking emits toggled(false), which is ignored, so only the newly checked segment
            // sets the kind.
            if (checked)
                flow().details().setCommandKind(chosen);
        });
    }
    group->setExclusive(true);
    return segments;
}

QWidget *AddActionCommandStep::commandField(QVBoxLayout *layout)
{
    AddActionDetails &details = flow().details();
    const QString host = flow().hostName();
    // textEdited fires only on user edits, so the starting text is not written back.
    if (details.commandKind() == Action::Kind::script) {
        auto *field = new LineField(details.command(), this);
        field->setObjectName(QStringLiteral("command"));
        field->setAccessibleName(tr("Path to the script on %1").arg(host));
        field->setPlaceholderText(QStringLiteral("~/bin/backup.sh"));
        field->setTakesFilePath(true);
        applyTextStyle(field, TextStyle::body, true);
        connect(field, &QLineEdit::textEdited, &details, &AddActionDetails::setCommand);
        layout->addWidget(field);
        layout->addWidget(new HiddenTextNote(field, this));
        return field;
    }
    // A shell command, or an AppleScript kept as it is.
    const bool appleScript = details.commandKind() == Action::Kind::applescript;
    auto *editor = new PlainTextField(details.command(), this);
    editor->setObjectName(QStringLiteral("command"));
    editor->setAccessibleName(appleScript ? tr("AppleScript") : tr("Command"));
    // AppleScript gets no placeholder.
    if (!appleScript)
        editor->setPlaceholderText(QStringLiteral("notify-send 'hello from %1'").arg(host));
    applyTextStyle(editor, TextStyle::body, true);
    if (appleScript) {
        editor->setFixedHeight(appleScriptHeight);
    } else {
        const int lineHeight = QFontMetrics(font()).lineSpacing();
        editor->setMinimumHeight(lineHeight * commandMinLines + commandFieldFrame);
        editor->setMaximumHeight(lineHeight * commandMaxLines + commandFieldFrame);
    }
    // Every change, including each keystroke, writes the whole text into the details.
    connect(editor, &QPlainTextEdit::textChanged, &details,
            [&details, editor] { details.setCommand(editor->text()); });
    layout->addWidget(editor);
    layout->addWidget(new HiddenTextNote(editor, this));
    return editor;
}

} // namespace Quorvel
